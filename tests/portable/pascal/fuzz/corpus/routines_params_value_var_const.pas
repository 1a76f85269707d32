procedure Swap(var a, b: Integer);
var t: Integer;
begin
  t := a; a := b; b := t;
end;
function Twice(const s: string): string;
begin
  Result := s + s;
end;
procedure Touch(n: Integer; s: string);
begin
  n := n + 1;
  s := s + '!';
end;
var x, y: Integer; s: string;
begin
  x := 1; y := 2;
  Swap(x, y);
  WriteLn(IntToStr(x) + IntToStr(y));
  s := 'ab';
  Touch(x, s);
  WriteLn(IntToStr(x) + s + Twice(s));
end.
