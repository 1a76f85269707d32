function MessageBeep(t: Cardinal): Boolean; external 'MessageBeep@user32.dll stdcall';
begin
  MessageBeep(0);
end.