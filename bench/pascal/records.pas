type
  TParticle = record
    X, Y, VX, VY: Integer;
  end;
var
  ps: array[0..999] of TParticle;
  grid: array[0..99, 0..99] of Integer;
  i, j, step, sum: Integer;
begin
  for i := 0 to 999 do
  begin
    ps[i].X := i mod 100;
    ps[i].Y := (i * 7) mod 100;
    ps[i].VX := 1 + i mod 7;
    ps[i].VY := 1 + i mod 5;
  end;
  for step := 1 to 3000 do
    for i := 0 to 999 do
    begin
      ps[i].X := (ps[i].X + ps[i].VX) mod 100;
      ps[i].Y := (ps[i].Y + ps[i].VY) mod 100;
      grid[ps[i].X, ps[i].Y] := grid[ps[i].X, ps[i].Y] + 1;
    end;
  sum := 0;
  for i := 0 to 99 do
    for j := 0 to 99 do
      sum := sum + grid[i, j] * (i + j);
  Writeln(IntToStr(sum));
end.
