function A: Integer;
begin
  A := 5;
end;
function B(n: Integer): Integer;
begin
  Result := n;
  Result := Result * 2;
end;
function C(n: Integer): string;
begin
  if n > 0 then
  begin
    Result := 'positive';
    Exit;
  end;
  Result := 'other';
end;
begin
  WriteLn(IntToStr(A) + ' ' + IntToStr(B(4)) + ' ' + C(1) + ' ' + C(-1));
end.
