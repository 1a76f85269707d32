var i: Integer;
begin
  for i := 1 to 4 do
    if i = 1 then WriteLn('one')
    else if i = 2 then WriteLn('two')
    else if (i > 2) and (i < 4) then WriteLn('three')
    else WriteLn('other');
end.
