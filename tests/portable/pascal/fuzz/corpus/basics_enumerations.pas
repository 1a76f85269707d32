type
  TColor = (Red, Green, Blue);
var
  c: TColor;
  names: array[TColor] of string;
begin
  names[Red] := 'red'; names[Green] := 'green'; names[Blue] := 'blue';
  for c := Red to Blue do
    WriteLn(IntToStr(Ord(c)) + '=' + names[c]);
  c := Succ(Red);
  if c = Green then WriteLn('succ works');
  WriteLn(names[High(TColor)] + ' ' + names[Low(TColor)]);
  case c of
    Red: WriteLn('is red');
    Green, Blue: WriteLn('not red');
  end;
end.
