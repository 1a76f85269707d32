procedure Step(n: Integer);
begin
  try
    WriteLn('body ' + IntToStr(n));
    if n = 2 then Exit;
    if n = 3 then raise Exception.Create('three');
    WriteLn('end of body');
  finally
    WriteLn('finally ' + IntToStr(n));
  end;
  WriteLn('after ' + IntToStr(n));
end;
var i: Integer;
begin
  for i := 1 to 3 do
  begin
    try
      Step(i);
    except
      on E: Exception do WriteLn('handled ' + E.Message);
    end;
  end;
  for i := 1 to 5 do
  begin
    try
      if i = 2 then Continue;
      if i = 4 then Break;
      WriteLn('loop ' + IntToStr(i));
    finally
      WriteLn('cleanup ' + IntToStr(i));
    end;
  end;
end.
