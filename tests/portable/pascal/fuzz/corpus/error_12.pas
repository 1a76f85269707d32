begin
 { open comment
end.