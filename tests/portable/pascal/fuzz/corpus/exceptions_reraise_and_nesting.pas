procedure Inner;
begin
  try
    raise Exception.Create('deep');
  except
    on E: Exception do
    begin
      WriteLn('inner saw ' + E.Message);
      raise;
    end;
  end;
end;
begin
  try
    try
      Inner;
    finally
      WriteLn('middle finally');
    end;
  except
    on E: Exception do WriteLn('outer saw ' + E.Message);
  end;
  try
    try
      raise Exception.CreateFmt('code %d', [42]);
    except
      on E: EConvertError do WriteLn('no');
    end;
  except
    on E: Exception do WriteLn('passed on: ' + E.Message);
  end;
end.
