var
  o: TObject; e: Exception;
begin
  o := TObject.Create;
  WriteLn(o.ClassName);
  o.Free;
  e := EConvertError.Create('msg');
  if e is Exception then WriteLn('is exception');
  if not (e is EDivByZero) then WriteLn('not div');
  e.Message := 'changed';
  WriteLn(e.Message);
  e.Free;
end.
