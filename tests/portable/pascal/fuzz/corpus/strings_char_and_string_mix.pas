var c: Char; s: string;
begin
  c := 'x';
  s := c;
  s := s + c + 'y';
  WriteLn(s);
  s := '';
  WriteLn('[' + s + ']' + IntToStr(Length(s)));
  if s = '' then WriteLn('empty');
  s := 'a';
  if s = 'a' then WriteLn('one char');
  if c = 'x' then WriteLn('char eq');
end.
