var c: Cardinal; i: Integer; x: Int64;
begin
  c := 4000000000; i := -1;
  x := c + i;
  WriteLn(IntToStr(x));
  x := Int64(c) * 4;
  WriteLn(IntToStr(x));
  x := High(Int64);
  WriteLn(IntToStr(x) + ' ' + IntToStr(Low(Int64)));
  WriteLn(IntToHex(255, 4) + ' ' + IntToHex(-1, 8) + ' ' + IntToHex(x, 1));
end.
