var i: Integer;
begin
  i := 0;
  i := 10 div i;
end.