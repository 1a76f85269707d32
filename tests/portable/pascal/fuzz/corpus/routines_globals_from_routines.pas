var counter: Integer; log: string; arr: array[0..3] of Integer;
procedure Bump(by: Integer);
begin
  counter := counter + by;
  log := log + IntToStr(by) + ';';
  arr[by] := counter;
end;
begin
  counter := 10;
  Bump(1); Bump(2); Bump(3);
  WriteLn(IntToStr(counter) + ' ' + log + ' ' + IntToStr(arr[2]));
end.
