program Hello;

{ a brace comment }
(* a paren comment *)
// a line comment
const
  Greeting = 'Hello';
  Answer = 6 * 7;
  Half: Double = 0.5;
  Letters: array[1..3] of Char = ('x', 'y', 'z');
type
  TCount = Integer;
var
  n: TCount;
begin
  n := Answer;
  WriteLn(Greeting + ', ' + IntToStr(n));
  writeln(FloatToStr(Half) + Letters[2]);
  BEGIN wRiTeLn('case-insensitive') END;
end.
