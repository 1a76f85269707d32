var s, t: string; i: Integer;
begin
  s := 'Hello';
  t := s;
  t[1] := 'J';
  WriteLn(s + ' ' + t + ' ' + IntToStr(Length(s)));
  s := s + ', ' + 'World' + '!';
  WriteLn(s);
  for i := Length(s) downto Length(s) - 5 do t := t + s[i];
  WriteLn(t);
  WriteLn('It''s' + #33 + #$3F + 'x'#9'y');
end.
