type
  TPoint = record X, Y: Integer; end;
  TLine = record A, B: TPoint; Name: string; end;
var
  p, q: TPoint; l, m: TLine; r: TRect;
function Len2(const ln: TLine): Integer;
begin
  Result := Sqr(ln.B.X - ln.A.X) + Sqr(ln.B.Y - ln.A.Y);
end;
function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
end;
procedure Move(var pt: TPoint; dx: Integer);
begin
  pt.X := pt.X + dx;
end;
begin
  p.X := 1; p.Y := 2;
  q := p;
  q.X := 10;
  WriteLn(IntToStr(p.X) + ' ' + IntToStr(q.X));
  l.A := p; l.B := MakePoint(4, 6); l.Name := 'line';
  m := l;
  m.A.X := 100; m.Name := 'copy';
  WriteLn(IntToStr(Len2(l)) + ' ' + l.Name + ' ' + IntToStr(l.A.X) + ' ' + m.Name + ' ' + IntToStr(m.A.X));
  Move(p, 5);
  Move(l.B, -4);
  WriteLn(IntToStr(p.X) + ' ' + IntToStr(l.B.X));
  r.Left := 1; r.Top := 2; r.Right := 30; r.Bottom := 40;
  WriteLn(IntToStr(r.Right - r.Left) + 'x' + IntToStr(r.Bottom - r.Top));
end.
