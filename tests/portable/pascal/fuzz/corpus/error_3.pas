begin
  Writeln('a')
  Writeln('b');
end.