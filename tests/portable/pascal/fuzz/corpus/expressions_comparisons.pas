var s, t: string;
begin
  s := 'abc'; t := 'abd';
  WriteLn(BoolToStr(s < t, True) + BoolToStr(s = 'abc', True) + BoolToStr(s <> t, True) + BoolToStr(t >= s, True));
  WriteLn(BoolToStr('B' < 'a', True) + BoolToStr(1.5 > 1, True) + BoolToStr(2 <= 2, True));
  WriteLn(BoolToStr('' < 'a', True) + BoolToStr('ab' > 'a', True));
end.
