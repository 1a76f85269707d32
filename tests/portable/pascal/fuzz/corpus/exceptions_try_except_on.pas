var n: Integer;
begin
  try
    n := StrToInt('abc');
    WriteLn('not reached');
  except
    on E: EConvertError do WriteLn('convert error');
  end;
  try
    n := 0;
    n := 10 div n;
  except
    on E: EDivByZero do WriteLn('div: ' + E.Message);
    on E: Exception do WriteLn('other');
  end;
  try
    raise Exception.Create('custom');
  except
    on E: EConvertError do WriteLn('wrong handler');
    on E: Exception do WriteLn('caught ' + E.Message + ' ' + E.ClassName);
  end;
  try
    raise Exception.Create('plain');
  except
    WriteLn('bare except');
  end;
end.
