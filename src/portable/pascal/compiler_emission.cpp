// Code emission: instructions, registers, constant pools, and loading and
// storing the places a value can live in (registers, elements, fields,
// properties, variables of enclosing routines).
#include "compiler.h"

namespace quilbo::pascal::compiling {

// Records where the previous token sits and returns the index of the latest entry in
// program_->positions. A new entry is appended only when the file, line or column differs from the
// last one recorded, so consecutive calls at the same spot share one index.
int Compiler::positionIndex() {
  Position p = positionOf(previous_);
  if (p.file != lastPosition_.file || p.line != lastPosition_.line || p.col != lastPosition_.col) {
    program_->positions.push_back(p);
    lastPosition_ = p;
  }
  return static_cast<int>(program_->positions.size() - 1);
}

// Fills in the jump target of an already emitted instruction. JMP and JMPB keep their target in a,
// JT and JF in b, and every other op in c.
void Compiler::patch(int at, int target) {
  auto& in = routine_->proc->code[at];
  switch (in.op) {
    case Op::JMP:
    case Op::JMPB:
      in.a = target;
      break;
    case Op::JT:
    case Op::JF:
      in.b = target;
      break;
    default:
      in.c = target;
      break;
  }
}

// Register numbers are indices into slotIsManaged, so each call grows the frame by one slot. With
// three slots allocated, this returns 3. Managed slots are also listed in proc->managedSlots.
int Compiler::newRegister(bool isManaged) {
  int r = static_cast<int>(routine_->slotIsManaged.size());
  routine_->slotIsManaged.push_back(isManaged);
  if (isManaged) routine_->proc->managedSlots.push_back(r);
  return r;
}

// Reuses the most recently freed slot from the pool matching the type's kind. A slot that once
// held a managed value is therefore never handed out for a plain one, and the reverse. A new slot
// is allocated only when that pool is empty.
int Compiler::tempRegister(Type* type) {
  bool counted = isManaged(type);
  auto& pool = counted ? routine_->freeManagedSlots : routine_->freePlainSlots;
  if (!pool.empty()) {
    int reg = pool.back();
    pool.pop_back();
    return reg;
  }
  return newRegister(counted);
}

Operand Compiler::registerOperand(Type* t, int reg, bool temp, bool owned) {
  Operand o;
  o.mode = Operand::Mode::Register;
  o.type = t;
  o.reg = reg;
  o.temp = temp;
  o.owned = owned;
  return o;
}

Operand Compiler::constantOperand(Type* t, ConstantValue constant) {
  Operand o;
  o.mode = Operand::Mode::Constant;
  o.type = t;
  o.constant = std::move(constant);
  return o;
}

Operand Compiler::integerConstant(std::int64_t v, Type* t) {
  ConstantValue constant;
  constant.integer = v;
  // Without an explicit type, the value's range picks it: 5 becomes integerType_, while 3000000000
  // exceeds INT32_MAX and becomes int64Type_.
  if (!t) t = (v >= INT32_MIN && v <= INT32_MAX) ? integerType_ : int64Type_;
  return constantOperand(t, constant);
}

int Compiler::stringConstant(const std::string& s) {
  // Interns by linear search, so the same text always maps to the same index. The search cost
  // grows with the pool size.
  auto& v = program_->k.strings;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == s) return static_cast<int>(i);
  v.push_back(s);
  return static_cast<int>(v.size() - 1);
}

int Compiler::classIndex(const ClassDesc* c) {
  // Interned by pointer identity, the same way as strings.
  auto& v = program_->k.classes;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == c) return static_cast<int>(i);
  v.push_back(c);
  return static_cast<int>(v.size() - 1);
}

int Compiler::typeIndex(Type* t) {
  // Interned by pointer identity: two distinct Type objects get separate entries even if they
  // describe the same type.
  auto& v = program_->k.types;
  for (std::size_t i = 0; i < v.size(); ++i)
    if (v[i] == t) return static_cast<int>(i);
  v.push_back(t);
  return static_cast<int>(v.size() - 1);
}

// Puts an operand's value in a register (constants are loaded).
// The empty string is nil: no constant to count.
void Compiler::loadString(int reg, const std::string& text) {
  if (text.empty())
    emit(Op::CLR, reg);
  else
    emit(Op::LDS, reg, stringConstant(text));
}

int Compiler::toRegister(Operand& operand) {
  // A register operand is returned unchanged. A constant is materialised into a fresh temporary
  // chosen by its type, and the operand is rewritten in place, so the caller must later drop it.
  if (operand.mode == Operand::Mode::Register) return operand.reg;
  Type* type = operand.type;
  // A Nil constant is given pointerType_'s register kind. The rewritten operand still keeps the
  // original Nil type.
  if (type->kind == Kind::Nil) type = pointerType_;
  int reg = tempRegister(type);
  if (isFloat(type)) {
    // Float constants are appended to the pool without deduplication.
    program_->k.floats.push_back(operand.constant.real);
    emit(Op::LDF, reg, static_cast<int>(program_->k.floats.size() - 1));
  } else if (type->kind == Kind::String) {
    loadString(reg, operand.constant.text);
  } else if (type->kind == Kind::PChar) {
    if (operand.constant.isNil) {
      emit(Op::CLR, reg);
    } else {
      // A PChar literal is built from a temporary string register converted by S2P. That string
      // temporary is freed straight after the conversion.
      int textReg = tempRegister(stringType_);
      loadString(textReg, operand.constant.text);
      emit(Op::S2P, reg, textReg);
      freeRegister(textReg, true);
    }
  } else if (isManaged(type)) {
    // Any other managed constant is loaded as a cleared register.
    emit(Op::CLR, reg);  // nil class / dynamic array
  } else if (type->kind == Kind::Set) {
    // A set constant is loaded as the integer bitmask produced by setMask.
    loadInteger(reg, setMask(operand.constant));
  } else {
    loadInteger(reg, operand.constant.integer);
  }
  bool counted = isManaged(type);
  operand = registerOperand(operand.type, reg, true, counted);
  return reg;
}

void Compiler::loadInteger(int r, std::int64_t v) {
  // Values within 32 bits travel as an immediate. Larger ones, such as 1<<40, go into the ints
  // pool, again without deduplication.
  if (v >= INT32_MIN && v <= INT32_MAX) {
    emit(Op::LDI, r, static_cast<int>(v));
  } else {
    program_->k.ints.push_back(v);
    emit(Op::LDK64, r, static_cast<int>(program_->k.ints.size() - 1));
  }
}

// One instruction from the operand's register into a new temporary of
// `type` (a counted reference when the type is managed); `extra` is the
// instruction's small operand.
Operand Compiler::unaryInstruction(Op op, Operand operand, Type* type, int extra) {
  // The source is materialised first so constants work too. It is dropped only after the
  // instruction is emitted, so its register cannot be reused before it is read.
  int source = toRegister(operand);
  int result = tempRegister(type);
  emit(op, result, source, 0, extra);
  drop(operand);
  return registerOperand(type, result, true, isManaged(type));
}

// A register holding an owned reference (managed types) that may be moved.
int Compiler::ownedRegister(Operand& operand) {
  // Non-managed values and temporaries that already own their reference are returned as they are.
  // Anything else is copied into an owned temporary, DCOPY for aggregates and MOVM otherwise, and
  // the operand is replaced by that copy.
  int reg = toRegister(operand);
  if (!isManaged(operand.type)) return reg;
  if (operand.temp && operand.owned) return reg;
  int copy = tempRegister(operand.type);
  emit(isAggregateKind(operand.type->kind) ? Op::DCOPY : Op::MOVM, copy, reg);
  drop(operand);
  operand = registerOperand(operand.type, copy, true, true);
  return copy;
}

Operand Compiler::load(Location& location) {
  switch (location.mode) {
    case Location::Mode::Value:
      // A Value location returns its stored operand. A Register location borrows the variable's
      // own slot (temp and owned both false), so dropping it never frees the variable.
      return location.value;
    case Location::Mode::Register:
      return registerOperand(location.type, location.reg, false, false);
    case Location::Mode::Reference:
    case Location::Mode::Element:
    case Location::Mode::Field: {
      // Managed aggregates are excluded here: they are read with the plain LDIND/LDEL/LDFLD ops
      // into a plain temporary. Only other managed types use the counted variants and a managed
      // temporary.
      bool counted = isManaged(location.type) && !isAggregateKind(location.type->kind);
      int result = counted ? tempRegister(location.type) : plainTemp();
      Op op;
      if (location.mode == Location::Mode::Reference) {
        op = counted ? Op::LDINDM : Op::LDIND;
        emit(op, result, location.reg);
      } else if (location.mode == Location::Mode::Element) {
        op = counted ? Op::LDELM : Op::LDEL;
        emit(op, result, aggregateOf(location), location.index);
      } else {
        op = counted ? Op::LDFLDM : Op::LDFLD;
        emit(op, result, aggregateOf(location), location.index);
      }
      return registerOperand(location.type, result, true, counted);
    }
    case Location::Mode::StringChar: {
      // The whole base string is loaded, then SIDX extracts one character into a plain temporary.
      // The string operand is dropped afterwards.
      Operand text = load(*location.base);
      int textReg = toRegister(text);
      int result = plainTemp();
      emit(Op::SIDX, result, textReg, location.index);
      drop(text);
      return registerOperand(charType_, result, true, false);
    }
    case Location::Mode::Property: {
      // A property read is a method call whose argument registers are stored in proc->argLists and
      // referenced by index. The final 0 distinguishes it from the write in store, which passes 1.
      int result = tempRegister(location.type);
      int list = static_cast<int>(routine_->proc->argLists.size());
      routine_->proc->argLists.push_back(location.propertyArguments);
      emit(Op::CALLM, result, static_cast<int>(location.member->id), list, 0);
      return registerOperand(location.type, result, true, isManaged(location.type));
    }
    case Location::Mode::FunctionResult:
      return registerOperand(location.type, location.reg, false, false);
    default:
      error("Expression expected");
  }
}

int Compiler::aggregateOf(Location& location) {
  // Returns the register holding the aggregate that directly contains the selected element or
  // field. For field c of a.b[2], the chain is [2] then b and the root is a. b is loaded from a's
  // register into t1, then [2] is loaded from t1 into t2, t1 is freed, and t2 is returned.
  if (!location.base) return location.reg;
  // The chain of selectors walked from its root without recursion: its
  // length is the script's to choose.
  std::vector<const Location*> chain;
  const Location* step = location.base.get();
  while ((step->mode == Location::Mode::Element || step->mode == Location::Mode::Field) &&
         step->base) {
    chain.push_back(step);
    step = step->base.get();
  }
  Location root = *step;
  int aggregate = aggregateRegister(root);
  // Only a root in Reference, Element or Field mode is treated as freeable after the first step. A
  // Register root is the variable's own slot and must survive.
  bool temporary = root.mode == Location::Mode::Reference || root.mode == Location::Mode::Element ||
                   root.mode == Location::Mode::Field;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    Location inner = **it;
    inner.base.reset();
    inner.reg = aggregate;
    Operand value = load(inner);
    int next = toRegister(value);
    // The slot goes back to the pool matching how it was allocated, read from slotIsManaged.
    if (temporary) freeRegister(aggregate, routine_->slotIsManaged[aggregate] != 0);
    aggregate = next;
    temporary = true;
  }
  return aggregate;
}

// Register holding a pointer to the location's slot.
int Compiler::addressOf(Location& location) {
  // A Register location's slot address is taken with ADDR. A Reference already holds an address.
  // Elements and fields resolve their container first, then take the address with ADDREL or
  // ADDRFLD. Every other mode is rejected.
  switch (location.mode) {
    case Location::Mode::Register: {
      int address = plainTemp();
      emit(Op::ADDR, address, location.reg);
      return address;
    }
    case Location::Mode::Reference:
      return location.reg;
    case Location::Mode::Element: {
      int aggregate = aggregateOf(location);
      int address = plainTemp();
      emit(Op::ADDREL, address, aggregate, location.index);
      return address;
    }
    case Location::Mode::Field: {
      int aggregate = aggregateOf(location);
      int address = plainTemp();
      emit(Op::ADDRFLD, address, aggregate, location.index);
      return address;
    }
    default:
      error("Variable required");
  }
}

void Compiler::store(Location& target, Operand value, const Token& at) {
  // Checks run in this order: loop control variable, read-only flag, modes that cannot be stored
  // to, then type compatibility. Only after all of them pass is the value converted to the target
  // type.
  if (!target.loopControl.empty())
    errorAt(at, "Assignment to FOR-Loop variable '" + target.loopControl + "'");
  if (target.readOnly) errorAt(at, "Left side cannot be assigned to");
  if (target.mode == Location::Mode::Value || target.mode == Location::Mode::None)
    errorAt(at, "Left side cannot be assigned to");
  if (!assignable(target.type, value))
    errorAt(at, "Incompatible types: '" + target.type->name + "' and '" + value.type->name + "'");
  value = convert(std::move(value), target.type);
  bool counted = isManaged(target.type);
  bool aggregate = isAggregateKind(target.type->kind);
  if (target.mode == Location::Mode::StringChar) {
    // SSETCH needs the base string's address so that the character is replaced in the variable
    // itself, not in a loaded copy.
    int address = addressOf(*target.base);
    int reg = toRegister(value);
    emit(Op::SSETCH, address, target.index, reg);
    drop(value);
    return;
  }
  if (target.mode == Location::Mode::Property) {
    // The setter receives the property's arguments with the value register appended last. Its
    // result register is a throwaway plain temporary, and the final 1 marks the call as a write.
    int reg = toRegister(value);
    auto args = target.propertyArguments;
    args.push_back(reg);
    int list = static_cast<int>(routine_->proc->argLists.size());
    routine_->proc->argLists.push_back(args);
    emit(Op::CALLM, plainTemp(), static_cast<int>(target.member->id), list, 1);
    drop(value);
    return;
  }
  if (target.mode == Location::Mode::Register || target.mode == Location::Mode::FunctionResult) {
    if (!counted) {
      // write straight into the variable when the value was just computed
      if (value.mode == Operand::Mode::Register && value.temp && !routine_->proc->code.empty() &&
          routine_->proc->code.back().a == value.reg && routine_->lastLabel < pos() &&
          writesA(routine_->proc->code.back().op)) {
        routine_->proc->code.back().a = target.reg;
        drop(value);
        return;
      }
      if (value.isConst()) {
        // Constants are loaded straight into the variable's register. No drop is needed because
        // they occupy no register.
        Operand constant = value;
        if (isFloat(target.type)) {
          program_->k.floats.push_back(constant.constant.real);
          emit(Op::LDF, target.reg, static_cast<int>(program_->k.floats.size() - 1));
        } else if (target.type->kind == Kind::Set) {
          loadInteger(target.reg, setMask(constant.constant));
        } else {
          loadInteger(target.reg, constant.constant.integer);
        }
        return;
      }
      emit(Op::MOV, target.reg, value.reg);
      drop(value);
      return;
    }
    if (aggregate) {
      // An owned temporary aggregate is moved into the variable. Anything else is deep copied, so
      // the two variables never share the same aggregate.
      int reg = toRegister(value);
      if (value.temp && value.owned)
        emit(Op::MOVE, target.reg, reg);
      else
        emit(Op::DCOPY, target.reg, reg);
      drop(value);
      return;
    }
    if (value.isConst() && target.type->kind == Kind::String) {
      loadString(target.reg, value.constant.text);
      return;
    }
    int reg = toRegister(value);
    if (value.temp && value.owned) {
      // retarget the producing instruction when it wrote this temp last
      auto& last = routine_->proc->code.back();
      // The same redirection as above, but limited to ops that yield a fresh counted reference.
      // Otherwise an owned temporary is handed over with MOVE, and a borrowed value goes through
      // MOVM, as in ownedRegister.
      if (last.a == reg && routine_->lastLabel < pos() && producesOwned(last.op)) {
        last.a = target.reg;
      } else {
        emit(Op::MOVE, target.reg, reg);
      }
    } else {
      emit(Op::MOVM, target.reg, reg);
    }
    drop(value);
    return;
  }
  // Memory targets receive an owned reference for managed types, obtained through ownedRegister,
  // and a plain register otherwise.
  int reg = counted ? ownedRegister(value) : toRegister(value);
  switch (target.mode) {
    case Location::Mode::Reference:
      emit(counted ? Op::STINDM : Op::STIND, target.reg, reg);
      break;
    case Location::Mode::Element:
      emit(counted ? Op::STELM : Op::STEL, aggregateOf(target), target.index, reg);
      break;
    case Location::Mode::Field:
      emit(counted ? Op::STFLDM : Op::STFLD, aggregateOf(target), target.index, reg);
      break;
    default:
      break;
  }
  drop(value);
}

bool Compiler::writesA(Op op) {
  // Lists the ops whose a operand is a destination register, which is what the first redirection
  // in store relies on. Counted ops such as LDELM are not listed here; they are covered by
  // producesOwned.
  switch (op) {
    case Op::MOV:
    case Op::LDI:
    case Op::LDK64:
    case Op::LDF:
    case Op::CVT:
    case Op::I2F:
    case Op::F2S:
    case Op::ADD:
    case Op::SUB:
    case Op::MUL:
    case Op::DIV:
    case Op::MOD:
    case Op::NEG:
    case Op::ADD64:
    case Op::SUB64:
    case Op::MUL64:
    case Op::DIV64:
    case Op::MOD64:
    case Op::NEG64:
    case Op::ADDK:
    case Op::ADDK64:
    case Op::AND:
    case Op::OR:
    case Op::XOR:
    case Op::NOT:
    case Op::BNOT:
    case Op::SHL:
    case Op::SHR:
    case Op::SHL64:
    case Op::SHR64:
    case Op::FADD:
    case Op::FSUB:
    case Op::FMUL:
    case Op::FDIV:
    case Op::FNEG:
    case Op::EQ:
    case Op::NE:
    case Op::LT:
    case Op::LE:
    case Op::GT:
    case Op::GE:
    case Op::EQK:
    case Op::NEK:
    case Op::LTK:
    case Op::LEK:
    case Op::GTK:
    case Op::GEK:
    case Op::FEQ:
    case Op::FNE:
    case Op::FLT:
    case Op::FLE:
    case Op::FGT:
    case Op::FGE:
    case Op::SEQ:
    case Op::SNE:
    case Op::SLT:
    case Op::SLE:
    case Op::SGT:
    case Op::SGE:
    case Op::SLEN:
    case Op::SIDX:
    case Op::LDEL:
    case Op::LDFLD:
    case Op::ALEN:
    case Op::LDIND:
    case Op::INSET:
    case Op::INMASK:
    case Op::ISCLASS:
      return true;
    default:
      return false;
  }
}

// Ops whose destination receives a fresh counted reference (and release
// the old one), so they may write a managed variable directly.
bool Compiler::producesOwned(Op op) {
  switch (op) {
    case Op::SCAT:
    case Op::C2S:
    case Op::LDS:
    case Op::CALLB:
    case Op::CALL:
    case Op::CALLN:
    case Op::LDELM:
    case Op::LDFLDM:
    case Op::LDINDM:
      return true;
    default:
      return false;
  }
}

Location Compiler::variableLocation(Symbol& symbol) {
  symbol.used = true;
  // Whenever a location is formed for a symbol named Result, every routine state whose level and
  // result slot match is marked as having its result assigned.
  if (symbol.name == "Result")
    for (auto* state : routines_)
      if (state->level == symbol.level && state->proc->result &&
          state->proc->resultSlot == symbol.slot)
        state->resultAssigned = true;
  Location location;
  location.type = symbol.type;
  location.readOnly = symbol.readOnly;
  if (symbol.loopControl) location.loopControl = symbol.name;
  int level = routine_->level;
  // A symbol at the current level is addressed through its slot directly. A by-reference slot
  // holds a pointer, so it becomes a Reference location.
  if (symbol.level == level) {
    if (symbol.byRef) {
      location.mode = Location::Mode::Reference;
      location.reg = symbol.slot;
    } else {
      location.mode = Location::Mode::Register;
      location.reg = symbol.slot;
    }
    return location;
  }
  if (symbol.level == 0) {
    // the main program's variables, seen from a routine
    int address = plainTemp();
    emit(Op::ADDRG, address, symbol.slot);
    location.mode = Location::Mode::Reference;
    location.reg = address;
    return location;
  }
  int address = plainTemp();
  // An enclosing routine's variable is reached with ADDRUP using the level distance. For example,
  // code at level 3 reading a level 1 symbol emits ADDRUP with a distance of 2. If that slot
  // itself holds a reference, LDIND follows it so the location addresses the referenced variable.
  emit(Op::ADDRUP, address, level - symbol.level, symbol.slot);
  if (symbol.byRef) {
    int target = plainTemp();
    emit(Op::LDIND, target, address);
    address = target;
  }
  location.mode = Location::Mode::Reference;
  location.reg = address;
  return location;
}

}  // namespace quilbo::pascal::compiling
