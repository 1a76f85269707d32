// Expressions: operators by precedence, comparisons, sets, and designators
// (variables with their selectors, calls of routines and class members).
#include "compiler.h"

namespace quilbo::pascal::compiling {

// Compiles Pascal expressions by recursive descent. expression handles one relational operator,
// `in` or `is` over simpleExpression, which handles signs, `+`, `-`, `or` and `xor` over term
// (`*`, `/`, div, mod, `and`, shifts), which works over factor (literals, parentheses, not, set
// literals and designators). Each level returns an Operand that is either a folded constant or a
// register. The operator helpers fold when both sides are constant; otherwise they emit
// instructions into the current routine and drop the operands they consumed. designator and
// selectors turn an identifier and its `[...]` and `.name` suffixes into a Location that factor
// loads. Calls collect argument registers into a list stored on the current proc, and the call
// instruction refers to that list by its index.
Operand Compiler::expression() {
  NestingGuard guard(*this);
  Operand left = simpleExpression();
  Tok op = token_.kind;
  if (op == Tok::Eq || op == Tok::Ne || op == Tok::Lt || op == Tok::Le || op == Tok::Gt ||
      op == Tok::Ge) {
    // The operator token is copied before next() so that type errors in compare point at the
    // operator, not at the right operand.
    Token at = token_;
    next();
    Operand right = simpleExpression();
    // The right side is a simpleExpression, so only one relational operator is consumed here; in
    // `a = b = c` the second `=` is left for the caller.
    return compare(op, std::move(left), std::move(right), at);
  }
  if (op == Tok::KwIn) {
    next();
    return inExpression(std::move(left));
  }
  if (op == Tok::KwIs) {
    next();
    // The name after 'is' must resolve, by its lowercased spelling, to a type symbol of class
    // kind; anything else is an error before the object is checked.
    Symbol* symbol = token_.kind == Tok::Ident ? lookup(token_.lower) : nullptr;
    if (!symbol || symbol->category != Symbol::Category::Type || symbol->type->kind != Kind::Class)
      error("Class type expected");
    next();
    if (left.type->kind != Kind::Class) error("Object expected before 'is'");
    int right = toRegister(left);
    int result = plainTemp();
    // ISCLASS gets the object register and the class's index, and writes a Boolean into a fresh
    // temp; the object operand is dropped only after the instruction that reads it.
    emit(Op::ISCLASS, result, right, classIndex(symbol->type->cls));
    drop(left);
    return registerOperand(booleanType_, result, true, false);
  }
  return left;
}

Operand Compiler::compare(Tok op, Operand left, Operand right, const Token& at) {
  Type* leftType = left.type;
  Type* rightType = right.type;
  // =, <>, <, <=, >, >= in this order index the tables of instructions
  int relation = 5;
  // The relation index starts at 5, which is the slot for >=; Ge has no case of its own and keeps
  // that default.
  switch (op) {
    case Tok::Eq:
      relation = 0;
      break;
    case Tok::Ne:
      relation = 1;
      break;
    case Tok::Lt:
      relation = 2;
      break;
    case Tok::Le:
      relation = 3;
      break;
    case Tok::Gt:
      relation = 4;
      break;
    default:
      break;
  }
  // a folded comparison, from the order of the two constants (<0, 0, >0)
  auto folded = [&](std::int64_t order) {
    // holds[] follows the same order as relation, so an order of -1 with relation 2 (<) picks
    // order<0, which is true.
    const bool holds[] = {order == 0, order != 0, order<0, order <= 0, order> 0, order >= 0};
    return integerConstant(holds[relation], booleanType_);
  };
  // string comparison when either side is a string
  bool pcharNil = (leftType->kind == Kind::PChar && rightType->kind == Kind::Nil) ||
                  (leftType->kind == Kind::Nil && rightType->kind == Kind::PChar);
  // PChar compared with nil is kept off the string path and is handled below as a reference
  // comparison, because pcharNil also sets refs.
  if ((isText(leftType) || isText(rightType)) && !pcharNil) {
    left = convert(std::move(left), stringType_);
    right = convert(std::move(right), stringType_);
    // std::string::compare gives a negative, zero or positive order, so 'abc' < 'abd' folds to
    // True without emitting code.
    if (left.isConst() && right.isConst())
      return folded(left.constant.text.compare(right.constant.text));
    int leftReg = toRegister(left), rightReg = toRegister(right);
    int result = plainTemp();
    static const Op ops[] = {Op::SEQ, Op::SNE, Op::SLT, Op::SLE, Op::SGT, Op::SGE};
    emit(ops[relation], result, leftReg, rightReg);
    drop(left);
    drop(right);
    return registerOperand(booleanType_, result, true, false);
  }
  // If either side is a float, the other may be an integer; both are converted to double before
  // folding or emitting FEQ..FGE.
  if (isFloat(leftType) || isFloat(rightType)) {
    if (!(isFloat(leftType) || isInteger(leftType)) ||
        !(isFloat(rightType) || isInteger(rightType)))
      incompatible(leftType, rightType);
    left = convert(std::move(left), doubleType_);
    right = convert(std::move(right), doubleType_);
    if (left.isConst() && right.isConst())
      return folded(left.constant.real < right.constant.real
                        ? -1
                        : (left.constant.real > right.constant.real ? 1 : 0));
    int leftReg = toRegister(left), rightReg = toRegister(right);
    int result = plainTemp();
    static const Op ops[] = {Op::FEQ, Op::FNE, Op::FLT, Op::FLE, Op::FGT, Op::FGE};
    emit(ops[relation], result, leftReg, rightReg);
    drop(left);
    drop(right);
    return registerOperand(booleanType_, result, true, false);
  }
  // What remains is ordinal values of the same family, references (class, nil, pointer, dynamic
  // array) or two sets; references and sets allow only = and <>.
  bool ordinal = sameOrdinalFamily(leftType, rightType);
  bool refs = pcharNil || ((leftType->kind == Kind::Class || leftType->kind == Kind::Nil ||
                            leftType->kind == Kind::Pointer || leftType->kind == Kind::DynArray) &&
                           (rightType->kind == Kind::Class || rightType->kind == Kind::Nil ||
                            rightType->kind == Kind::Pointer || rightType->kind == Kind::DynArray));
  bool sets = leftType->kind == Kind::Set && rightType->kind == Kind::Set &&
              (op == Tok::Eq || op == Tok::Ne);
  if (!ordinal && !refs && !sets)
    errorAt(at, "Incompatible types: '" + leftType->name + "' and '" + rightType->name + "'");
  if (refs && op != Tok::Eq && op != Tok::Ne)
    errorAt(at, "Operator not applicable to this operand type");
  if (left.isConst() && right.isConst()) {
    // For two constant sets the order is 0 when all bit words match and 1 otherwise, which only
    // the = and <> slots can read, and the sets flag allows only those.
    if (sets) return folded(left.constant.set != right.constant.set);
    // Booleans compare by truth, not by stored value: constants 2 and 1 both count as true, giving
    // order 0, so they are equal.
    if (isBoolKind(leftType->kind))
      return folded((left.constant.integer != 0) - (right.constant.integer != 0));
    return folded(left.constant.integer < right.constant.integer
                      ? -1
                      : (left.constant.integer > right.constant.integer ? 1 : 0));
  }
  if (left.isConst() && !right.isConst()) {
    // constant on the right: flip the comparison
    std::swap(left, right);
    // Swapping the sides mirrors the relation: < becomes >, <= becomes >=, and = and <> stay the
    // same. So `3 < x` is emitted as `x > 3`, which lets the immediate form below take the
    // constant.
    static const int flip[] = {0, 1, 4, 5, 2, 3};
    relation = flip[relation];
  }
  int leftReg = toRegister(left);
  int result = plainTemp();
  // The immediate form is used only for an ordinal constant that fits in 32 bits. A Boolean
  // constant other than 0 or 1 goes through a register instead, since its stored value differs
  // from the True it stands for.
  if (right.isConst() && !sets && !refs && right.constant.integer >= INT32_MIN &&
      right.constant.integer <= INT32_MAX &&
      !(isBoolKind(rightType->kind) && right.constant.integer != 0 &&
        right.constant.integer != 1)) {
    static const Op ops[] = {Op::EQK, Op::NEK, Op::LTK, Op::LEK, Op::GTK, Op::GEK};
    emit(ops[relation], result, leftReg, static_cast<int>(right.constant.integer));
  } else {
    int rightReg = toRegister(right);
    static const Op ops[] = {Op::EQ, Op::NE, Op::LT, Op::LE, Op::GT, Op::GE};
    emit(ops[relation], result, leftReg, rightReg);
  }
  drop(left);
  drop(right);
  return registerOperand(booleanType_, result, true, false);
}

// Parses the elements after '[' into a 256-bit constant bitmap of four 64-bit words. baseType
// receives the first element's type, or nullptr for `[]`.
ConstantValue Compiler::setConstructor(Type*& baseType) {
  // '[' already consumed
  ConstantValue constant;
  // Four zeroed words of 64 bits cover elements 0..255.
  constant.set.assign(4, 0);
  baseType = nullptr;
  if (token_.kind != Tok::RBracket) {
    do {
      Operand first = expression();
      if (!first.isConst()) error("Constant expression expected");
      if (!isOrdinal(first.type)) error("Ordinal type required");
      std::int64_t lo = first.constant.integer, hi = lo;
      if (accept(Tok::DotDot)) {
        Operand last = expression();
        if (!last.isConst() || !isOrdinal(last.type)) error("Constant expression expected");
        hi = last.constant.integer;
      }
      if (lo < 0 || hi > 255) error("Set elements must be between 0 and 255");
      // Elements must lie in 0..255 to fit the bitmap. A reversed range such as [5..3] passes the
      // check and adds nothing. Element 70 sets bit 6 (70 % 64) of word 1 (70 / 64).
      for (std::int64_t element = lo; element <= hi; ++element)
        constant.set[element / 64] |= std::uint64_t{1} << (element % 64);
      if (!baseType) baseType = first.type;
    } while (accept(Tok::Comma));
  }
  expect(Tok::RBracket);
  return constant;
}

// The element must be ordinal. The set is either a bracketed literal, which setConstructor
// requires to be constant, or a set-typed simple expression.
Operand Compiler::inExpression(Operand element) {
  if (!isOrdinal(element.type)) error("Ordinal type required");
  ConstantValue set;
  int setReg = -1;
  Operand setOp;
  if (accept(Tok::LBracket)) {
    Type* base;
    set = setConstructor(base);
  } else {
    setOp = simpleExpression();
    if (setOp.type->kind != Kind::Set) error("Set type expected");
    // A constant set expression is folded like a literal; a runtime set keeps its register in
    // setReg, and setReg >= 0 selects the runtime paths below.
    if (setOp.isConst())
      set = setOp.constant;
    else
      setReg = setOp.reg;
  }
  // With a constant element and a constant set the test is folded; an element outside 0..255 is
  // never contained, so no out-of-range word is read.
  if (element.isConst() && setReg < 0) {
    bool contained =
        element.constant.integer >= 0 && element.constant.integer < 256 &&
        (set.set[element.constant.integer / 64] >> (element.constant.integer % 64)) & 1;
    return integerConstant(contained, booleanType_);
  }
  int elementReg = toRegister(element);
  int result = plainTemp();
  if (setReg >= 0) {
    // INMASK tests the element register against the set held in a register at runtime.
    emit(Op::INMASK, result, elementReg, setReg);
    drop(setOp);
  } else {
    // A constant set tested against a runtime element is appended to the program's table of
    // constant sets, and INSET names it by its table index; each use appends a new entry.
    program_->k.sets.push_back(set.set);
    emit(Op::INSET, result, elementReg, static_cast<int>(program_->k.sets.size() - 1));
  }
  drop(element);
  return registerOperand(booleanType_, result, true, false);
}

// A binary operator other than a comparison or a short-circuit and/or; each
// kind of operand has its own rules.
Operand Compiler::binary(Tok op, Operand left, Operand right, const Token& at) {
  Type* leftType = left.type;
  Type* rightType = right.type;
  const bool chars = leftType->kind == Kind::Char && rightType->kind == Kind::Char;
  // `+` joins strings whenever either side is text or both are Char, so 'a' + 'b' is a string, not
  // a sum of character codes.
  if (op == Tok::Plus && (isText(leftType) || isText(rightType) || chars))
    return joinStrings(std::move(left), std::move(right), at);
  const bool additive = op == Tok::Plus || op == Tok::Minus || op == Tok::Star;
  // Sets support only +, - and * here; other operators on sets fall through to integerArithmetic,
  // which rejects non-integers.
  if (leftType->kind == Kind::Set && rightType->kind == Kind::Set && additive)
    return combineSets(op, std::move(left), std::move(right));
  const bool logicalOp = op == Tok::KwAnd || op == Tok::KwOr || op == Tok::KwXor;
  // term and simpleExpression divert `and`/`or` with a Boolean left side to logical(), so a
  // Boolean pair reaching this point can only be joined by xor.
  if (logicalOp && isBoolKind(leftType->kind) && isBoolKind(rightType->kind))
    return exclusiveOr(std::move(left), std::move(right));
  // `/` always takes the float path, even for two integers: 7 / 2 folds to the double 3.5, while 7
  // div 2 goes to integerArithmetic.
  if (op == Tok::Slash || ((isFloat(leftType) || isFloat(rightType)) && additive))
    return floatArithmetic(op, std::move(left), std::move(right), at);
  // Everything else, including div, mod, shifts and bitwise and/or/xor on integers, is integer
  // arithmetic.
  return integerArithmetic(op, std::move(left), std::move(right), at);
}

Operand Compiler::joinStrings(Operand left, Operand right, const Token& at) {
  // Char operands are accepted and converted to string along with text operands, so 'a' + s and s
  // + 'b' both join.
  auto joinable = [](const Type* t) { return isText(t) || t->kind == Kind::Char; };
  if (!joinable(left.type) || !joinable(right.type))
    errorAt(at, "Incompatible types: '" + left.type->name + "' and '" + right.type->name + "'");
  left = convert(std::move(left), stringType_);
  right = convert(std::move(right), stringType_);
  // Two constant strings are concatenated at compile time; otherwise SCAT writes into a string
  // temp from tempRegister, not a plain temp.
  if (left.isConst() && right.isConst()) {
    ConstantValue joined;
    joined.text = left.constant.text + right.constant.text;
    return constantOperand(stringType_, joined);
  }
  int a = toRegister(left), b = toRegister(right);
  int result = tempRegister(stringType_);
  emit(Op::SCAT, result, a, b);
  drop(left);
  drop(right);
  return registerOperand(stringType_, result, true, true);
}

// Union (+), difference (-) and intersection (*) of two sets.
Operand Compiler::combineSets(Tok op, Operand left, Operand right) {
  // Constant sets are combined word by word. For example, with a = 0b0110 and b = 0b0011, union
  // gives 0b0111, difference gives 0b0100 (a & ~b) and intersection gives 0b0010.
  if (left.isConst() && right.isConst()) {
    ConstantValue combined;
    combined.set.assign(4, 0);
    for (int i = 0; i < 4; ++i) {
      auto a = left.constant.set[i], b = right.constant.set[i];
      combined.set[i] = op == Tok::Plus ? (a | b) : op == Tok::Minus ? (a & ~b) : (a & b);
    }
    return constantOperand(left.type, combined);
  }
  int a = toRegister(left), b = toRegister(right);
  int result = plainTemp();
  if (op == Tok::Plus) {
    emit(Op::OR, result, a, b);
  } else if (op == Tok::Star) {
    emit(Op::AND, result, a, b);
  } else {
    // The difference is built in two steps: result first receives NOT b and is then ANDed with a.
    // This works because result is a fresh temp distinct from a.
    emit(Op::NOT, result, b);
    emit(Op::AND, result, a, result);
  }
  drop(left);
  drop(right);
  // The result keeps the left operand's set type.
  return registerOperand(left.type, result, true, false);
}

// Only xor of Booleans comes here; and/or short-circuit in logical().
Operand Compiler::exclusiveOr(Operand left, Operand right) {
  // Both sides are reduced to truth values before comparing, so constants 2 xor 1 fold to False.
  if (left.isConst() && right.isConst())
    return integerConstant((left.constant.integer != 0) != (right.constant.integer != 0),
                           booleanType_);
  int a = toRegister(left), b = toRegister(right);
  int result = plainTemp();
  // Boolean xor is emitted as inequality of the two values.
  emit(Op::NE, result, a, b);
  drop(left);
  drop(right);
  return registerOperand(booleanType_, result, true, false);
}

Operand Compiler::floatArithmetic(Tok op, Operand left, Operand right, const Token& at) {
  // Integer operands are allowed and converted to double, so 1 + 0.5 folds to 1.5.
  auto numeric = [](const Type* t) { return isFloat(t) || isInteger(t); };
  if (!numeric(left.type) || !numeric(right.type))
    errorAt(at, "Incompatible types: '" + left.type->name + "' and '" + right.type->name + "'");
  left = convert(std::move(left), doubleType_);
  right = convert(std::move(right), doubleType_);
  if (left.isConst() && right.isConst()) {
    double a = left.constant.real, b = right.constant.real;
    // Only constant division by zero is rejected at compile time; a runtime divisor goes to FDIV
    // unchecked here.
    if (op == Tok::Slash && b == 0) errorAt(at, "Division by zero");
    ConstantValue folded;
    folded.real = op == Tok::Plus    ? a + b
                  : op == Tok::Minus ? a - b
                  : op == Tok::Star  ? a * b
                                     : a / b;
    return constantOperand(doubleType_, folded);
  }
  int a = toRegister(left), b = toRegister(right);
  int result = tempRegister(doubleType_);
  Op instruction = op == Tok::Plus    ? Op::FADD
                   : op == Tok::Minus ? Op::FSUB
                   : op == Tok::Star  ? Op::FMUL
                                      : Op::FDIV;
  emit(instruction, result, a, b);
  drop(left);
  drop(right);
  return registerOperand(doubleType_, result, true, false);
}

Operand Compiler::integerArithmetic(Tok op, Operand left, Operand right, const Token& at) {
  if (!isInteger(left.type) || !isInteger(right.type))
    errorAt(at, "Operator not applicable to this operand type");
  // arithmeticType chooses the result type. wide means any result other than Integer, so Int64 and
  // Cardinal both use the 64-bit instructions.
  Type* type = arithmeticType(left.type, right.type);
  if (left.isConst() && right.isConst())
    return foldIntegers(op, left.constant.integer, right.constant.integer, type, at);
  const bool wide = type != integerType_;
  Op instruction;
  switch (op) {
    case Tok::Plus:
      instruction = wide ? Op::ADD64 : Op::ADD;
      break;
    case Tok::Minus:
      instruction = wide ? Op::SUB64 : Op::SUB;
      break;
    case Tok::Star:
      instruction = wide ? Op::MUL64 : Op::MUL;
      break;
    case Tok::KwDiv:
      instruction = wide ? Op::DIV64 : Op::DIV;
      break;
    case Tok::KwMod:
      instruction = wide ? Op::MOD64 : Op::MOD;
      break;
    // Bitwise and/or/xor have a single instruction for both widths.
    case Tok::KwAnd:
      instruction = Op::AND;
      break;
    case Tok::KwOr:
      instruction = Op::OR;
      break;
    case Tok::KwXor:
      instruction = Op::XOR;
      break;
    case Tok::KwShl:
      instruction = wide ? Op::SHL64 : Op::SHL;
      break;
    case Tok::KwShr:
      instruction = wide ? Op::SHR64 : Op::SHR;
      break;
    default:
      errorAt(at, "Operator not applicable to this operand type");
  }
  int result = plainTemp();
  const Op addImmediate = wide ? Op::ADDK64 : Op::ADDK;
  const bool additive = op == Tok::Plus || op == Tok::Minus;
  // Adding or subtracting a 32-bit constant uses the immediate add, with the constant negated for
  // minus, so x - 5 becomes ADDK x, -5. INT32_MIN is excluded because its negation does not fit in
  // an int.
  if (additive && right.isConst() && right.constant.integer > INT32_MIN &&
      right.constant.integer <= INT32_MAX) {
    int a = toRegister(left);
    int immediate =
        static_cast<int>(op == Tok::Plus ? right.constant.integer : -right.constant.integer);
    emit(addImmediate, result, a, immediate);
  } else if (op == Tok::Plus && left.isConst() && left.constant.integer >= INT32_MIN &&
             left.constant.integer <= INT32_MAX) {
    // A constant on the left is folded into the immediate only for `+`, which commutes; k - x
    // still takes the register form.
    int b = toRegister(right);
    emit(addImmediate, result, b, static_cast<int>(left.constant.integer));
  } else {
    int a = toRegister(left), b = toRegister(right);
    emit(instruction, result, a, b);
  }
  // A Cardinal result is computed with 64-bit instructions and then narrowed back by CVT.
  if (type == cardinalType_) emit(Op::CVT, result, result, 0, narrowingCode(Kind::Cardinal));
  drop(left);
  drop(right);
  return registerOperand(type, result, true, false);
}

// Two integer constants: the operation in 64 bits, wrapped to the result's
// type; a 32-bit result that does not fit keeps its value as Int64.
Operand Compiler::foldIntegers(Tok op, std::int64_t a, std::int64_t b, Type* type,
                               const Token& at) {
  const bool wide = type != integerType_;
  // +, - and * are done on unsigned copies so overflow wraps instead of being undefined in C++.
  const auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
  std::int64_t v = 0;
  switch (op) {
    case Tok::Plus:
      v = static_cast<std::int64_t>(ua + ub);
      break;
    case Tok::Minus:
      v = static_cast<std::int64_t>(ua - ub);
      break;
    case Tok::Star:
      v = static_cast<std::int64_t>(ua * ub);
      break;
    case Tok::KwDiv:
    case Tok::KwMod:
      if (b == 0) errorAt(at, "Division by zero");
      // A divisor of -1 is handled apart because INT64_MIN div -1 overflows: div becomes a
      // wrapping 0 - a, and mod is always 0.
      if (b == -1)
        v = op == Tok::KwDiv ? static_cast<std::int64_t>(0 - ua) : 0;
      else
        v = op == Tok::KwDiv ? a / b : a % b;
      break;
    case Tok::KwAnd:
      v = a & b;
      break;
    case Tok::KwOr:
      v = a | b;
      break;
    case Tok::KwXor:
      v = a ^ b;
      break;
    case Tok::KwShl:
      // Shift counts are masked to the width, so on Integer 1 shl 33 shifts by 1 and gives 2. The
      // 32-bit shift is done unsigned and then reinterpreted as signed.
      v = wide ? static_cast<std::int64_t>(ua << (b & 63))
               : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
      break;
    case Tok::KwShr:
      // shr fills with zeros: on Integer, -1 shr 28 shifts 0xFFFFFFFF right and gives 15.
      v = wide ? static_cast<std::int64_t>(ua >> (b & 63))
               : static_cast<std::int64_t>(static_cast<std::uint32_t>(a) >> (b & 31));
      break;
    default:
      break;
  }
  const bool shift = op == Tok::KwShl || op == Tok::KwShr;
  // An Integer result that leaves the 32-bit range is promoted to Int64 instead of wrapped, so
  // 2147483647 + 1 folds to the Int64 value 2147483648. Shift results and all other types are
  // wrapped to their type.
  if (type == integerType_ && (v < INT32_MIN || v > INT32_MAX) && !shift)
    type = int64Type_;
  else
    v = wrapTo(type, v);
  return integerConstant(v, type);
}

// Short-circuit and/or for Booleans.
Operand Compiler::logical(Tok op, Operand left, const Token& at, bool isTerm) {
  // isTerm marks the `and` level, whose right operand is a factor; `or` at the simpleExpression
  // level takes a term.
  if (left.isConst()) {
    bool leftValue = left.constant.integer != 0;
    // still parse the right side (it may have effects we skip)
    if ((op == Tok::KwAnd && !leftValue) || (op == Tok::KwOr && leftValue)) {
      // When the constant left side decides the result, the right side is still parsed and
      // type-checked. The code and debug arrays are then cut back together to the mark, so they
      // stay parallel and none of the right side's code runs.
      int mark = pos();
      Operand right = isTerm ? factor() : term();
      if (!isBoolKind(right.type->kind)) incompatible(left.type, right.type);
      drop(right);
      routine_->proc->code.resize(mark);
      routine_->proc->debug.resize(mark);
      return integerConstant(leftValue, booleanType_);
    }
    Operand right = isTerm ? factor() : term();
    if (!isBoolKind(right.type->kind)) incompatible(left.type, right.type);
    // A constant left that does not decide the result (True and x, False or x) yields the right
    // operand's value.
    if (right.isConst()) return integerConstant(right.constant.integer != 0, booleanType_);
    return convert(std::move(right), booleanType_);
  }
  int result = plainTemp();
  int leftReg = toRegister(left);
  if (leftReg != result) emit(Op::MOV, result, leftReg);
  drop(left);
  // JF for `and` and JT for `or` jump past the right side while result still holds the left value.
  // For example, False and F() never calls F. The jump target is patched after the MOV of the
  // right side.
  int skip = emit(op == Tok::KwAnd ? Op::JF : Op::JT, result, 0);
  Operand right = isTerm ? factor() : term();
  if (!isBoolKind(right.type->kind))
    errorAt(at, "Incompatible types: 'Boolean' and '" + right.type->name + "'");
  int rightReg = toRegister(right);
  emit(Op::MOV, result, rightReg);
  drop(right);
  patch(skip, here());
  return registerOperand(booleanType_, result, true, false);
}

Operand Compiler::simpleExpression() {
  Operand left;
  // A leading sign applies to the whole first term, so -a * b negates a * b. Unary plus only
  // checks that the term is numeric.
  if (token_.kind == Tok::Minus || token_.kind == Tok::Plus) {
    bool neg = token_.kind == Tok::Minus;
    Token at = token_;
    next();
    left = term();
    if (neg)
      left = negate(std::move(left), at);
    else if (!isInteger(left.type) && !isFloat(left.type))
      errorAt(at, "Operator not applicable to this operand type");
  } else {
    left = term();
  }
  for (;;) {
    Tok op = token_.kind;
    if (op != Tok::Plus && op != Tok::Minus && op != Tok::KwOr && op != Tok::KwXor) return left;
    Token at = token_;
    next();
    // `or` with a Boolean left side short-circuits; with an integer left side it is the bitwise
    // operator handled by binary.
    if (op == Tok::KwOr && isBoolKind(left.type->kind)) {
      left = logical(op, std::move(left), at, false);
      continue;
    }
    Operand right = term();
    left = binary(op, std::move(left), std::move(right), at);
  }
}

Operand Compiler::negate(Operand operand, const Token& at) {
  if (isFloat(operand.type)) {
    if (operand.isConst()) {
      // A float constant is negated in place; a runtime float uses FNEG into a double temp.
      operand.constant.real = -operand.constant.real;
      return operand;
    }
    return unaryInstruction(Op::FNEG, std::move(operand), doubleType_);
  }
  if (!isInteger(operand.type)) errorAt(at, "Operator not applicable to this operand type");
  if (operand.isConst()) {
    // Negation goes through unsigned so that negating INT64_MIN wraps instead of overflowing.
    std::int64_t negated =
        static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(operand.constant.integer));
    // The folded result stays Integer only if it fits and the source was not Int64. For example,
    // negating the Integer constant -2147483648 gives 2147483648, which becomes Int64.
    return integerConstant(negated,
                           (negated >= INT32_MIN && negated <= INT32_MAX && !isInt64(operand.type))
                               ? integerType_
                               : int64Type_);
  }
  // Cardinal is negated in 64 bits so that the result can be negative.
  Type* type =
      (isInt64(operand.type) || operand.type->kind == Kind::Cardinal) ? int64Type_ : integerType_;
  int source = toRegister(operand);
  int result = plainTemp();
  emit(type == int64Type_ ? Op::NEG64 : Op::NEG, result, source);
  drop(operand);
  return registerOperand(type, result, true, false);
}

Operand Compiler::term() {
  Operand left = factor();
  for (;;) {
    Tok op = token_.kind;
    if (op != Tok::Star && op != Tok::Slash && op != Tok::KwDiv && op != Tok::KwMod &&
        op != Tok::KwAnd && op != Tok::KwShl && op != Tok::KwShr)
      return left;
    Token at = token_;
    next();
    // `and` with a Boolean left side short-circuits; on integers it is bitwise and goes to binary.
    if (op == Tok::KwAnd && isBoolKind(left.type->kind)) {
      left = logical(op, std::move(left), at, true);
      continue;
    }
    Operand right = factor();
    left = binary(op, std::move(left), std::move(right), at);
  }
}

Operand Compiler::factor() {
  NestingGuard guard(*this);
  Token at = token_;
  switch (token_.kind) {
    case Tok::IntLit: {
      auto v = token_.ival;
      next();
      return integerConstant(v);
    }
    case Tok::FloatLit: {
      ConstantValue constant;
      constant.real = token_.fval;
      next();
      return constantOperand(doubleType_, constant);
    }
    case Tok::StrLit: {
      ConstantValue constant;
      constant.text = token_.text;
      next();
      // A one-character literal becomes a Char constant that holds its byte as integer and keeps
      // its text; other lengths, including '', are strings.
      if (constant.text.size() == 1) {
        constant.integer = static_cast<unsigned char>(constant.text[0]);
        return constantOperand(charType_, constant);
      }
      return constantOperand(stringType_, constant);
    }
    case Tok::KwNil: {
      next();
      ConstantValue constant;
      constant.isNil = true;
      return constantOperand(nilType_, constant);
    }
    case Tok::LParen: {
      next();
      Operand operand = expression();
      expect(Tok::RParen);
      return operand;
    }
    case Tok::KwNot: {
      next();
      Operand operand = factor();
      if (isBoolKind(operand.type->kind)) {
        if (operand.isConst()) return integerConstant(operand.constant.integer == 0, booleanType_);
        return unaryInstruction(Op::BNOT, std::move(operand), booleanType_);
      }
      if (!isInteger(operand.type)) errorAt(at, "Operator not applicable to this operand type");
      // Bitwise not keeps Int64 and Cardinal and gives Integer for every other integer kind; a
      // constant result is wrapped to that type.
      Type* type = operand.type->kind == Kind::Int64
                       ? int64Type_
                       : (operand.type->kind == Kind::Cardinal ? cardinalType_ : integerType_);
      if (operand.isConst()) return integerConstant(wrapTo(type, ~operand.constant.integer), type);
      int source = toRegister(operand);
      int result = plainTemp();
      emit(Op::NOT, result, source);
      if (type == cardinalType_) emit(Op::CVT, result, result, 0, 5);
      drop(operand);
      return registerOperand(type, result, true, false);
    }
    case Tok::LBracket: {
      next();
      Type* base;
      ConstantValue constant = setConstructor(base);
      // Each set literal gets a new set type. Its element type is the first element's type, or
      // byte for `[]`.
      Type* st = newType(Kind::Set, "set");
      st->elem = base ? base : byteType_;
      return constantOperand(st, constant);
    }
    // A sign inside a factor covers cases such as a * -b, where simpleExpression's leading sign
    // cannot reach.
    case Tok::Minus:
    case Tok::Plus: {
      bool neg = token_.kind == Tok::Minus;
      next();
      Operand operand = factor();
      return neg ? negate(std::move(operand), at) : operand;
    }
    case Tok::At:
      error("The '@' operator is not supported");
    case Tok::Ident: {
      // designator(false) returns Mode::None for a procedure call, which is rejected because it
      // has no value.
      Location location = designator(false);
      if (location.mode == Location::Mode::None)
        errorAt(at, "Expression expected but procedure call found");
      return load(location);
    }
    default:
      error("Expression expected but " + foundText() + " found");
  }
}

// Parses an identifier with selectors. As a statement (`asStatement`), calls of
// procedures yield Mode::None.
Location Compiler::designator(bool asStatement) {
  // Errors report the identifier as written, while lookup uses its lowercased form.
  Token at = token_;
  std::string name = token_.text;
  Symbol* symbol = lookup(token_.lower);
  if (!symbol) error("Unknown identifier '" + name + "'");
  next();
  Location location;
  switch (symbol->category) {
    case Symbol::Category::Constant: {
      // Reading a constant marks its symbol as used and yields a value location with no code
      // emitted.
      symbol->used = true;
      location.mode = Location::Mode::Value;
      location.type = symbol->type;
      location.value = constantOperand(symbol->type, symbol->constant);
      break;
    }
    case Symbol::Category::Variable:
      location = variableLocation(*symbol);
      break;
    case Symbol::Category::Routine: {
      Proc* proc = program_->procs[symbol->routine].get();
      // inside a function, its name on the left of := is the result
      if (token_.kind == Tok::Assign && proc->result) {
        // A function name followed by := names the result slot, but only when that function is on
        // the stack of routines being compiled, and only if it is the innermost one. Without :=
        // the name is an ordinary call, including a recursive one.
        for (auto* state : routines_) {
          if (state->proc == proc) {
            state->resultAssigned = true;
            if (state != routine_) error("Cannot assign to the result of an outer function");
            location.mode = Location::Mode::FunctionResult;
            location.type = proc->result;
            location.reg = proc->resultSlot;
            return location;
          }
        }
        // := after the name of a function that is not being compiled is rejected.
        error("Left side cannot be assigned to");
      }
      location = callRoutine(symbol->routine, at);
      break;
    }
    case Symbol::Category::Builtin:
      location = builtinCall(*symbol->builtin, at);
      break;
    case Symbol::Category::Type: {
      // TypeName(expr) is a typecast, and its value can take selectors like any other.
      if (token_.kind == Tok::LParen) {
        next();
        Operand object = expression();
        expect(Tok::RParen);
        location.mode = Location::Mode::Value;
        location.value = typecast(std::move(object), symbol->type, at);
        location.type = location.value.type;
        break;
      }
      // ClassName.Member must name a constructor. NEWOBJ allocates the object, which is passed as
      // the first argument of CALLM.
      if (symbol->type->kind == Kind::Class && token_.kind == Tok::Dot) {
        next();
        Token memberAt = token_;
        std::string memberName = ident();
        const ClassMember* constructor = symbol->type->cls->find(lowerAscii(memberName));
        if (!constructor || constructor->form != ClassMember::Form::Constructor)
          errorAt(memberAt, "Unknown identifier '" + memberName + "'");
        int obj = tempRegister(symbol->type);
        emit(Op::NEWOBJ, obj, classIndex(symbol->type->cls));
        std::vector<int> args{obj};
        memberArguments(*constructor, args);
        int list = static_cast<int>(routine_->proc->argLists.size());
        routine_->proc->argLists.push_back(args);
        // The constructor's CALLM result goes to a throwaway temp; the expression's value is the
        // object register itself.
        emit(Op::CALLM, plainTemp(), static_cast<int>(constructor->id), list, 0);
        location.mode = Location::Mode::Value;
        location.type = symbol->type;
        location.value = registerOperand(symbol->type, obj, true, true);
        break;
      }
      errorAt(at, "Expression expected but type '" + name + "' found");
    }
  }
  // Every category that has not returned, including typecasts and constructed objects, continues
  // with selectors, for example TFoo.Create.Name.
  return selectors(std::move(location), asStatement);
}

Location Compiler::selectors(Location location, bool asStatement) {
  for (;;) {
    if (token_.kind == Tok::LBracket) {
      if (!location.type) error("Array type required");
      next();
      // Each comma in a[i, j] indexes the element produced by the previous index, so it means the
      // same as a[i][j].
      for (;;) {
        Token indexAt = token_;
        // The current location is moved into a shared pointer that becomes the base of the Element
        // location, and readOnly is inherited from it.
        if (location.type->kind == Kind::StaticArray || location.type->kind == Kind::DynArray) {
          auto aggregate = std::make_shared<Location>(std::move(location));
          Operand index = expression();
          const Type* arrayType = aggregate->type;
          // Dynamic arrays are indexed by Integer; static arrays by their declared index type,
          // which must be of the same ordinal family as the index.
          Type* indexType = arrayType->kind == Kind::StaticArray ? arrayType->index : integerType_;
          if (!isOrdinal(index.type) || !sameOrdinalFamily(indexType, index.type))
            errorAt(indexAt,
                    "Incompatible types: '" + indexType->name + "' and '" + index.type->name + "'");
          // Only a constant index is checked against a static array's bounds here.
          if (index.isConst() && arrayType->kind == Kind::StaticArray &&
              (index.constant.integer < arrayType->lo || index.constant.integer > arrayType->hi))
            errorAt(indexAt, "Constant expression violates subrange bounds");
          int indexReg = toRegister(index);
          Location element;
          element.mode = Location::Mode::Element;
          element.type = arrayType->elem;
          element.index = indexReg;
          element.readOnly = aggregate->readOnly;
          element.base = std::move(aggregate);
          location = std::move(element);
        } else if (isText(location.type)) {
          Operand index = expression();
          if (!isInteger(index.type))
            errorAt(indexAt, "Incompatible types: 'Integer' and '" + index.type->name + "'");
          int indexReg = toRegister(index);
          Location element;
          element.mode = Location::Mode::StringChar;
          element.type = charType_;
          element.base = std::make_shared<Location>(location);
          element.index = indexReg;
          element.readOnly = location.readOnly;
          location = element;
        } else if (location.type->kind == Kind::Class) {
          error("Class does not have a default property");
        } else {
          error("Array type required");
        }
        if (!accept(Tok::Comma)) break;
      }
      expect(Tok::RBracket);
      continue;
    }
    if (token_.kind == Tok::Dot) {
      if (!location.type) error("Record or object type required");
      next();
      Token fieldAt = token_;
      std::string fieldName = ident();
      std::string lower = lowerAscii(fieldName);
      if (location.type->kind == Kind::Record) {
        int fieldIndex = -1;
        // Fields are matched case-insensitively by a linear search that does not stop early, so
        // with duplicate names the last match wins.
        for (std::size_t i = 0; i < location.type->fields.size(); ++i)
          if (lowerAscii(location.type->fields[i].name) == lower) fieldIndex = static_cast<int>(i);
        if (fieldIndex < 0) errorAt(fieldAt, "Unknown identifier '" + fieldName + "'");
        Location field;
        field.mode = Location::Mode::Field;
        field.type = location.type->fields[fieldIndex].type;
        field.index = fieldIndex;
        field.readOnly = location.readOnly;
        field.base = std::make_shared<Location>(std::move(location));
        location = std::move(field);
        continue;
      }
      if (location.type->kind == Kind::Class) {
        const ClassMember* member = location.type->cls->find(lower);
        if (!member) errorAt(fieldAt, "Unknown identifier '" + fieldName + "'");
        // For a class member the object is loaded into a register first, because the member is
        // reached through that object.
        Operand object = load(location);
        int obj = toRegister(object);
        // A property becomes a Property location whose argument list starts with the object
        // register. It is read-only when the member is not writable.
        if (member->form == ClassMember::Form::Property) {
          Location property;
          property.mode = Location::Mode::Property;
          property.member = member;
          property.type = member->result;
          property.readOnly = !member->writable;
          property.propertyArguments = {obj};
          // An indexed property takes exactly one bracketed index, converted to Integer and
          // appended after the object register.
          if (member->indexed) {
            expect(Tok::LBracket);
            Operand index = convert(expression(), integerType_);
            property.propertyArguments.push_back(toRegister(index));
            expect(Tok::RBracket);
          }
          location = property;
          continue;
        }
        std::vector<int> args{obj};
        memberArguments(*member, args);
        int list = static_cast<int>(routine_->proc->argLists.size());
        routine_->proc->argLists.push_back(args);
        Type* result = member->result;
        // A method is called at once. A method with no result can only end a statement, and the
        // empty location it returns stops any further selectors.
        int destination = result ? tempRegister(result) : plainTemp();
        emit(Op::CALLM, destination, static_cast<int>(member->id), list, 0);
        if (!result) {
          if (!asStatement) error("Expression expected but procedure call found");
          Location none;
          return none;
        }
        Location value;
        value.mode = Location::Mode::Value;
        value.type = result;
        value.value = registerOperand(result, destination, true, isManaged(result));
        location = value;
        continue;
      }
      errorAt(fieldAt, "Record, object or class type required");
    }
    // A caret after a designator is rejected; any other token ends the selector chain.
    if (token_.kind == Tok::Caret) error("Pointers are not supported");
    return location;
  }
}

// Reads the actual parameters of a class member into args after the object register. Omitting the
// parentheses counts as zero arguments, which still has to match the member's parameter count.
void Compiler::memberArguments(const ClassMember& member, std::vector<int>& args) {
  std::size_t count = 0;
  if (accept(Tok::LParen)) {
    if (token_.kind != Tok::RParen) {
      do {
        if (count >= member.params.size()) error("Too many actual parameters");
        // For a varargsFmt member, the second actual is a bracketed array parsed by
        // formatArguments. It counts as one formal parameter but adds many entries to args.
        if (member.varargsFmt && count == 1) {
          formatArguments(args);
        } else {
          Token argAt = token_;
          Operand argument = convertAt(expression(), member.params[count], argAt);
          args.push_back(toRegister(argument));  // members borrow their arguments
        }
        ++count;
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
  }
  if (count < member.params.size()) error("Not enough actual parameters");
}

// [a, b, c] for Format: count, then (reg, tag) pairs.
void Compiler::formatArguments(std::vector<int>& args) {
  // The elements are parsed into pairs first, so their count can be placed before them in args.
  expect(Tok::LBracket);
  std::vector<int> pairs;
  if (token_.kind != Tok::RBracket) {
    do {
      Operand value = expression();
      FormatTag tag;
      Kind kind = value.type->kind;
      // Int64 is tested before the general integer check, so it gets its own tag; enums are
      // formatted as Int.
      if (kind == Kind::Int64)
        tag = FormatTag::Int64;
      else if (isIntegerKind(kind) || kind == Kind::Enum)
        tag = FormatTag::Int;
      else if (kind == Kind::Double)
        tag = FormatTag::Float;
      else if (kind == Kind::Char)
        tag = FormatTag::Char;
      else if (isBoolKind(kind))
        tag = FormatTag::Bool;
      else if (isText(value.type))
        tag = FormatTag::String;
      else if (kind == Kind::Class || kind == Kind::Nil)
        tag = FormatTag::Object;
      else
        error("Type not allowed in an array of const");
      // nil is converted to pointer type before toRegister, so it is passed as a value in a
      // register.
      if (kind == Kind::Nil) value = convert(std::move(value), pointerType_);
      pairs.push_back(toRegister(value));
      pairs.push_back(static_cast<int>(tag));
    } while (accept(Tok::Comma));
  }
  expect(Tok::RBracket);
  // For example, [1, 'x'] appends 2, then the register of 1 with the Int tag, then the register of
  // 'x' with the Char tag.
  args.push_back(static_cast<int>(pairs.size() / 2));
  args.insert(args.end(), pairs.begin(), pairs.end());
}

// Arguments of a call to a script, native or external routine.
Location Compiler::callRoutine(int procIndex, const Token& at) {
  // Parses the actual parameters of routine procIndex, emits CALL, CALLN or CALLX according to the
  // routine's kind, and returns its result as a value location, or Mode::None for a procedure.
  Proc* proc = program_->procs[procIndex].get();
  std::vector<int> args;
  std::vector<Operand> keep;
  // var arguments by their place in `args`: their addresses are taken once
  // every argument has been read, since a later one may resize the array
  // an earlier one lies in
  std::vector<std::pair<std::size_t, Location>> variables;
  std::size_t count = 0;
  if (accept(Tok::LParen)) {
    if (token_.kind != Tok::RParen) {
      do {
        if (count >= proc->params.size()) error("Too many actual parameters");
        const ParamInfo& param = proc->params[count];
        // A var actual must be a designator for a storable place. Values, properties, string
        // characters and procedure calls are rejected, as are loop variables and read-only places.
        if (param.byRef) {
          Token variableAt = token_;
          if (token_.kind != Tok::Ident) error("Variable required");
          Location location = designator(false);
          if (location.mode == Location::Mode::Value || location.mode == Location::Mode::Property ||
              location.mode == Location::Mode::StringChar || location.mode == Location::Mode::None)
            errorAt(variableAt, "Variable required");
          // Types must be the same object, or share both kind and name; compatible but distinct
          // types are refused.
          if (location.type != param.type &&
              !(location.type->kind == param.type->kind && location.type->name == param.type->name))
            errorAt(variableAt, "Types of actual and formal var parameters must be identical");
          if (!location.loopControl.empty())
            errorAt(variableAt, "Assignment to FOR-Loop variable '" + location.loopControl + "'");
          if (location.readOnly)
            errorAt(variableAt, "Constant object cannot be passed as var parameter");
          // A placeholder -1 keeps the argument's position; the address replaces it after all
          // arguments are parsed.
          variables.emplace_back(args.size(), std::move(location));
          args.push_back(-1);
        } else {
          Token argAt = token_;
          Operand argument = convertAt(expression(), param.type, argAt);
          // Script routines receive an owned register for managed value parameters; other value
          // arguments are passed in the register they already have.
          bool needOwned = proc->kind == ProcKind::Script && isManaged(param.type);
          args.push_back(needOwned ? ownedRegister(argument) : toRegister(argument));
          // Value operands are kept until after the call is emitted so their registers are not
          // released before the call reads them.
          keep.push_back(argument);
        }
        ++count;
      } while (accept(Tok::Comma));
    }
    expect(Tok::RParen);
  }
  if (count < proc->params.size()) errorAt(at, "Not enough actual parameters");
  std::vector<int> holders;
  for (auto& [position, location] : variables) {
    if (location.mode == Location::Mode::Element || location.mode == Location::Mode::Field) {
      // The callee may resize or replace the aggregate the place lies in
      // (through a global or another var parameter); a reference held
      // for the call keeps the address valid whatever it does.
      Type* aggregateType = location.base ? location.base->type : nullptr;
      // The place is settled first so that location.reg holds the aggregate reference that MOVM
      // copies into the holder.
      settle(location);
      int holder = aggregateType ? tempRegister(aggregateType) : newRegister(true);
      emit(Op::MOVM, holder, location.reg);
      location.reg = holder;
      holders.push_back(holder);
    }
    // addressOf runs only after the holder replaces location.reg, so the address is taken through
    // the held reference.
    args[position] = addressOf(location);
  }
  int list = static_cast<int>(routine_->proc->argLists.size());
  routine_->proc->argLists.push_back(args);
  int destination = proc->result ? tempRegister(proc->result) : plainTemp();
  Op op = proc->kind == ProcKind::Script   ? Op::CALL
          : proc->kind == ProcKind::Native ? Op::CALLN
                                           : Op::CALLX;
  int hops = 0;
  // hops is passed only for script routines at level 2 or deeper. A caller at level 3 calling a
  // level-2 routine gets 3 - 2 + 1 = 2.
  if (proc->kind == ProcKind::Script && proc->level >= 2) hops = routine_->level - proc->level + 1;
  emit(op, destination, procIndex, list, hops);
  for (auto& argument : keep) drop(argument);
  // Holders are released only after the call, so the aggregates stay referenced for its whole
  // duration.
  for (int holder : holders) freeRegister(holder, true);
  Location location;
  // A procedure returns the default location, which callers treat as Mode::None.
  if (!proc->result) return location;
  location.mode = Location::Mode::Value;
  location.type = proc->result;
  location.value = registerOperand(proc->result, destination, true, isManaged(proc->result));
  return location;
}

}  // namespace quilbo::pascal::compiling
