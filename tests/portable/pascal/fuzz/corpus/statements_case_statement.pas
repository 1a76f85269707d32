var i: Integer; c: Char;
begin
  for i := 0 to 12 do
    case i of
      0: WriteLn('zero');
      1, 2, 3: WriteLn('small');
      4..6: WriteLn('medium');
      7, 9..10: begin WriteLn('seven'); WriteLn('or nine/ten'); end;
    else
      WriteLn('big ' + IntToStr(i));
    end;
  c := 'k';
  case c of
    'a'..'j': WriteLn('first');
    'k'..'z': WriteLn('second');
  end;
end.
