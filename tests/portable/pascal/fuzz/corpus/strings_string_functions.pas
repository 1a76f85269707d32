var s: string;
begin
  s := '  Mixed Case  ';
  WriteLn('[' + Trim(s) + '][' + TrimLeft(s) + '][' + TrimRight(s) + ']');
  WriteLn(UpperCase(s) + '|' + LowerCase(s));
  s := 'abcdef';
  WriteLn(Copy(s, 2, 3) + ' ' + Copy(s, 5, 100) + ' ' + Copy(s, 0, 2) + '[' + Copy(s, 10, 1) + ']');
  WriteLn(IntToStr(Pos('cd', s)) + ' ' + IntToStr(Pos('x', s)) + ' ' + IntToStr(Pos('a', s)));
  Delete(s, 2, 2);
  WriteLn(s);
  Insert('XY', s, 3);
  WriteLn(s);
  Insert('!', s, 100);
  WriteLn(s);
  SetLength(s, 3);
  WriteLn(s + IntToStr(Length(s)));
  WriteLn(StringOfChar('-', 5) + QuotedStr('q''t'));
  WriteLn(IntToStr(CompareText('abc', 'ABD')) + ' ' + BoolToStr(SameText('Abc', 'aBC'), True) + ' ' + IntToStr(CompareStr('b', 'a')));
end.
