type
  TGrid = array[1..3, 1..4] of Integer;
var
  g, h: TGrid; i, j, sum: Integer;
  v: array[0..4] of string;
  flags: array[Boolean] of Char;
  counts: array['a'..'c'] of Integer;
begin
  for i := 1 to 3 do
    for j := 1 to 4 do
      g[i, j] := i * 10 + j;
  h := g;
  h[2][3] := 0;
  sum := 0;
  for i := Low(g) to High(g) do
    for j := 1 to 4 do sum := sum + g[i][j];
  WriteLn(IntToStr(sum) + ' ' + IntToStr(g[2, 3]) + ' ' + IntToStr(h[2, 3]) + ' ' + IntToStr(Length(v)));
  v[0] := 'a'; v[4] := 'e';
  WriteLn(v[0] + v[1] + v[4] + IntToStr(High(v)));
  flags[False] := 'n'; flags[True] := 'y';
  WriteLn(flags[1 > 2] + flags[2 > 1]);
  counts['b'] := 5;
  WriteLn(IntToStr(counts['a'] + counts['b']));
end.
