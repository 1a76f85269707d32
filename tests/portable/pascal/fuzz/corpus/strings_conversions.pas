var n: Integer;
begin
  WriteLn(IntToStr(StrToInt('123') + StrToInt('-7') + StrToInt('$10')));
  WriteLn(IntToStr(StrToIntDef('12x', -1)) + ' ' + IntToStr(StrToIntDef('42', -1)));
  WriteLn(FloatToStr(StrToFloat('2.5') * 2));
  n := -255;
  WriteLn(IntToStr(n) + ' ' + IntToHex(n and $FF, 2) + ' ' + IntToHex(3054, 0));
end.
