// Statements: assignments and calls, control flow, exceptions, and the
// jumps that leave loops and try blocks.
#include "compiler.h"

namespace quilbo::pascal::compiling {

// Records how many try blocks are open when the loop starts, so a Break or Continue knows how many
// of them it must leave.
void Compiler::openLoop() { routine_->loops.push_back(LoopJumps{{}, {}, routine_->tries.size()}); }

// Sends the loop's Break jumps to `end` and its Continue jumps to `next`.
void Compiler::closeLoop(int next, int end) {
  // Loops form a stack, so this closes the innermost open loop; callers invoke it only once both
  // the continue target and the end address are known.
  LoopJumps& loop = routine_->loops.back();
  for (int jump : loop.breaks) patch(jump, end);
  for (int jump : loop.continues) patch(jump, next);
  routine_->loops.pop_back();
}

// Leaves `depth` enclosing try blocks (running finally blocks on the way)
// and jumps to a label patched later via `jumps`.
void Compiler::jumpOut(std::size_t depth, std::vector<int>& jumps) {
  auto& tries = routine_->tries;
  // Walks outward from the innermost try block, so with k = 0 it handles tries.back(); depth must
  // not exceed the number of open try blocks.
  for (std::size_t k = 0; k < depth; ++k) {
    TryBlock& t = tries[tries.size() - 1 - k];
    // The handler is unregistered before control leaves the protected region.
    emit(Op::POPTRY);
    // Whether the block has a finally part is known only at its end:
    // an except block turns these two into no-ops there.
    int set = emit(Op::LDI, t.pending, 0);
    t.pendingSets.push_back(set);
    t.finallyJumps.push_back(emit(Op::JMP, 0));
    // The LDI's immediate becomes the address just after the jump to the finally block, so the
    // pending register carries the resume point into it.
    routine_->proc->code[set].b = pos();  // continue here after the finally block
    // The resume point is marked as a jump target.
    here();
  }
  // This final jump goes into the caller's Break or Continue list and is patched when the loop
  // closes.
  jumps.push_back(emit(Op::JMP, 0));
}

// Each statement gets a source position: lineRecords stores an index into positions, and the LINE
// instruction carries an index into lineRecords.
void Compiler::markLine() {
  Position p = positionOf(token_);
  program_->positions.push_back(p);
  lastPosition_ = p;
  int pi = static_cast<int>(program_->positions.size() - 1);
  program_->lineRecords.push_back(pi);
  statementPosition_ = pi;  // run-time errors point at the statement they happen in
  emit(Op::LINE, static_cast<int>(program_->lineRecords.size() - 1));
}

// The ender tokens are left unconsumed for the caller to expect. Empty statements are allowed
// because statement() returns at once on ';' and on the enders; after a statement without ';' the
// next token must be one of the enders.
void Compiler::statementList(std::initializer_list<Tok> enders) {
  for (;;) {
    statement();
    if (accept(Tok::Semi)) continue;
    for (Tok e : enders)
      if (token_.kind == e) return;
    error("';' expected but " + foundText() + " found");
  }
}

void Compiler::statement() {
  // The guard spans the whole statement, so nested statements count toward the nesting limit.
  NestingGuard guard(*this);
  switch (token_.kind) {
    // These tokens can follow an empty statement, so nothing is compiled for them.
    case Tok::Semi:
    case Tok::KwEnd:
    case Tok::KwUntil:
    case Tok::KwExcept:
    case Tok::KwFinally:
    case Tok::KwElse:
      return;
    default:
      break;
  }
  // A begin block gets no line record of its own; each statement inside it marks its own line.
  if (token_.kind != Tok::KwBegin) markLine();
  Token at = token_;
  switch (token_.kind) {
    case Tok::KwBegin:
      next();
      statementList({Tok::KwEnd});
      expect(Tok::KwEnd);
      return;
    case Tok::KwIf:
      ifStatement();
      return;
    case Tok::KwWhile:
      whileStatement();
      return;
    case Tok::KwRepeat:
      repeatStatement();
      return;
    case Tok::KwFor:
      forStatement();
      return;
    case Tok::KwCase:
      caseStatement();
      return;
    case Tok::KwTry:
      tryStatement();
      return;
    case Tok::KwRaise:
      raiseStatement();
      return;
    case Tok::KwWith:
      error("'with' statements are not supported");
    case Tok::KwGoto:
      error("'goto' is not supported");
    case Tok::Ident:
      break;
    default:
      error("Statement expected but " + foundText() + " found");
  }
  // designator(true) parses either an assignment target or a call.
  Location target = designator(true);
  if (token_.kind == Tok::Assign) {
    Token as = token_;
    next();
    Operand value = expression();
    if (target.mode == Location::Mode::FunctionResult) routine_->resultAssigned = true;
    store(target, std::move(value), as);
    return;
  }
  // A temporary register value here is a function result that is being discarded.
  if (target.mode == Location::Mode::Value && target.value.mode == Operand::Mode::Register &&
      target.value.temp) {
    drop(target.value);  // function called for its effect
    return;
  }
  // A variable, field or similar location not followed by ':=' is not a complete statement.
  if (target.mode != Location::Mode::None && target.mode != Location::Mode::Value)
    errorAt(at, "Statement expected but expression found");
  // A constant value on its own is not a statement.
  if (target.mode == Location::Mode::Value && target.value.isConst())
    errorAt(at, "Statement expected but expression found");
}

// Condition jump: emits a jump taken when `cond` is false; returns its index.
int Compiler::jumpIfFalse(Operand condition, const Token& at) {
  // The return value is -1 when no jump is needed, so every caller checks j >= 0 before patching.
  if (!isBoolKind(condition.type->kind)) errorAt(at, "Type of expression must be BOOLEAN");
  if (condition.isConst()) {
    // A constant true condition needs no jump. A constant false one gets an unconditional jump.
    if (condition.constant.integer) return -1;
    return emit(Op::JMP, 0);
  }
  auto& code = routine_->proc->code;
  // Fusion applies only if the last instruction wrote the condition's temporary and no label
  // points at the current end. Otherwise a jump landing there would skip the comparison.
  if (condition.temp && !code.empty() && code.back().a == condition.reg &&
      routine_->lastLabel < pos()) {
    Instr& in = code.back();
    static const std::pair<Op, Op> fuse[] = {
        {Op::EQ, Op::JNE},   {Op::NE, Op::JEQ},   {Op::LT, Op::JGE},   {Op::LE, Op::JGT},
        {Op::GT, Op::JLE},   {Op::GE, Op::JLT},   {Op::EQK, Op::JNEK}, {Op::NEK, Op::JEQK},
        {Op::LTK, Op::JGEK}, {Op::LEK, Op::JGTK}, {Op::GTK, Op::JLEK}, {Op::GEK, Op::JLTK}};
    // Each comparison is replaced by the jump on the opposite outcome. For example, LT r, x, y
    // followed by JF r becomes JGE x, y with a target to patch.
    for (auto [cmp, jmp] : fuse) {
      if (in.op == cmp) {
        in.op = jmp;
        // The comparison's operands move up into a and b, and c becomes the jump target, left as 0
        // for patch().
        in.a = in.b;
        in.b = in.c;
        in.c = 0;
        drop(condition);
        return pos() - 1;
      }
    }
  }
  // For other conditions, the value is put in a register and tested with JF.
  int reg = toRegister(condition);
  drop(condition);
  return emit(Op::JF, reg, 0);
}

// An "else if" chain is compiled in a loop, so its length is not bounded
// by the nesting limit.
void Compiler::ifStatement() {
  // ends collects the jump at the end of each then-branch; all of them go past the whole chain.
  std::vector<int> ends;
  for (;;) {
    next();
    Token at = token_;
    int j = jumpIfFalse(expression(), at);
    expect(Tok::KwThen);
    statement();
    if (token_.kind != Tok::KwElse) {
      // With no else, a false condition lands just after the then-branch.
      if (j >= 0) patch(j, here());
      break;
    }
    next();
    // The then-branch has to jump over the else part that follows.
    ends.push_back(emit(Op::JMP, 0));
    if (j >= 0) patch(j, here());
    if (token_.kind == Tok::KwIf) {
      // The chain continues through the loop's next() rather than statement(), so the nested if
      // marks its line here.
      markLine();
      continue;
    }
    statement();
    break;
  }
  patchHere(ends);
}

void Compiler::whileStatement() {
  next();
  // Continue targets top, so the condition is evaluated again.
  int top = here();
  Token at = token_;
  int j = jumpIfFalse(expression(), at);
  expect(Tok::KwDo);
  openLoop();
  statement();
  // JMPB is the backward jump to the condition.
  emit(Op::JMPB, top);
  int end = here();
  if (j >= 0) patch(j, end);
  closeLoop(top, end);
}

void Compiler::repeatStatement() {
  next();
  int top = here();
  openLoop();
  statementList({Tok::KwUntil});
  expect(Tok::KwUntil);
  // Continue in a repeat loop goes to the until test, not to the top.
  int cont = here();
  Token at = token_;
  int j = jumpIfFalse(expression(), at);
  // When the condition is true the loop is done; when it is false, j lands on the JMPB back to
  // top.
  int exitJump = emit(Op::JMP, 0);
  if (j >= 0) patch(j, pos());
  emit(Op::JMPB, top);
  int end = here();
  patch(exitJump, end);
  closeLoop(cont, end);
}

void Compiler::forStatement() {
  next();
  Token variableAt = token_;
  if (token_.kind != Tok::Ident) error("Identifier expected but " + foundText() + " found");
  Symbol* control = lookup(token_.lower);
  if (!control) error("Unknown identifier '" + token_.text + "'");
  // The control variable must be a local, non-var, ordinal variable of the current routine.
  if (control->category != Symbol::Category::Variable || control->byRef ||
      control->level != routine_->level || !isOrdinal(control->type))
    error("For loop control variable must be simple local variable");
  next();
  Location variable = variableLocation(*control);
  expect(Tok::Assign);
  Operand from = expression();
  bool down = false;
  if (accept(Tok::KwDownto))
    down = true;
  else
    expect(Tok::KwTo);
  // Both bounds are evaluated before the control variable is assigned. The limit is converted to
  // the control type here, while the start value is converted by store().
  Operand to = convert(expression(), control->type);
  expect(Tok::KwDo);
  store(variable, std::move(from), variableAt);
  // The limit is copied into its own register, so it is evaluated once and the body cannot change
  // it.
  int limit = newRegister(false);
  {
    Location limitLocation;
    limitLocation.mode = Location::Mode::Register;
    limitLocation.type = control->type;
    limitLocation.reg = limit;
    if (to.mode == Operand::Mode::Register) {
      emit(Op::MOV, limit, to.reg);
      drop(to);
    } else {
      store(limitLocation, std::move(to), variableAt);
    }
  }
  // The body is skipped when the start value is already past the limit, for example `for i := 5 to
  // 3`.
  int skip = emit(down ? Op::JLT : Op::JGT, variable.reg, limit, 0);
  int top = here();
  openLoop();
  // The variable stays marked as a loop control while the body compiles. The previous flag is
  // restored afterwards, which keeps nested loops consistent.
  bool wasControl = control->loopControl;
  control->loopControl = true;
  statement();
  control->loopControl = wasControl;
  int cont = here();
  // The step-and-test instruction is also the Continue target. It branches back to top.
  emit(down ? Op::FORD : Op::FORI, variable.reg, limit, top);
  int end = here();
  patch(skip, end);
  closeLoop(cont, end);
}

// A conditional jump comparing a register with a constant; returns it for patching.
int Compiler::jumpCompare(Op withImmediate, Op withRegister, int reg, std::int64_t value) {
  // Values that fit in 32 bits use the immediate form. A value such as 5000000000 is first loaded
  // into a temporary register.
  if (value >= INT32_MIN && value <= INT32_MAX)
    return emit(withImmediate, reg, static_cast<int>(value), 0);
  int k = plainTemp();
  loadInteger(k, value);
  int j = emit(withRegister, reg, k, 0);
  freeRegister(k, false);
  return j;
}

void Compiler::caseStatement() {
  next();
  Token at = token_;
  Operand selector = expression();
  // The selector may be any ordinal or a text type. Text selectors are compared with SEQ label by
  // label.
  if (!isOrdinal(selector.type) && !isText(selector.type)) errorAt(at, "Ordinal type required");
  bool strCase = isText(selector.type);
  int selectorReg;
  {
    int reg = toRegister(selector);
    // The selector is copied into a dedicated register (with a managed move for strings) so that
    // it stays available while every label is tested.
    selectorReg = newRegister(isManaged(selector.type));
    emit(isManaged(selector.type) ? Op::MOVM : Op::MOV, selectorReg, reg);
    drop(selector);
  }
  Type* selType = selector.type;
  expect(Tok::KwOf);
  std::vector<int> ends;
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  // Overlapping label ranges are rejected. For example, after 1..5 the label 3 fails because 3 <=
  // 5 and 1 <= 3. String labels are not recorded here.
  auto claim = [&](std::int64_t lo, std::int64_t hi, const Token& labelAt) {
    for (auto& [first, last] : seen)
      if (lo <= last && first <= hi) errorAt(labelAt, "Duplicate case label");
    seen.push_back({lo, hi});
  };
  while (token_.kind != Tok::KwElse && token_.kind != Tok::KwEnd) {
    std::vector<int> toBody;
    do {
      Token labelAt = token_;
      Operand first = expression();
      if (!first.isConst()) errorAt(labelAt, "Constant expression expected");
      if (strCase) {
        first = convert(std::move(first), stringType_);
        int equal = plainTemp();
        Operand selectorText = registerOperand(stringType_, selectorReg, false, false);
        int labelReg = toRegister(first);
        emit(Op::SEQ, equal, selectorText.reg, labelReg);
        drop(first);
        toBody.push_back(emit(Op::JT, equal, 0));
        freeRegister(equal, false);
        continue;
      }
      if (!sameOrdinalFamily(selType, first.type)) incompatible(selType, first.type);
      if (accept(Tok::DotDot)) {
        Operand last = expression();
        if (!last.isConst()) errorAt(labelAt, "Constant expression expected");
        claim(first.constant.integer, last.constant.integer, labelAt);
        // For a range such as 3..7, a selector of 2 takes skip past the <= 7 test, a selector of 5
        // jumps into the body, and a selector of 9 falls through to the next label test.
        int skip = jumpCompare(Op::JLTK, Op::JLT, selectorReg, first.constant.integer);
        toBody.push_back(jumpCompare(Op::JLEK, Op::JLE, selectorReg, last.constant.integer));
        patch(skip, here());
      } else {
        claim(first.constant.integer, first.constant.integer, labelAt);
        toBody.push_back(jumpCompare(Op::JEQK, Op::JEQ, selectorReg, first.constant.integer));
      }
    } while (accept(Tok::Comma));
    expect(Tok::Colon);
    // When no label of this arm matches, control jumps past the body to the next arm.
    int next_ = emit(Op::JMP, 0);
    patchHere(toBody);
    statement();
    ends.push_back(emit(Op::JMP, 0));
    patch(next_, here());
    // Without a ';' after an arm, only else or end may follow.
    if (!accept(Tok::Semi)) break;
  }
  // When there is no else part and no label matches, control simply falls out of the statement.
  if (accept(Tok::KwElse)) {
    statementList({Tok::KwEnd});
  }
  expect(Tok::KwEnd);
  patchHere(ends);
}

void Compiler::tryStatement() {
  next();
  TryBlock block;
  // Two registers are reserved: pending, and the managed one described by the existing comment.
  block.pending = newRegister(false);
  newRegister(true);  // the exception a finally block passes on
  // TRY's first operand is the handler or finally address, patched below.
  int tryAt = emit(Op::TRY, 0, block.pending, 0, 0);
  routine_->tries.push_back(block);
  statementList({Tok::KwExcept, Tok::KwFinally});
  if (token_.kind == Tok::KwFinally) {
    next();
    TryBlock& matches = routine_->tries.back();
    matches.isFinally = true;
    // Setting x to 1 marks the finally form of TRY.
    routine_->proc->code[tryAt].x = 1;
    emit(Op::POPTRY);
    // On the normal path the pending register holds 0, whereas exits taken through jumpOut load a
    // resume address.
    emit(Op::LDI, matches.pending, 0);
    int finallyStart = here();
    routine_->proc->code[tryAt].a = finallyStart;
    // A copy is taken because pop_back would invalidate the reference.
    TryBlock done = routine_->tries.back();
    routine_->tries.pop_back();
    // Every Break or Continue that left the try body through jumpOut now enters the finally block.
    for (int jump : done.finallyJumps) patch(jump, finallyStart);
    // The number of loops open around the finally block is recorded while it compiles.
    routine_->finallyLoops.push_back(routine_->loops.size());
    statementList({Tok::KwEnd});
    routine_->finallyLoops.pop_back();
    expect(Tok::KwEnd);
    emit(Op::ENDFIN, done.pending);
    return;
  }
  expect(Tok::KwExcept);
  for (int jump : routine_->tries.back().finallyJumps) patch(jump, jump + 1);
  for (int set : routine_->tries.back().pendingSets) routine_->proc->code[set].op = Op::NOP;
  // The try block is popped before the handlers compile, so a Break inside a handler does not emit
  // a POPTRY for it.
  routine_->tries.pop_back();
  emit(Op::POPTRY);
  // The normal exit from the try body skips all handler code.
  int over = emit(Op::JMP, 0);
  int handler = here();
  routine_->proc->code[tryAt].a = handler;
  // The caught exception is kept in a managed register. handlerExceptions lets a bare raise find
  // the innermost one.
  int exception = newRegister(true);
  emit(Op::GETEXC, exception);
  routine_->handlerExceptions.push_back(exception);
  std::vector<int> ends;
  // 'on' is an ordinary identifier, recognised only here.
  if (token_.kind == Tok::Ident && token_.lower == "on") {
    while (token_.kind == Tok::Ident && token_.lower == "on") {
      next();
      Token nameAt = token_;
      std::string name = ident();
      std::string varName;
      // In the `on E: EClass do` form, the first name is the variable and the second is the class.
      if (accept(Tok::Colon)) {
        varName = name;
        nameAt = token_;
        name = ident();
      }
      Symbol* cs = lookup(lowerAscii(name));
      if (!cs || cs->category != Symbol::Category::Type || cs->type->kind != Kind::Class)
        errorAt(nameAt, "Class type expected but '" + name + "' found");
      expect(Tok::KwDo);
      int matches = plainTemp();
      emit(Op::ISCLASS, matches, exception, classIndex(cs->type->cls));
      // If the class does not match, control goes on to the next 'on' clause.
      int skip = emit(Op::JF, matches, 0);
      freeRegister(matches, false);
      // A new scope limits the handler variable to this one statement. The variable is read-only
      // and lives in the exception register.
      scopes_.push_back(Scope{{}, routine_->level, scopes_.back().owner});
      if (!varName.empty()) {
        Symbol variable;
        variable.category = Symbol::Category::Variable;
        variable.type = cs->type;
        variable.level = routine_->level;
        variable.slot = exception;
        variable.readOnly = true;
        variable.used = true;
        declare(varName, variable, nameAt);
      }
      statement();
      scopes_.pop_back();
      ends.push_back(emit(Op::JMP, 0));
      patch(skip, here());
      if (!accept(Tok::Semi)) break;
    }
    if (accept(Tok::KwElse)) {
      statementList({Tok::KwEnd});
      ends.push_back(emit(Op::JMP, 0));
    } else {
      emit(Op::RAISE, exception);  // no handler matched: pass it on
    }
  } else {
    // A bare except part handles every exception.
    statementList({Tok::KwEnd});
    ends.push_back(emit(Op::JMP, 0));
  }
  expect(Tok::KwEnd);
  routine_->handlerExceptions.pop_back();
  patchHere(ends);
  // Only the handled paths reach the CLR; the normal path jumps past it through `over`.
  emit(Op::CLR, exception);
  patch(over, here());
}

void Compiler::raiseStatement() {
  next();
  // raise with nothing after it re-raises the exception being handled.
  if (token_.kind == Tok::Semi || token_.kind == Tok::KwEnd || token_.kind == Tok::KwElse ||
      token_.kind == Tok::KwUntil || token_.kind == Tok::KwExcept ||
      token_.kind == Tok::KwFinally) {
    if (routine_->handlerExceptions.empty())
      error("Re-raising an exception only allowed in exception handler");
    int exception = routine_->handlerExceptions.back();
    // The innermost handler's exception is raised from a copy, leaving the handler's own register
    // untouched.
    int copy = tempRegister(stringType_);  // any managed slot
    emit(Op::MOVM, copy, exception);
    emit(Op::RAISE, copy);
    return;
  }
  Token at = token_;
  Operand object = expression();
  if (object.type->kind != Kind::Class) errorAt(at, "Object type required");
  int reg = ownedRegister(object);
  emit(Op::RAISE, reg);
  drop(object);
}

}  // namespace quilbo::pascal::compiling
