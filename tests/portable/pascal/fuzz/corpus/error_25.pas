var o: TComponent;
begin
  Writeln(o.Name);
end.