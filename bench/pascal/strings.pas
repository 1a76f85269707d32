var
  s, line: string;
  i, total: Integer;
begin
  s := '';
  total := 0;
  for i := 1 to 300000 do
  begin
    line := 'item ' + IntToStr(i) + ';';
    total := total + Length(line);
    s := s + line;
  end;
  Writeln(IntToStr(Length(s)) + ' ' + IntToStr(total) + ' ' + IntToStr(Pos('item 299999;', s)));
end.
