type
  TItem = record Name: string; Qty: Integer; end;
var
  items: array[1..3] of TItem;
  list: array of TItem;
  i, total: Integer;
begin
  items[1].Name := 'apple'; items[1].Qty := 3;
  items[2].Name := 'pear'; items[2].Qty := 5;
  items[3] := items[1];
  items[3].Qty := 10;
  total := 0;
  for i := 1 to 3 do total := total + items[i].Qty;
  WriteLn(IntToStr(total) + ' ' + items[3].Name + IntToStr(items[1].Qty));
  SetLength(list, 2);
  list[1] := items[2];
  list[1].Name := list[1].Name + 's';
  WriteLn(list[1].Name + ' ' + items[2].Name + '[' + list[0].Name + ']');
end.
