// Type rules: ranges, which values may be assigned where, conversions and
// casts (constants are folded, values in registers get conversion code).
#include "compiler.h"

namespace quilbo::pascal::compiling {

// The count is a double so that large nested sizes cannot overflow. For example, array[1..100000]
// of array[1..100000] gives 1e10. Records sum their fields, so an empty record counts 0, and any
// other type counts 1.
double cellsOf(const Type* t) {
  if (t->kind == Kind::StaticArray)
    return static_cast<double>(t->hi - t->lo + 1) * cellsOf(t->elem);
  if (t->kind == Kind::Record) {
    double n = 0;
    for (auto& f : t->fields) n += cellsOf(f.type);
    return n;
  }
  return 1;
}

// A default Type is appended to the program's list, its kind and name are set, and a pointer to
// the stored element is returned.
Type* Compiler::newType(Kind k, std::string name) {
  program_->types.push_back(Type{});
  Type* t = &program_->types.back();
  t->kind = k;
  t->name = std::move(name);
  return t;
}

// Bounds are inclusive. Enums use their own lo and hi, and non-ordinal types get {0, 0}.
std::pair<std::int64_t, std::int64_t> Compiler::rangeOf(const Type* t) {
  switch (t->kind) {
    case Kind::Integer:
      return {INT32_MIN, INT32_MAX};
    case Kind::Cardinal:
      return {0, UINT32_MAX};
    case Kind::Int64:
      return {INT64_MIN, INT64_MAX};
    case Kind::Byte:
      return {0, 255};
    case Kind::Word:
      return {0, 65535};
    case Kind::ShortInt:
      return {-128, 127};
    case Kind::SmallInt:
      return {-32768, 32767};
    case Kind::Boolean:
      return {0, 1};
    case Kind::LongBool:
      return {INT32_MIN, INT32_MAX};
    case Kind::Char:
      return {0, 255};
    case Kind::Enum:
      return {t->lo, t->hi};
    default:
      return {0, 0};
  }
}

bool Compiler::sameOrdinalFamily(const Type* a, const Type* b) {
  if (isIntegerKind(a->kind) && isIntegerKind(b->kind)) return true;
  if (isBoolKind(a->kind) && isBoolKind(b->kind)) return true;
  if (a->kind == Kind::Char && b->kind == Kind::Char) return true;
  // Enums are compatible when they are the same type or have identical name lists.
  if (a->kind == Kind::Enum && b->kind == Kind::Enum) return a == b || a->enumNames == b->enumNames;
  return false;
}

// The rules are tried in order. Classes need inheritance from the target. Records match on name
// and field count only. Arrays match on bounds and element name and kind. Any set accepts any set.
bool Compiler::assignable(const Type* to, const Operand& o) {
  const Type* from = o.type;
  if (to == from) return true;
  if (sameOrdinalFamily(to, from)) return true;
  if (isFloat(to) && (isInteger(from) || isFloat(from))) return true;
  if (to->kind == Kind::String && (isText(from) || from->kind == Kind::Char)) return true;
  if (to->kind == Kind::PChar &&
      (isText(from) || from->kind == Kind::Char || from->kind == Kind::Nil))
    return true;
  if (from->kind == Kind::Nil &&
      (to->kind == Kind::Class || to->kind == Kind::DynArray || to->kind == Kind::Pointer))
    return true;
  if (to->kind == Kind::Class && from->kind == Kind::Class) return from->cls->inheritsFrom(to->cls);
  if (to->kind == Kind::Record && from->kind == Kind::Record)
    return to->fields.size() == from->fields.size() && to->name == from->name;
  if ((to->kind == Kind::StaticArray || to->kind == Kind::DynArray) && to->kind == from->kind)
    return to->lo == from->lo && to->hi == from->hi && to->elem->name == from->elem->name &&
           to->elem->kind == from->elem->kind;
  if (to->kind == Kind::Set && from->kind == Kind::Set) return true;
  if (to->kind == Kind::Pointer && (from->kind == Kind::Pointer || from->kind == Kind::Class))
    return true;
  return false;
}

// The code is CVT's operand that selects the target width. Byte and Char share one code, and
// Integer and LongBool share another. -1 means no narrowing exists, as for Int64 and enums.
int Compiler::narrowingCode(Kind k) {
  switch (k) {
    case Kind::ShortInt:
      return 0;
    case Kind::Byte:
    case Kind::Char:
      return 1;
    case Kind::SmallInt:
      return 2;
    case Kind::Word:
      return 3;
    case Kind::Integer:
    case Kind::LongBool:
      return 4;
    case Kind::Cardinal:
      return 5;
    case Kind::Boolean:
      return 6;
    default:
      return -1;
  }
}

// Converts an operand to type `to` (checked), folding constants.
Operand Compiler::convert(Operand operand, Type* target) {
  if (!assignable(target, operand)) incompatible(target, operand.type);
  Type* from = operand.type;
  if (from == target) return operand;
  // Single targets go through Double and then round to float. For example, the constant 0.1
  // becomes 0.100000001490116.
  if (target->single && !from->single) {
    // a Single keeps only single precision, as in Delphi
    Operand real = convert(std::move(operand), doubleType_);
    if (real.isConst()) {
      real.constant.real = static_cast<double>(static_cast<float>(real.constant.real));
      real.type = target;
      return real;
    }
    return unaryInstruction(Op::F2S, std::move(real), target);
  }
  if (operand.isConst()) {
    ConstantValue constant = operand.constant;
    if (isFloat(target) && !isFloat(from)) constant.real = static_cast<double>(constant.integer);
    if ((target->kind == Kind::String || target->kind == Kind::PChar) && from->kind == Kind::Char)
      constant.text = std::string(1, static_cast<char>(constant.integer));
    if (isOrdinal(target) && isOrdinal(from)) {
      auto [lo, hi] = rangeOf(target);
      // A LongBool constant is normalised to 0 or 1 before the range check, so -1 becomes 1 and
      // passes. An Integer 300 going to Byte fails the check.
      if (target->kind == Kind::Boolean && from->kind == Kind::LongBool)
        constant.integer = constant.integer != 0;
      if (constant.integer < lo || constant.integer > hi)
        error("Constant expression violates subrange bounds");
    }
    return constantOperand(target, constant);
  }
  if (isFloat(target) && !isFloat(from)) {
    return unaryInstruction(Op::I2F, std::move(operand), target);
  }
  // Char to PChar goes through String: C2S here, then S2P below.
  if ((target->kind == Kind::String || target->kind == Kind::PChar) && from->kind == Kind::Char) {
    int reg = toRegister(operand);
    int result = tempRegister(stringType_);
    emit(Op::C2S, result, reg);
    drop(operand);
    operand = registerOperand(stringType_, result, true, true);
    from = stringType_;
    if (target->kind == Kind::String) return operand;
  }
  if (target->kind == Kind::PChar && from->kind == Kind::String) {
    return unaryInstruction(Op::S2P, std::move(operand), target);
  }
  if (target->kind == Kind::String && from->kind == Kind::PChar) {
    operand.type = target;  // same representation; nil reads as ''
    return operand;
  }
  if (isOrdinal(target) && isOrdinal(from)) {
    auto [tlo, thi] = rangeOf(target);
    auto [flo, fhi] = rangeOf(from);
    // Code is emitted only when the source range does not fit in the target. For example, Byte to
    // Integer is a plain retype, while Integer to Byte needs CVT with code 1. Any non-Boolean
    // value going to Boolean also needs CVT.
    bool needs =
        (flo < tlo || fhi > thi) || (target->kind == Kind::Boolean && from->kind != Kind::Boolean);
    if (needs && narrowingCode(target->kind) >= 0) {
      return unaryInstruction(Op::CVT, std::move(operand), target, narrowingCode(target->kind));
    }
    operand.type = target;
    return operand;
  }
  operand.type = target;
  return operand;
}

Operand Compiler::typecast(Operand operand, Type* target, const Token& at) {
  Type* from = operand.type;
  if (isOrdinal(target) && (isOrdinal(from))) {
    if (operand.isConst()) {
      std::int64_t value = operand.constant.integer;
      auto [lo, hi] = rangeOf(target);
      // A constant cast wraps instead of failing. For example, Byte(300) gives 44 and
      // ShortInt(200) gives -56. Int64 targets and enums are left unwrapped.
      if (target->kind != Kind::Int64 && (value < lo || value > hi)) {
        // wrap like a hard cast
        switch (target->kind) {
          case Kind::Byte:
          case Kind::Char:
            value = static_cast<std::uint8_t>(value);
            break;
          case Kind::ShortInt:
            value = static_cast<std::int8_t>(value);
            break;
          case Kind::Word:
            value = static_cast<std::uint16_t>(value);
            break;
          case Kind::SmallInt:
            value = static_cast<std::int16_t>(value);
            break;
          case Kind::Integer:
          case Kind::LongBool:
            value = static_cast<std::int32_t>(value);
            break;
          case Kind::Cardinal:
            value = static_cast<std::uint32_t>(value);
            break;
          case Kind::Boolean:
            value = value != 0;
            break;
          default:
            break;
        }
      }
      ConstantValue constant;
      constant.integer = value;
      return constantOperand(target, constant);
    }
    int code = narrowingCode(target->kind);
    int reg = toRegister(operand);
    // Unlike convert, a cast of a register value emits CVT whenever a code exists, even when the
    // value is widened.
    if (code >= 0 && target->kind != Kind::Enum) {
      int result = plainTemp();
      emit(Op::CVT, result, reg, 0, code);
      drop(operand);
      return registerOperand(target, result, true, false);
    }
    operand.type = target;
    return operand;
  }
  // Text and float casts delegate to convert, which still checks assignability.
  if (target->kind == Kind::PChar &&
      (isText(from) || from->kind == Kind::Char || from->kind == Kind::Nil))
    return convert(std::move(operand), target);
  if (target->kind == Kind::String && (isText(from) || from->kind == Kind::Char))
    return convert(std::move(operand), target);
  if (isFloat(target) && (isFloat(from) || isInteger(from)))
    return convert(std::move(operand), target);
  // Casts between classes only change the static type; no run-time check is emitted.
  if (target->kind == Kind::Class && from->kind == Kind::Class) {
    operand.type = target;
    return operand;
  }
  if (target == from) return operand;
  errorAt(at, "Invalid typecast");
}

Type* Compiler::arithmeticType(Type* left, Type* right) {
  // Int64 on either side wins. Cardinal combined with Byte, Word, Char or Cardinal stays Cardinal.
  // Cardinal combined with a signed kind becomes Int64, which holds both ranges; for example,
  // Cardinal + Integer gives Int64. Everything else, including Byte + Byte, gives Integer.
  if (isInt64(left) || isInt64(right)) return int64Type_;
  bool ua = left->kind == Kind::Cardinal, ub = right->kind == Kind::Cardinal;
  if (ua || ub) {
    auto uns = [](Type* type) {
      return type->kind == Kind::Cardinal || type->kind == Kind::Byte || type->kind == Kind::Word ||
             type->kind == Kind::Char;
    };
    if (uns(left) && uns(right)) return cardinalType_;
    return int64Type_;
  }
  return integerType_;
}

}  // namespace quilbo::pascal::compiling
