var
  b: Byte; w: Word; si: ShortInt; sm: SmallInt; i: Integer; c: Cardinal; i64: Int64; lw: LongWord; dw: DWORD; li: Longint;
begin
  b := 255; Inc(b); WriteLn(IntToStr(b));
  w := 65535; Inc(w, 2); WriteLn(IntToStr(w));
  si := 127; Inc(si); WriteLn(IntToStr(si));
  sm := -32768; Dec(sm); WriteLn(IntToStr(sm));
  i := MaxInt; i := i + 1; WriteLn(IntToStr(i));
  c := 0; Dec(c); WriteLn(IntToStr(c));
  i64 := 1; i64 := i64 shl 40; WriteLn(IntToStr(i64));
  i64 := 3000000000; WriteLn(IntToStr(i64 * 3));
  lw := 4000000000; dw := lw; li := -5;
  WriteLn(IntToStr(dw) + ' ' + IntToStr(li));
  WriteLn(IntToStr(High(Byte)) + ' ' + IntToStr(Low(ShortInt)) + ' ' + IntToStr(High(Integer)));
  WriteLn(IntToStr(Byte(300)) + ' ' + IntToStr(ShortInt(200)) + ' ' + IntToStr(Word(-1)));
end.
