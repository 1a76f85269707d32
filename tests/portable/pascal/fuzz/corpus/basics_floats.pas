var
  d: Double; s: Single; e: Extended; i: Integer;
begin
  d := 1.5; s := 2; e := d * s;
  WriteLn(FloatToStr(e));
  WriteLn(FloatToStr(10 / 4));
  WriteLn(FloatToStr(1 / 3));
  WriteLn(FloatToStr(1e20) + ' ' + FloatToStr(0.00001) + ' ' + FloatToStr(0.000001) + ' ' + FloatToStr(123456789012345.0) + ' ' + FloatToStr(1234567890123456.0) + ' ' + FloatToStr(-123.25));
  i := Round(2.5) + Round(3.5) + Trunc(-2.7);
  WriteLn(IntToStr(i));
  WriteLn(FloatToStr(Sqrt(16)) + ' ' + FloatToStr(Sqr(1.5)) + ' ' + FloatToStr(Abs(-0.25)));
  WriteLn(FloatToStr(Int(3.75)) + ' ' + FloatToStr(Frac(3.75)));
  WriteLn(Format('%.3f|%8.2f|%-8.1f|%f', [Pi, 2.5, -1.25, 7.0]));
end.
