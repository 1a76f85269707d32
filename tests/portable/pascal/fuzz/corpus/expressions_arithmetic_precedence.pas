var a, b: Integer;
begin
  a := 7; b := 2;
  WriteLn(IntToStr(a + b * 3) + ' ' + IntToStr((a + b) * 3) + ' ' + IntToStr(a div b) + ' ' + IntToStr(a mod b));
  WriteLn(IntToStr(-a div b) + ' ' + IntToStr(-a mod b) + ' ' + IntToStr(a - b - 1));
  WriteLn(FloatToStr(a / b) + ' ' + IntToStr(-a) + ' ' + IntToStr(Abs(-a)));
  WriteLn(IntToStr(a and 3) + ' ' + IntToStr(a or 8) + ' ' + IntToStr(a xor 5) + ' ' + IntToStr(not a));
  WriteLn(IntToStr(1 shl 10) + ' ' + IntToStr(1024 shr 3) + ' ' + IntToStr(b shr 28));
  b := -1;
  WriteLn(IntToStr(b shr 28) + ' ' + IntToStr(b shl 31));
  WriteLn(BoolToStr((a > b) and not (a = b) or False, True));
  WriteLn(BoolToStr(True xor True, True) + ' ' + BoolToStr(Odd(a), True));
end.
