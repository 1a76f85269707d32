function FirstOver(limit: Integer): Integer;
var i: Integer;
begin
  Result := -1;
  for i := 1 to 100 do
    if i * i > limit then
    begin
      Result := i;
      Exit;
    end;
end;
var i, n: Integer; s: string;
begin
  s := '';
  for i := 1 to 10 do
  begin
    if i mod 2 = 0 then Continue;
    if i > 7 then Break;
    s := s + IntToStr(i);
  end;
  WriteLn(s);
  n := 0;
  while True do
  begin
    Inc(n);
    if n < 5 then Continue;
    Break;
  end;
  WriteLn(IntToStr(n) + ' ' + IntToStr(FirstOver(50)));
  i := 0;
  repeat
    Inc(i);
    if i = 3 then Break;
  until False;
  WriteLn(IntToStr(i));
end.
