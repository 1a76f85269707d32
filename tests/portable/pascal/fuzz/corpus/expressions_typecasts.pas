var i: Integer; c: Char; b: Byte; w: Cardinal;
begin
  c := Char(65);
  i := Integer(c);
  b := Byte(i + 200);
  w := Cardinal(-1);
  WriteLn(c + ' ' + IntToStr(i) + ' ' + IntToStr(b) + ' ' + IntToStr(w));
  WriteLn(IntToStr(Ord(Boolean(1))) + ' ' + string('typed') + ' ' + IntToStr(Integer(w)));
end.
