function Outer(n: Integer): Integer;
var total: Integer;
  procedure Add(k: Integer);
    procedure AddTwice;
    begin
      total := total + k;
      total := total + k;
    end;
  begin
    AddTwice;
    if k > 1 then Add(k - 1);
  end;
begin
  total := 0;
  Add(n);
  Result := total;
end;
begin
  WriteLn(IntToStr(Outer(4)));
end.
