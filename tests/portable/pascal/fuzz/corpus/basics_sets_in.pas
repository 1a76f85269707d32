const
  Vowels = ['a', 'e', 'i', 'o', 'u'];
var
  s: string; i, n: Integer;
begin
  s := 'programming in pascal';
  n := 0;
  for i := 1 to Length(s) do
    if s[i] in Vowels then Inc(n);
  WriteLn(IntToStr(n));
  if 5 in [1..4, 6] then WriteLn('bad') else WriteLn('5 not in set');
  if 'q' in ['a'..'z'] then WriteLn('lower letter');
  n := 7;
  if not (n in [0, 2, 4, 6, 8]) then WriteLn('odd digit');
end.
