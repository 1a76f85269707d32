var
  owner, a, b: TComponent;
begin
  owner := TComponent.Create(nil);
  a := TComponent.Create(owner);
  a.Name := 'First';
  a.Tag := 7;
  b := TComponent.Create(owner);
  b.Name := 'Second';
  WriteLn(IntToStr(owner.ComponentCount) + ' ' + owner.Components[1].Name + ' ' + IntToStr(owner.FindComponent('first').Tag));
  if a.Owner = owner then WriteLn('owned');
  if owner.FindComponent('none') = nil then WriteLn('not found');
  WriteLn(IntToStr(b.ComponentIndex) + ' ' + owner.ClassName + ' ' + IntToStr(Ord(Assigned(a))));
  owner.RemoveComponent(a);
  WriteLn(IntToStr(owner.ComponentCount));
  a.Free;
  owner.Free;
end.
