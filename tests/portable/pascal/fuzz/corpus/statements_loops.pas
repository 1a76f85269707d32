var i, j, n: Integer; s: string;
begin
  s := '';
  for i := 5 downto 1 do s := s + IntToStr(i);
  WriteLn(s);
  i := 0;
  while i < 10 do i := i + 3;
  WriteLn(IntToStr(i));
  n := 0;
  repeat
    Inc(n, 2);
  until n >= 7;
  WriteLn(IntToStr(n));
  for i := 1 to 0 do WriteLn('never');
  s := '';
  for i := 1 to 3 do
    for j := i to 3 do
      s := s + IntToStr(i * j) + ' ';
  WriteLn(s);
end.
