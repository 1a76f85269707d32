begin
  WriteLn(Format('%d|%5d|%-5d|%.3d|%x|%X|%4x', [42, 42, 42, 7, 255, 255, 10]));
  WriteLn(Format('%s|%10s|%-6s|%.2s', ['abc', 'right', 'left', 'truncate']));
  WriteLn(Format('%.1f|%.0f|%.2f|%g|%n|%.2f', [2.45, 2.5, 0.125, 0.5, 1234567.891, -0.005]));
  WriteLn(Format('100%% %s=%d', ['x', -3]));
  WriteLn(Format('%1:s %0:s %s', ['a', 'b']));
  WriteLn(Format('%u', [-1]));
end.
