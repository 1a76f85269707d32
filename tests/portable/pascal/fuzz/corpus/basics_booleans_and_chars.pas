var
  b: Boolean; lb: LongBool; c: Char;
begin
  b := True; lb := b;
  if lb then WriteLn('longbool true');
  b := not b;
  WriteLn(BoolToStr(b, True) + ' ' + BoolToStr(not b, True));
  c := 'A';
  Inc(c, 2);
  WriteLn(c + Chr(Ord(c) + 1) + IntToStr(Ord(c)));
  WriteLn(Succ('a') + Pred('z'));
  if (c > 'B') and (c <= 'C') then WriteLn('char compare');
  WriteLn(IntToStr(Ord(False)) + IntToStr(Ord(True)));
end.
