// The dialect's built-in routines: one row each, read by one routine that
// parses the arguments as the row describes and hands them to the row's
// emitter. Library routines become one runtime call (CALLB); the rest are
// compiled inline.
#include "compiler.h"

#include <cmath>

namespace quilbo::pascal::compiling {

// The rows live in a function-local static constexpr array, so the span returned here stays valid
// for the whole run; declareBuiltin keeps a pointer to each row, and that pointer depends on this.
// Parenthesised rows demand brackets and read between minArguments and maxArguments arguments.
// Counted rows also accept a bare name or empty brackets. Own rows read nothing, and their emitter
// parses whatever follows.
std::span<const BuiltinRow> Compiler::builtinRows() {
  using A = BuiltinArgument;
  using R = BuiltinResult;
  constexpr auto kParenthesised = BuiltinArguments::Parenthesised;
  constexpr auto kCounted = BuiltinArguments::Counted;
  constexpr auto kOwn = BuiltinArguments::Own;
  // A row whose emitter is kCall turns into a single CALLB through emitRuntimeCall. Every other
  // row names an emitter that builds the code inline.
  constexpr auto kCall = &Compiler::emitRuntimeCall;
  // name, routine, list, arity, argument kinds, result, value of an omitted last argument, emitter
  static constexpr BuiltinRow kRows[] = {
      {"IntToStr", Builtin::IntToStr, kCounted, 1, 1, {A::Int64}, R::String, 0, kCall},
      {"StrToInt", Builtin::StrToInt, kCounted, 1, 1, {A::String}, R::Integer, 0, kCall},
      {"StrToIntDef",
       Builtin::StrToIntDef,
       kCounted,
       2,
       2,
       {A::String, A::Integer},
       R::Integer,
       0,
       kCall},
      {"IntToHex",
       Builtin::IntToHex,
       kCounted,
       2,
       2,
       {A::HexValue, A::Integer},
       R::String,
       0,
       kCall},
      {"Format",
       Builtin::Format,
       kParenthesised,
       2,
       2,
       {A::Text, A::ConstArray},
       R::String,
       0,
       kCall},
      {"FloatToStr", Builtin::FloatToStr, kCounted, 1, 1, {A::Double}, R::String, 0, kCall},
      {"StrToFloat", Builtin::StrToFloat, kCounted, 1, 1, {A::String}, R::Double, 0, kCall},
      {"Copy",
       Builtin::Copy,
       kCounted,
       2,
       3,
       {A::String, A::Integer, A::Integer},
       R::String,
       INT32_MAX,
       kCall},
      {"Pos", Builtin::Pos, kCounted, 2, 2, {A::String, A::String}, R::Integer, 0, kCall},
      {"Delete",
       Builtin::Delete,
       kParenthesised,
       3,
       3,
       {A::StringVariable, A::AnyInteger, A::AnyInteger},
       R::None,
       0,
       kCall},
      {"Insert",
       Builtin::Insert,
       kParenthesised,
       3,
       3,
       {A::Text, A::StringVariable, A::AnyInteger},
       R::None,
       0,
       kCall},
      {"UpperCase", Builtin::UpperCase, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"LowerCase", Builtin::LowerCase, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"Trim", Builtin::Trim, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"TrimLeft", Builtin::TrimLeft, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"TrimRight", Builtin::TrimRight, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"QuotedStr", Builtin::QuotedStr, kCounted, 1, 1, {A::String}, R::String, 0, kCall},
      {"Sleep", Builtin::Sleep, kCounted, 1, 1, {A::Integer}, R::None, 0, kCall},
      {"GetTickCount", Builtin::GetTickCount, kCounted, 0, 0, {}, R::Cardinal, 0, kCall},
      {"SetLength",
       Builtin::SetLengthStr,
       kParenthesised,
       2,
       2,
       {A::Variable, A::AnyInteger},
       R::None,
       0,
       &Compiler::emitSetLength},
      {"Round", Builtin::Round, kCounted, 1, 1, {A::Double}, R::Int64, 0, kCall},
      {"Trunc", Builtin::Trunc, kCounted, 1, 1, {A::Double}, R::Int64, 0, kCall},
      {"Sqrt", Builtin::Sqrt, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Sin", Builtin::Sin, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Cos", Builtin::Cos, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Exp", Builtin::Exp, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Ln", Builtin::Ln, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"StringOfChar",
       Builtin::StringOfChar,
       kCounted,
       2,
       2,
       {A::Char, A::Integer},
       R::String,
       0,
       kCall},
      {"CompareText",
       Builtin::CompareText,
       kCounted,
       2,
       2,
       {A::String, A::String},
       R::Integer,
       0,
       kCall},
      {"SameText", Builtin::SameText, kCounted, 2, 2, {A::String, A::String}, R::Boolean, 0, kCall},
      {"CompareStr",
       Builtin::CompareStr,
       kCounted,
       2,
       2,
       {A::String, A::String},
       R::Integer,
       0,
       kCall},
      {"BoolToStr",
       Builtin::BoolToStr,
       kCounted,
       1,
       2,
       {A::Boolean, A::Boolean},
       R::String,
       0,
       kCall},
      {"IntPower", Builtin::IntPower, kCounted, 2, 2, {A::Double, A::Integer}, R::Double, 0, kCall},
      {"Frac", Builtin::Frac, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Int", Builtin::Int, kCounted, 1, 1, {A::Double}, R::Double, 0, kCall},
      {"Length",
       Builtin::Length,
       kParenthesised,
       1,
       1,
       {A::Any},
       R::None,
       0,
       &Compiler::emitLength},
      {"High",
       Builtin::High,
       kParenthesised,
       1,
       1,
       {A::TypeOrValue},
       R::None,
       0,
       &Compiler::emitBound},
      {"Low",
       Builtin::Low,
       kParenthesised,
       1,
       1,
       {A::TypeOrValue},
       R::None,
       0,
       &Compiler::emitBound},
      {"Ord", Builtin::Ord, kParenthesised, 1, 1, {A::Any}, R::None, 0, &Compiler::emitOrd},
      {"Chr", Builtin::Chr, kParenthesised, 1, 1, {A::AnyInteger}, R::None, 0, &Compiler::emitChr},
      {"Succ", Builtin::Succ, kParenthesised, 1, 1, {A::Any}, R::None, 0, &Compiler::emitSuccessor},
      {"Pred", Builtin::Pred, kParenthesised, 1, 1, {A::Any}, R::None, 0, &Compiler::emitSuccessor},
      {"Inc",
       Builtin::Inc,
       kParenthesised,
       1,
       2,
       {A::OrdinalVariable, A::AnyInteger},
       R::None,
       1,
       &Compiler::emitStep},
      {"Dec",
       Builtin::Dec,
       kParenthesised,
       1,
       2,
       {A::OrdinalVariable, A::AnyInteger},
       R::None,
       1,
       &Compiler::emitStep},
      {"Abs", Builtin::Abs, kParenthesised, 1, 1, {A::Any}, R::None, 0, &Compiler::emitAbs},
      {"Sqr", Builtin::Sqr, kParenthesised, 1, 1, {A::Any}, R::None, 0, &Compiler::emitSquare},
      {"Odd", Builtin::Odd, kParenthesised, 1, 1, {A::AnyInteger}, R::None, 0, &Compiler::emitOdd},
      {"Exit", Builtin::Exit, kOwn, 0, 0, {}, R::None, 0, &Compiler::emitExit},
      {"Break", Builtin::Break, kOwn, 0, 0, {}, R::None, 0, &Compiler::emitLoopJump},
      {"Continue", Builtin::Continue, kOwn, 0, 0, {}, R::None, 0, &Compiler::emitLoopJump},
      {"Assigned",
       Builtin::Assigned,
       kParenthesised,
       1,
       1,
       {A::Any},
       R::None,
       0,
       &Compiler::emitAssigned},
  };
  // The built-in array converts to a span that covers every row.
  return kRows;
}

// Parses the arguments in the way the row's form requires, fills any omitted trailing arguments
// with row.omitted, and then hands the collected BuiltinCall to the row's emitter. Example:
// `Inc(x)` reads one argument, finds no comma, and stops with count 1. values[1] then becomes the
// constant 1 from the row, and emitStep receives it.
Location Compiler::builtinCall(const BuiltinRow& row, const Token& at) {
  BuiltinCall call{row, at};
  switch (row.form) {
    case BuiltinArguments::Parenthesised:
      expect(Tok::LParen);
      // Each argument up to minArguments must be preceded by a comma. After that, a missing comma
      // ends the list early. With Copy's 2..3 arguments, `Copy(s, 2)` stops after the second
      // argument.
      for (std::size_t i = 0; i < row.maxArguments; ++i) {
        if (i > 0) {
          if (i < row.minArguments)
            expect(Tok::Comma);
          else if (!accept(Tok::Comma))
            break;  // an optional argument left out
        }
        readBuiltinArgument(call, i);
        ++call.count;
      }
      expect(Tok::RParen);
      break;
    case BuiltinArguments::Counted:
      // The brackets are optional here, so `GetTickCount` and `GetTickCount()` are both read with
      // count 0. The check for too many arguments runs before the extra argument is read, so the
      // error points at it.
      if (accept(Tok::LParen)) {
        if (token_.kind != Tok::RParen) {
          do {
            if (call.count >= row.maxArguments) error("Too many actual parameters");
            readBuiltinArgument(call, call.count++);
          } while (accept(Tok::Comma));
        }
        expect(Tok::RParen);
      }
      // This error is reported at the routine's name, because the missing argument has no token of
      // its own.
      if (call.count < row.minArguments) errorAt(at, "Not enough actual parameters");
      break;
    // Only Exit, Break and Continue use this form. Exit reads its own optional bracketed value
    // inside emitExit.
    case BuiltinArguments::Own:
      break;
  }
  // Omitted arguments are given real constant operands, so emitters and runtime calls can always
  // index up to maxArguments. Boolean slots get a Boolean-typed constant: `BoolToStr(b)` passes 0,
  // and `Copy(s, 2)` passes INT32_MAX as the count.
  for (std::size_t i = call.count; i < row.maxArguments; ++i)
    call.values[i] = integerConstant(
        row.omitted, row.arguments[i] == BuiltinArgument::Boolean ? booleanType_ : nullptr);
  // The emitter is called through a member-function pointer taken from the row.
  return (this->*row.emitter)(call);
}

// Reads argument `index` into the slot that its kind asks for. Variable kinds go to call.variable,
// type names go to call.namedType, `array of const` goes to call.constArray, and every other kind
// goes to values[index]. Each row in the table has at most one variable argument, so the single
// call.variable slot is enough. The typed kinds (Int64, HexValue, Double, Char, Boolean, String,
// Integer) leave the switch and are converted at the end of the routine.
void Compiler::readBuiltinArgument(BuiltinCall& call, std::size_t index) {
  const BuiltinArgument kind = call.row.arguments[index];
  Operand& value = call.values[index];
  switch (kind) {
    case BuiltinArgument::Any:
      value = expression();
      return;
    case BuiltinArgument::AnyInteger:
      value = expression();
      // AnyInteger keeps the argument's own integer type rather than converting it. An Int64
      // therefore reaches Inc, Chr or SetLength without being narrowed.
      if (!isInteger(value.type)) incompatible(integerType_, value.type);
      return;
    case BuiltinArgument::Text:
      // Text is converted to string as soon as it is read. Insert's first argument and Format's
      // pattern take this path, not the typed path below.
      value = convert(expression(), stringType_);
      return;
    case BuiltinArgument::Variable:
      call.variable = variableArgument();
      return;
    case BuiltinArgument::StringVariable:
      call.variable = variableArgument();
      if (call.variable.type->kind != Kind::String) incompatible(stringType_, call.variable.type);
      return;
    case BuiltinArgument::OrdinalVariable:
      call.variable = variableArgument();
      if (!isOrdinal(call.variable.type)) errorAt(call.at, "Ordinal type required");
      return;
    case BuiltinArgument::TypeOrValue: {
      // An identifier that names a type is consumed as a type, so `High(Byte)` sets namedType and
      // leaves values[index] empty. Any other token starts an ordinary expression, as in
      // `High(arr)`.
      Symbol* symbol = token_.kind == Tok::Ident ? lookup(token_.lower) : nullptr;
      if (symbol && symbol->category == Symbol::Category::Type) {
        next();
        call.namedType = symbol->type;
      } else {
        value = expression();
      }
      return;
    }
    case BuiltinArgument::ConstArray:
      // The elements of the `array of const` are read into registers by formatArguments;
      // values[index] is left untouched.
      formatArguments(call.constArray);
      return;
    default:
      break;
  }
  // The token is kept before the expression is parsed, so conversion errors point at the start of
  // the argument rather than at its end.
  const Token start = token_;
  value = expression();
  // Int64 and HexValue accept integers only. They are rejected here with an Integer message before
  // the widening to Int64 could accept other types.
  const bool wide = kind == BuiltinArgument::Int64 || kind == BuiltinArgument::HexValue;
  if (wide && !isInteger(value.type))
    errorAt(start, "Incompatible types: 'Integer' and '" + value.type->name + "'");
  // IntToHex of a 32-bit value shows 32 bits
  if (kind == BuiltinArgument::HexValue && !isInt64(value.type))
    value = typecast(std::move(value), cardinalType_, start);
  // argumentType gives the target type. For example, Double for Sqrt and Integer for the count in
  // StringOfChar.
  value = convertAt(std::move(value), argumentType(kind), start);
}

// Maps each typed argument kind to the type it is converted to. The default case covers Integer
// and any kind that never reaches convertAt.
Type* Compiler::argumentType(BuiltinArgument argument) {
  switch (argument) {
    case BuiltinArgument::Int64:
    case BuiltinArgument::HexValue:
      return int64Type_;
    case BuiltinArgument::Double:
      return doubleType_;
    case BuiltinArgument::Char:
      return charType_;
    case BuiltinArgument::Boolean:
      return booleanType_;
    case BuiltinArgument::String:
      return stringType_;
    default:
      return integerType_;
  }
}

// None gives nullptr, which callRuntime takes to mean "no result": the routine then returns an
// empty Location.
Type* Compiler::resultType(BuiltinResult result) {
  switch (result) {
    case BuiltinResult::None:
      return nullptr;
    case BuiltinResult::Integer:
      return integerType_;
    case BuiltinResult::Cardinal:
      return cardinalType_;
    case BuiltinResult::Int64:
      return int64Type_;
    case BuiltinResult::Double:
      return doubleType_;
    case BuiltinResult::Boolean:
      return booleanType_;
    case BuiltinResult::String:
      return stringType_;
  }
  // This is reached only by a value outside the enumeration.
  return nullptr;
}

// Wraps a computed operand as a Value-mode Location. variableArgument rejects this mode, so such a
// result can be read but never passed where a variable is required.
Location Compiler::valueLocation(Operand o) {
  Location location;
  location.mode = Location::Mode::Value;
  // The type is copied before the operand is moved. After the move, o can no longer be relied on.
  location.type = o.type;
  location.value = std::move(o);
  return location;
}

// Records the argument registers as a new entry in the current routine's argLists, then emits
// CALLB with the destination, the builtin id and that entry's index. Procedures still get a plain
// temporary as their destination and return an empty Location.
Location Compiler::callRuntime(Builtin id, Type* result, std::vector<int> args) {
  // The size is taken before push_back, so it equals the index of the entry about to be added. The
  // first runtime call in a routine uses list 0.
  int list = static_cast<int>(routine_->proc->argLists.size());
  routine_->proc->argLists.push_back(std::move(args));
  int destination = result ? tempRegister(result) : plainTemp();
  emit(Op::CALLB, destination, static_cast<int>(id), list);
  if (!result) return Location{};
  // The returned register operand is marked managed only when isManaged holds for the result type.
  return valueLocation(registerOperand(result, destination, true, isManaged(result)));
}

// Parses an argument that must be written to: an identifier whose designator is assignable. The
// designator must not be a value, a property or nothing. It must not be a running FOR control
// variable, and it must not be read-only, which covers const parameters and typed constants from a
// const section.
Location Compiler::variableArgument() {
  Token start = token_;
  // `Inc(3)` stops here, before any expression is parsed.
  if (token_.kind != Tok::Ident) error("Variable required");
  Location variable = designator(false);
  if (variable.mode == Location::Mode::Value || variable.mode == Location::Mode::None ||
      variable.mode == Location::Mode::Property)
    errorAt(start, "Variable required");
  if (!variable.loopControl.empty())
    errorAt(start, "Assignment to FOR-Loop variable '" + variable.loopControl + "'");
  if (variable.readOnly) errorAt(start, "Left side cannot be assigned to");
  return variable;
}

// The arguments in their order as registers: values, a variable's address,
// an array of const as its count and (register, tag) pairs.
Location Compiler::emitRuntimeCall(BuiltinCall& call) {
  std::vector<int> registers;
  // The loop runs to maxArguments, not call.count, so the constants filled in for omitted
  // arguments are passed too. `Copy(s, 2)` sends three registers, the last one holding INT32_MAX.
  for (std::size_t i = 0; i < call.row.maxArguments; ++i) {
    switch (call.row.arguments[i]) {
      case BuiltinArgument::Variable:
      case BuiltinArgument::StringVariable:
      case BuiltinArgument::OrdinalVariable:
        // A variable argument goes by address, so the runtime routine can modify the variable in
        // place, as Delete and Insert do.
        registers.push_back(addressOf(call.variable));
        break;
      case BuiltinArgument::ConstArray:
        registers.insert(registers.end(), call.constArray.begin(), call.constArray.end());
        break;
      default:
        registers.push_back(toRegister(call.values[i]));
        break;
    }
  }
  Location result = callRuntime(call.row.id, resultType(call.row.result), std::move(registers));
  // The value slots are released only after CALLB has been emitted, so their registers stay live
  // for the call.
  for (Operand& value : call.values) drop(value);
  return result;
}

// Exit without brackets only jumps out. `Exit(v)` first stores v into the function's result slot
// and sets resultAssigned, so block does not warn that the result might be undefined. Inside a
// procedure, the bracket is rejected as too many parameters.
Location Compiler::emitExit(BuiltinCall& call) {
  // A non-empty finallyLoops means Exit sits inside a FINALLY clause somewhere in the routine, and
  // leaving from there is refused.
  if (!routine_->finallyLoops.empty())
    errorAt(call.at, "Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause");
  if (accept(Tok::LParen)) {
    RoutineState& routine = *routine_;
    if (!routine.proc->result) error("Too many actual parameters");
    Operand value = expression();
    expect(Tok::RParen);
    Location result;
    result.mode = Location::Mode::FunctionResult;
    result.type = routine.proc->result;
    result.reg = routine.proc->resultSlot;
    store(result, std::move(value), call.at);
    routine.resultAssigned = true;
  }
  // The jump unwinds every open try block. It joins exitJumps, which block patches to the
  // routine's closing RET.
  jumpOut(routine_->tries.size(), routine_->exitJumps);
  return Location{};
}

Location Compiler::emitLoopJump(BuiltinCall& call) {
  if (routine_->loops.empty()) errorAt(call.at, "BREAK or CONTINUE outside of loop");
  // The error holds when the last recorded finallyLoops value is at least the number of open
  // loops. Example: with a record of 1 and one loop open, 1 >= 1 fails. A loop opened inside the
  // FINALLY raises the count to 2 and allows the jump.
  if (!routine_->finallyLoops.empty() && routine_->finallyLoops.back() >= routine_->loops.size())
    errorAt(call.at, "Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause");
  LoopJumps& loop = routine_->loops.back();
  // Only the try blocks opened inside the loop are unwound. With 3 tries open and a loop that
  // began at tryDepth 1, two handlers are left. Break jumps join loop.breaks, and Continue jumps
  // join loop.continues.
  jumpOut(routine_->tries.size() - loop.tryDepth,
          call.row.id == Builtin::Break ? loop.breaks : loop.continues);
  return Location{};
}

// Inc and Dec: a constant step on a register variable is one instruction.
Location Compiler::emitStep(BuiltinCall& call) {
  Location& variable = call.variable;
  Operand step = std::move(call.values[1]);
  // Dec reuses the Inc path with the step negated, so `Dec(x, 2)` becomes an add of -2.
  if (call.row.id == Builtin::Dec) step = negate(std::move(step), call.at);
  // Cardinal steps use the 64-bit add, the same as Int64.
  const bool wide = isInt64(variable.type) || variable.type->kind == Kind::Cardinal;
  // The fast path needs the variable in a register and a constant step that fits the int immediate
  // of ADDK. A step such as 5000000000 takes the general path below.
  if (variable.mode == Location::Mode::Register && step.isConst() &&
      step.constant.integer >= INT32_MIN && step.constant.integer <= INT32_MAX) {
    emit(wide ? Op::ADDK64 : Op::ADDK, variable.reg, variable.reg,
         static_cast<int>(step.constant.integer));
    int narrowing = narrowingCode(variable.type->kind);
    // After the add, byte-, word- and similar-sized variables are narrowed back with CVT, using
    // the code that narrowingCode gives, except when that code is negative or 4.
    if (narrowing >= 0 && narrowing != 4) emit(Op::CVT, variable.reg, variable.reg, 0, narrowing);
    return Location{};
  }
  settle(variable);
  Operand current = load(variable);
  // The loaded value is retyped as a plain integer so that binary adds it even for ordinals such
  // as enums or Char. The typecast that follows turns the sum back into the variable's type before
  // it is stored.
  current.type = wide ? int64Type_ : integerType_;
  Operand sum = binary(Tok::Plus, std::move(current), std::move(step), call.at);
  sum = typecast(std::move(sum), variable.type, call.at);
  store(variable, std::move(sum), call.at);
  return Location{};
}

// The variable goes by address so the runtime can resize it in place. Strings pass (address,
// length). Dynamic arrays also pass typeIndex of the array type, and any other type is an error.
Location Compiler::emitSetLength(BuiltinCall& call) {
  Location& variable = call.variable;
  int address = addressOf(variable);
  if (variable.type->kind == Kind::String)
    return callRuntime(Builtin::SetLengthStr, nullptr, {address, toRegister(call.values[1])});
  if (variable.type->kind == Kind::DynArray)
    return callRuntime(Builtin::SetLengthArr, nullptr,
                       {address, toRegister(call.values[1]), typeIndex(variable.type)});
  errorAt(call.at, "Incompatible types");
}

// Folds to a constant where the length is known at compile time: a static array's element count, a
// constant text's size (`Length('abc')` gives 3), or 1 for a constant Char. Anything else reads
// the length at run time with SLEN or ALEN.
Location Compiler::emitLength(BuiltinCall& call) {
  Operand& value = call.values[0];
  const Kind kind = value.type->kind;
  if (kind == Kind::StaticArray)
    return valueLocation(integerConstant(static_cast<std::int64_t>(value.type->count())));
  if (value.isConst() && isText(value.type))
    return valueLocation(integerConstant(static_cast<std::int64_t>(value.constant.text.size())));
  if (kind == Kind::Char && value.isConst()) return valueLocation(integerConstant(1));
  int length = plainTemp();
  if (isText(value.type))
    emit(Op::SLEN, length, toRegister(value));
  else if (kind == Kind::DynArray)
    emit(Op::ALEN, length, toRegister(value));
  else
    errorAt(call.at, "Incompatible types");
  drop(value);
  return valueLocation(registerOperand(integerType_, length, true, false));
}

// High and Low of a type, an array or a string.
Location Compiler::emitBound(BuiltinCall& call) {
  Operand& value = call.values[0];
  Type* type = call.namedType ? call.namedType : value.type;
  const bool high = call.row.id == Builtin::High;
  if (type->kind == Kind::StaticArray)
    return valueLocation(integerConstant(high ? type->hi : type->lo, type->index));
  if (isOrdinal(type)) {
    auto [low, highest] = rangeOf(type);
    return valueLocation(integerConstant(high ? highest : low, type));
  }
  if (type->kind == Kind::DynArray || isText(type)) {
    const bool array = type->kind == Kind::DynArray;
    if (!high) return valueLocation(integerConstant(array ? 0 : 1));
    // A bare type name such as `High(string)` gives no value to measure, so a runtime High needs a
    // variable or an expression.
    if (value.mode == Operand::Mode::None) errorAt(call.at, "Variable required");
    int bound = plainTemp();
    emit(array ? Op::ALEN : Op::SLEN, bound, toRegister(value));
    if (array) emit(Op::ADDK, bound, bound, -1);
    drop(value);
    return valueLocation(registerOperand(integerType_, bound, true, false));
  }
  errorAt(call.at, "Ordinal type required");
}

// Ord changes only the operand's type and emits nothing, keeping the width: Int64 stays Int64 and
// Cardinal stays Cardinal. A LongBool is an exception and goes through a real typecast to Integer.
// An enum constant with ordinal 2 becomes the Integer constant 2.
Location Compiler::emitOrd(BuiltinCall& call) {
  Operand& value = call.values[0];
  if (!isOrdinal(value.type)) errorAt(call.at, "Ordinal type required");
  if (value.type->kind == Kind::LongBool)
    return valueLocation(typecast(std::move(value), integerType_, call.at));
  value.type = isInt64(value.type)                  ? int64Type_
               : value.type->kind == Kind::Cardinal ? cardinalType_
                                                    : integerType_;
  return valueLocation(std::move(value));
}

// The argument is already known to be an integer (AnyInteger), so this is just a typecast to Char.
Location Compiler::emitChr(BuiltinCall& call) {
  return valueLocation(typecast(std::move(call.values[0]), charType_, call.at));
}

// Succ and Pred; a constant outside its type's range is an error.
Location Compiler::emitSuccessor(BuiltinCall& call) {
  Operand& value = call.values[0];
  if (!isOrdinal(value.type)) errorAt(call.at, "Ordinal type required");
  Type* type = value.type;
  // The operand is copied, not moved, and only the copy is retyped to an integer so binary will
  // add to it. `type` still holds the original type for the range check and the typecast.
  Operand asInteger = value;
  asInteger.type = isInt64(type) ? int64Type_ : integerType_;
  Tok step = call.row.id == Builtin::Succ ? Tok::Plus : Tok::Minus;
  Operand result = binary(step, std::move(asInteger), integerConstant(1), call.at);
  if (result.isConst()) {
    auto [low, high] = rangeOf(type);
    // Example: for the enum (a, b, c), with range 0..2, Succ(c) folds to 3 and fails here.
    // Non-constant results are only typecast back to the type.
    if (result.constant.integer < low || result.constant.integer > high)
      errorAt(call.at, "Constant expression violates subrange bounds");
    result.type = type;
    return valueLocation(std::move(result));
  }
  return valueLocation(typecast(std::move(result), type, call.at));
}

Location Compiler::emitAbs(BuiltinCall& call) {
  Operand& value = call.values[0];
  // Floats are folded with fabs when constant. Otherwise they become a runtime Abs call with a
  // Double result.
  if (isFloat(value.type)) {
    if (value.isConst()) {
      value.constant.real = std::fabs(value.constant.real);
      return valueLocation(std::move(value));
    }
    Location result = callRuntime(Builtin::Abs, doubleType_, {toRegister(value)});
    drop(value);
    return result;
  }
  if (!isInteger(value.type)) errorAt(call.at, "Incompatible types");
  if (value.isConst()) {
    std::int64_t v = value.constant.integer;
    return valueLocation(integerConstant(v < 0 ? -v : v, value.type));
  }
  // Any integer narrower than Int64 yields an Integer result, so Abs on a Byte variable is typed
  // Integer.
  Type* type = isInt64(value.type) ? int64Type_ : integerType_;
  int result = plainTemp();
  emit(Op::MOV, result, toRegister(value));
  // JGEK skips the negation when the copy is already zero or more. The skip is patched to the
  // instruction after NEG. A value of -7 falls through and becomes 7, while 7 jumps straight past.
  int skip = emit(Op::JGEK, result, 0, 0);
  emit(type == int64Type_ ? Op::NEG64 : Op::NEG, result, result);
  patch(skip, here());
  drop(value);
  return valueLocation(registerOperand(type, result, true, false));
}

Location Compiler::emitSquare(BuiltinCall& call) {
  Operand& value = call.values[0];
  if (!isFloat(value.type) && !isInteger(value.type)) errorAt(call.at, "Incompatible types");
  // With a constant operand, binary folds the square, so `Sqr(3)` gives 9 and no code is emitted.
  if (value.isConst()) return valueLocation(binary(Tok::Star, value, value, call.at));
  // both factors read the one register, which the product may then reuse
  Operand factor = registerOperand(value.type, toRegister(value), false, false);
  Operand product = binary(Tok::Star, factor, factor, call.at);
  drop(value);
  return valueLocation(std::move(product));
}

Location Compiler::emitOdd(BuiltinCall& call) {
  Operand& value = call.values[0];
  // The low bit decides the result. `Odd(-3)` folds to True, because -3 & 1 is 1 in two's
  // complement.
  if (value.isConst())
    return valueLocation(integerConstant(value.constant.integer & 1, booleanType_));
  int result = plainTemp();
  Operand one = integerConstant(1);
  // The constant 1 must be put into a register first, because AND takes two registers.
  int oneRegister = toRegister(one);
  emit(Op::AND, result, toRegister(value), oneRegister);
  drop(one);
  drop(value);
  return valueLocation(registerOperand(booleanType_, result, true, false));
}

Location Compiler::emitAssigned(BuiltinCall& call) {
  Operand& value = call.values[0];
  const Kind kind = value.type->kind;
  // Only class, dynamic array, pointer and PChar values can be tested. The test is "not equal to
  // 0", computed by NEK into a Boolean.
  if (kind != Kind::Class && kind != Kind::DynArray && kind != Kind::Pointer && kind != Kind::PChar)
    errorAt(call.at, "Incompatible types");
  int result = plainTemp();
  emit(Op::NEK, result, toRegister(value), 0);
  drop(value);
  return valueLocation(registerOperand(booleanType_, result, true, false));
}

}  // namespace quilbo::pascal::compiling
