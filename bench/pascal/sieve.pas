var
  flags: array of Boolean;
  i, j, n, count, rep: Integer;
begin
  n := 1000000;
  for rep := 1 to 2 do
  begin
    SetLength(flags, 0);
    SetLength(flags, n + 1);
    for i := 2 to n do
      flags[i] := True;
    count := 0;
    for i := 2 to n do
      if flags[i] then
      begin
        Inc(count);
        j := i + i;
        while j <= n do
        begin
          flags[j] := False;
          j := j + i;
        end;
      end;
  end;
  Writeln(IntToStr(count));
end.
