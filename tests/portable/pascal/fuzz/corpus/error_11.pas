begin
  x := 'unterminated;
end.