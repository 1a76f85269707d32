var
  a, b: array of Integer; i: Integer;
  names: array of string;
begin
  WriteLn(IntToStr(Length(a)));
  SetLength(a, 5);
  for i := 0 to High(a) do a[i] := i * i;
  b := a;
  b[0] := 99;
  WriteLn(IntToStr(a[0]) + ' ' + IntToStr(Length(b)) + ' ' + IntToStr(a[4]));
  SetLength(a, 7);
  a[1] := -1;
  WriteLn(IntToStr(a[1]) + ' ' + IntToStr(b[1]) + ' ' + IntToStr(a[6]) + ' ' + IntToStr(Low(a)));
  SetLength(names, 2);
  names[0] := 'x'; names[1] := names[0] + 'y';
  SetLength(names, 3);
  WriteLn(names[1] + '[' + names[2] + ']' + IntToStr(Length(names)));
  SetLength(a, 0);
  WriteLn(IntToStr(Length(a)));
end.
