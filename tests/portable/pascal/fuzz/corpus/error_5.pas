var x: Integer;
var x: string;
begin
end.