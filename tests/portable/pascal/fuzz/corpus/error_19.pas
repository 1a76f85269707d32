begin
  raise Exception.Create('boom');
end.