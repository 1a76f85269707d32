{$I missing.inc}
begin
end.