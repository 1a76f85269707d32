var calls: Integer;
function Check(v: Boolean): Boolean;
begin
  Inc(calls);
  Result := v;
end;
begin
  calls := 0;
  if Check(False) and Check(True) then WriteLn('no');
  if Check(True) or Check(True) then WriteLn('yes');
  WriteLn(IntToStr(calls));
end.
