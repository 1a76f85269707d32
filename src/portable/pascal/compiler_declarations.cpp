// Declarations: symbols and scopes, type definitions, constants, variables,
// routines (script, host and external), and the system unit every script
// starts with.
#include "compiler.h"

namespace quilbo::pascal::compiling {

// Searches from the innermost scope outward, so an inner declaration hides an outer one with the
// same name. Keys are lowercase, which makes lookup case-insensitive.
Symbol* Compiler::lookup(const std::string& lower) {
  for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
    auto f = it->symbols.find(lower);
    if (f != it->symbols.end()) return &f->second;
  }
  return nullptr;
}

// The redeclaration check covers only the innermost scope, so shadowing a name from an outer scope
// is allowed. The symbol keeps the spelling it was written with, and its position is recorded for
// later messages and hints.
Symbol& Compiler::declare(const std::string& name, Symbol s, const Token& at) {
  auto lower = lowerAscii(name);
  auto& scope = scopes_.back();
  if (scope.symbols.count(lower)) errorAt(at, "Identifier redeclared: '" + name + "'");
  s.name = name;
  s.pos = positionOf(at);
  return scope.symbols[lower] = std::move(s);
}

// Unlike declare, this and the two helpers below overwrite without a redeclaration check and
// record no position. systemUnit relies on that to enter aliases such as LongInt, which share one
// Type object.
void Compiler::declareBuiltin(const BuiltinRow& row) {
  Symbol s;
  s.category = Symbol::Category::Builtin;
  s.builtin = &row;
  s.name = row.name;
  scopes_.back().symbols[lowerAscii(row.name)] = s;
}

void Compiler::declareType(const std::string& name, Type* t) {
  Symbol s;
  s.category = Symbol::Category::Type;
  s.type = t;
  s.name = name;
  scopes_.back().symbols[lowerAscii(name)] = s;
}

void Compiler::declareConst(const std::string& name, Type* t, ConstantValue constant) {
  Symbol s;
  s.category = Symbol::Category::Constant;
  s.type = t;
  s.constant = std::move(constant);
  s.name = name;
  scopes_.back().symbols[lowerAscii(name)] = s;
}

// Parses a type and returns its Type. `name`, when given, names the new array, record, enum or
// set. A leading `packed` is accepted and ignored. NestingGuard limits how deep nested type
// definitions may recurse.
Type* Compiler::typeSpec(const std::string& name) {
  NestingGuard guard(*this);
  accept(Tok::KwPacked);
  Token at = token_;
  if (token_.kind == Tok::Ident) {
    Symbol* symbol = lookup(token_.lower);
    if (symbol && symbol->category == Symbol::Category::Type) {
      next();
      // A string length such as `string[20]` must be a constant, but the plain string type is
      // returned.
      if (symbol->type->kind == Kind::String && accept(Tok::LBracket)) {
        Operand length = expression();
        if (!length.isConst()) error("Constant expression expected");
        expect(Tok::RBracket);
      }
      return symbol->type;
    }
    // A known identifier that is not a type, such as a constant, falls through to the subrange
    // case at the end.
    if (!symbol) error("Unknown identifier '" + token_.text + "'");
    // subrange starting with a constant identifier
  }
  if (accept(Tok::KwArray)) {
    if (accept(Tok::KwOf)) {
      // `array of const` is read only by Format's ConstArray argument in the builtins, never as a
      // declared type.
      if (token_.kind == Tok::KwConst) error("'array of const' is only available for Format");
      Type* element = typeSpec();
      Type* type = newType(Kind::DynArray, name.empty() ? "array of " + element->name : name);
      type->elem = element;
      return type;
    }
    expect(Tok::LBracket);
    std::vector<std::pair<std::int64_t, std::pair<std::int64_t, Type*>>> dims;
    do {
      Type* indexType = nullptr;
      std::int64_t lo, hi;
      Symbol* symbol = token_.kind == Tok::Ident ? lookup(token_.lower) : nullptr;
      if (symbol && symbol->category == Symbol::Category::Type) {
        next();
        // Index types whose range is too wide for a static array are rejected. `array[Byte]` is
        // accepted, while `array[Integer]` or `array[Cardinal]` is not.
        if (!isOrdinal(symbol->type) || symbol->type->kind == Kind::Integer ||
            symbol->type->kind == Kind::Cardinal || symbol->type->kind == Kind::Int64 ||
            symbol->type->kind == Kind::LongBool)
          errorAt(at, "Data type too large");
        indexType = symbol->type;
        std::tie(lo, hi) = rangeOf(indexType);
      } else {
        Operand first = expression();
        expect(Tok::DotDot);
        Operand last = expression();
        if (!first.isConst() || !last.isConst() || !isOrdinal(first.type))
          errorAt(at, "Constant expression expected");
        if (!sameOrdinalFamily(first.type, last.type)) incompatible(first.type, last.type);
        lo = first.constant.integer;
        hi = last.constant.integer;
        // Integer-family bounds give an Integer index type. Other bounds keep their own type, so
        // `array['a'..'z']` is indexed by Char.
        indexType = isInteger(first.type) ? integerType_ : first.type;
        if (hi < lo) errorAt(at, "Low bound exceeds high bound");
      }
      dims.push_back({lo, {hi, indexType}});
    } while (accept(Tok::Comma));
    expect(Tok::RBracket);
    expect(Tok::KwOf);
    Type* element = typeSpec();
    // Dimensions are built from the innermost outward. `array[1..2, 0..3] of T` becomes
    // array[1..2] of array[0..3] of T, with the size limit checked at each level.
    for (auto dimension = dims.rbegin(); dimension != dims.rend(); ++dimension) {
      Type* type = newType(Kind::StaticArray, "");
      type->lo = dimension->first;
      type->hi = dimension->second.first;
      type->index = dimension->second.second;
      type->elem = element;
      if (cellsOf(type) > kMaxAggregateCells) errorAt(at, "Data type too large");
      type->name = "array[" + std::to_string(type->lo) + ".." + std::to_string(type->hi) + "] of " +
                   element->name;
      element = type;
    }
    // Only the outermost dimension takes the declared name; the inner ones keep their generated
    // names.
    if (!name.empty()) element->name = name;
    return element;
  }
  if (accept(Tok::KwRecord)) {
    Type* type = newType(Kind::Record, name.empty() ? "record" : name);
    while (token_.kind != Tok::KwEnd) {
      std::vector<Token> names = identifierList();
      expect(Tok::Colon);
      Type* fieldType = typeSpec();
      for (auto& fieldName : names) {
        // Duplicate field names are compared case-insensitively against the fields added so far,
        // including those from the same identifier list.
        for (auto& field : type->fields)
          if (lowerAscii(field.name) == fieldName.lower)
            errorAt(fieldName, "Identifier redeclared: '" + fieldName.text + "'");
        type->fields.push_back(Field{fieldName.text, fieldType});
      }
      // A field list ends either at `end` or where a semicolon is missing; the trailing `;` before
      // `end` is optional.
      if (!accept(Tok::Semi)) break;
    }
    expect(Tok::KwEnd);
    if (cellsOf(type) > kMaxAggregateCells) errorAt(at, "Data type too large");
    return type;
  }
  if (accept(Tok::LParen)) {
    Type* type = newType(Kind::Enum, name.empty() ? "enum" : name);
    std::int64_t ordinal = 0;
    // Each enum name becomes a constant in the current scope, numbered from 0. `(Red, Green,
    // Blue)` gives 0, 1 and 2 with lo 0 and hi 2.
    do {
      Token nameAt = token_;
      std::string enumName = ident();
      type->enumNames.push_back(enumName);
      ConstantValue constant;
      constant.integer = ordinal++;
      Symbol symbol;
      symbol.category = Symbol::Category::Constant;
      symbol.type = type;
      symbol.constant = constant;
      declare(enumName, symbol, nameAt);
    } while (accept(Tok::Comma));
    expect(Tok::RParen);
    type->lo = 0;
    type->hi = ordinal - 1;
    return type;
  }
  if (accept(Tok::KwSet)) {
    expect(Tok::KwOf);
    Type* base = typeSpec();
    if (!isOrdinal(base)) errorAt(at, "Ordinal type required");
    auto [lo, hi] = rangeOf(base);
    // The bounds come from rangeOf of the base type. `set of Byte`, with range 0..255, is
    // rejected.
    if (lo < 0 || hi > 63) errorAt(at, "Set variables hold at most 64 elements (0..63)");
    Type* type = newType(Kind::Set, name.empty() ? "set of " + base->name : name);
    type->elem = base;
    return type;
  }
  if (token_.kind == Tok::Caret) error("Pointer types are not supported");
  if (token_.kind == Tok::KwClass) error("Class declarations are not supported");
  // subrange lo..hi
  Operand first = expression();
  if (!first.isConst() || !isOrdinal(first.type)) errorAt(at, "Type expected");
  expect(Tok::DotDot);
  Operand last = expression();
  if (!last.isConst()) errorAt(at, "Constant expression expected");
  if (isInteger(first.type)) return integerType_;
  return first.type;
}

// `Name: Type = value` becomes a read-only typed constant stored in a variable. `Name = value`
// must fold to a constant and becomes a Constant symbol that holds the value itself.
void Compiler::constSection() {
  next();
  while (token_.kind == Tok::Ident) {
    Token nameAt = token_;
    std::string name = ident();
    if (accept(Tok::Colon)) {
      Type* type = typeSpec();
      expect(Tok::Eq);
      typedConstant(name, type, nameAt, true);
    } else {
      expect(Tok::Eq);
      Token at = token_;
      Operand value = expression();
      if (!value.isConst()) errorAt(at, "Constant expression expected");
      Symbol symbol;
      symbol.category = Symbol::Category::Constant;
      // A Char-kind constant whose text is one character long is declared with the system Char
      // type.
      symbol.type = value.type->kind == Kind::Char && value.constant.text.size() == 1 ? charType_
                                                                                      : value.type;
      symbol.constant = value.constant;
      declare(name, symbol, nameAt);
    }
    expect(Tok::Semi);
  }
}

// Typed constants and initialised variables are variables with a value
// assigned at the start of their routine (globals: of the program).
void Compiler::typedConstant(const std::string& name, Type* t, const Token& nt, bool readOnly) {
  Symbol& s = declareVariable(name, t, nt);
  // `used` is set so that typed constants and initialised variables never trigger an
  // unused-variable hint.
  s.readOnly = readOnly;
  s.used = true;
  Location l = variableLocation(s);
  initValue(l, t);
}

// Emits the stores for an initialiser, recursing into aggregates. A static array needs exactly hi
// - lo + 1 elements separated by commas. A record takes `(Field: value; ...)` in any order, with
// names looked up case-insensitively. A scalar must be a constant expression.
void Compiler::initValue(Location& location, Type* type) {
  if (type->kind == Kind::StaticArray || type->kind == Kind::Record) {
    expect(Tok::LParen);
    int aggregate = aggregateRegister(location);
    if (type->kind == Kind::StaticArray) {
      for (std::int64_t i = type->lo; i <= type->hi; ++i) {
        Location element;
        element.mode = Location::Mode::Element;
        element.type = type->elem;
        element.reg = aggregate;
        Operand index = integerConstant(i);
        // Each element's index is a constant placed in a register, which the Element-mode location
        // addresses.
        element.index = toRegister(index);
        initValue(element, type->elem);
        if (i < type->hi) expect(Tok::Comma);
      }
    } else {
      // The record loop reads at most as many entries as there are fields. It stops early at a
      // token that is not an identifier or where a `;` is missing.
      for (std::size_t i = 0; i < type->fields.size() && token_.kind == Tok::Ident; ++i) {
        Token fieldAt = token_;
        std::string fieldName = ident();
        expect(Tok::Colon);
        int fieldIndex = -1;
        for (std::size_t j = 0; j < type->fields.size(); ++j)
          if (lowerAscii(type->fields[j].name) == lowerAscii(fieldName))
            fieldIndex = static_cast<int>(j);
        if (fieldIndex < 0) errorAt(fieldAt, "Unknown identifier '" + fieldName + "'");
        Location field;
        field.mode = Location::Mode::Field;
        field.type = type->fields[fieldIndex].type;
        field.reg = aggregate;
        field.index = fieldIndex;
        initValue(field, field.type);
        if (!accept(Tok::Semi)) break;
      }
    }
    expect(Tok::RParen);
    return;
  }
  Token at = token_;
  Operand value = expression();
  if (!value.isConst()) errorAt(at, "Constant expression expected");
  // A writable copy of the location lets store accept the initial value of a read-only typed
  // constant, while the symbol itself stays read-only.
  Location writable = location;
  writable.readOnly = false;
  store(writable, std::move(value), at);
}

// Each variable gets its own register, flagged managed when its type is. Aggregates are added to
// aggregateSlots. At level 0 the variable is also listed in program_->globals.
Symbol& Compiler::declareVariable(const std::string& name, Type* t, const Token& nt) {
  Symbol s;
  s.category = Symbol::Category::Variable;
  s.type = t;
  s.level = routine_->level;
  s.slot = newRegister(isManaged(t));
  s.isLocalVar = true;
  if (isAggregateKind(t->kind)) routine_->proc->aggregateSlots.push_back({s.slot, t});
  if (routine_->level == 0) program_->globals.push_back(GlobalVar{name, s.slot, t});
  return declare(name, s, nt);
}

void Compiler::typeSection() {
  next();
  while (token_.kind == Tok::Ident) {
    Token nt = token_;
    std::string name = ident();
    expect(Tok::Eq);
    // `type T = type X` is accepted; the extra `type` is skipped.
    accept(Tok::KwType);
    Type* t = typeSpec(name);
    Symbol s;
    s.category = Symbol::Category::Type;
    s.type = t;
    declare(name, s, nt);
    expect(Tok::Semi);
  }
}

void Compiler::varSection() {
  next();
  while (token_.kind == Tok::Ident) {
    std::vector<Token> names = identifierList();
    expect(Tok::Colon);
    Type* t = typeSpec();
    if (accept(Tok::Eq)) {
      // Only a single name may take an initialiser. `var a, b: Integer = 1` fails here.
      if (names.size() != 1) error("';' expected but '=' found");
      typedConstant(names[0].text, t, names[0], false);
    } else {
      for (auto& n : names) declareVariable(n.text, t, n);
    }
    expect(Tok::Semi);
  }
}

// `var` and `out` parameters are passed by reference, and `const` parameters are marked read-only.
// In a group such as `(a, b: Integer; var c: string)`, every name shares the group's type and
// mode, giving three parameters.
Compiler::RoutineHeader Compiler::routineHeader() {
  RoutineHeader header;
  header.isFunction = token_.kind == Tok::KwFunction;
  next();
  header.at = token_;
  header.name = ident();
  if (accept(Tok::LParen)) {
    if (token_.kind != Tok::RParen) {
      do {
        bool byRef = false, isConst = false;
        if (accept(Tok::KwVar) || accept(Tok::KwOut))
          byRef = true;
        else if (accept(Tok::KwConst))
          isConst = true;
        std::vector<Token> names = identifierList();
        expect(Tok::Colon);
        Type* type = typeSpec();
        for (auto& name : names) {
          header.params.push_back(ParamInfo{type, byRef});
          header.paramNames.push_back({name, isConst});
        }
      } while (accept(Tok::Semi));
    }
    expect(Tok::RParen);
  }
  if (header.isFunction) {
    expect(Tok::Colon);
    header.result = typeSpec();
  }
  expect(Tok::Semi);
  return header;
}

// Consumes `word;` when the current identifier matches the lowercase word, and returns whether it
// did.
bool Compiler::directive(const char* word) {
  if (token_.kind == Tok::Ident && token_.lower == word) {
    next();
    expect(Tok::Semi);
    return true;
  }
  return false;
}

// Returns the routine's index in program_->procs, which Routine symbols store. Its level is one
// deeper than the routine being compiled.
int Compiler::newRoutine(const RoutineHeader& h, ProcKind kind) {
  auto p = std::make_unique<Proc>();
  p->name = h.name;
  p->kind = kind;
  p->params = h.params;
  p->result = h.result;
  p->level = routine_->level + 1;
  program_->procs.push_back(std::move(p));
  return static_cast<int>(program_->procs.size() - 1);
}

// Declared by the host: header only, implemented natively.
void Compiler::nativeDeclaration(NativeFunction impl) {
  if (token_.kind != Tok::KwProcedure && token_.kind != Tok::KwFunction)
    error("'procedure' or 'function' expected but " + foundText() + " found");
  RoutineHeader header = routineHeader();
  // The empty loop consumes any sequence of these directives, in any order.
  while (directive("stdcall") || directive("overload") || directive("register") ||
         directive("cdecl")) {
  }
  int procIndex = newRoutine(header, ProcKind::Native);
  program_->procs[procIndex]->implementation = std::move(impl);
  // Native routines are always level 1 and already defined, so checkForwards never reports them.
  program_->procs[procIndex]->level = 1;
  program_->procs[procIndex]->defined = true;
  Symbol symbol;
  symbol.category = Symbol::Category::Routine;
  symbol.routine = procIndex;
  declare(header.name, symbol, header.at);
}

void Compiler::routineDeclaration() {
  askKeepGoing();
  // A routine declared inside a routine is compiled by recursion like a
  // nested expression, so it counts against the same limit.
  NestingGuard guard(*this);
  RoutineHeader header = routineHeader();
  Symbol* existing = nullptr;
  {
    auto found = scopes_.back().symbols.find(lowerAscii(header.name));
    if (found != scopes_.back().symbols.end()) existing = &found->second;
  }
  int procIndex;
  // A routine in the same scope that is still undefined and is a script routine is a forward
  // declaration, and this body completes it, reusing its index. Any other existing name is a
  // redeclaration.
  if (existing && existing->category == Symbol::Category::Routine &&
      !program_->procs[existing->routine]->defined &&
      program_->procs[existing->routine]->kind == ProcKind::Script) {
    procIndex = existing->routine;
    Proc* proc = program_->procs[procIndex].get();
    // A repeated header must match the forward one exactly: the same Type objects, the same
    // by-reference flags and the same result. An empty header takes the forward's parameters and
    // result.
    if (!header.params.empty() || header.result) {
      bool same = proc->params.size() == header.params.size() && proc->result == header.result;
      for (std::size_t i = 0; same && i < header.params.size(); ++i)
        same = proc->params[i].type == header.params[i].type &&
               proc->params[i].byRef == header.params[i].byRef;
      if (!same)
        errorAt(header.at,
                "Declaration of '" + header.name + "' differs from previous declaration");
    } else {
      header.params = proc->params;
      header.result = proc->result;
    }
  } else {
    if (existing) errorAt(header.at, "Identifier redeclared: '" + header.name + "'");
    procIndex = newRoutine(header, ProcKind::Script);
    Symbol symbol;
    symbol.category = Symbol::Category::Routine;
    symbol.routine = procIndex;
    declare(header.name, symbol, header.at);
  }
  // directives
  for (;;) {
    if (directive("stdcall") || directive("register") || directive("cdecl") ||
        directive("pascal") || directive("overload"))
      continue;
    if (token_.kind == Tok::Ident && token_.lower == "forward") {
      next();
      expect(Tok::Semi);
      // A second `forward` for a name that already exists is a redeclaration.
      if (existing) errorAt(header.at, "Identifier redeclared: '" + header.name + "'");
      return;
    }
    if (token_.kind == Tok::Ident && token_.lower == "external") {
      next();
      externalDirective(procIndex, header);
      return;
    }
    break;
  }
  Proc* proc = program_->procs[procIndex].get();
  proc->params = header.params;
  proc->defined = true;
  // The routine's state lives on this C++ stack frame. It is current only until block returns,
  // when routine_ is restored to the enclosing routine.
  RoutineState state;
  state.proc = proc;
  state.index = procIndex;
  state.level = routine_->level + 1;
  proc->level = state.level;
  RoutineState* outer = routine_;
  routines_.push_back(&state);
  routine_ = &state;
  scopes_.push_back(Scope{{}, state.level, header.name});
  // Parameters take registers before the result slot does. By-reference parameters are never
  // flagged managed.
  for (std::size_t i = 0; i < header.params.size(); ++i) {
    Symbol symbol;
    symbol.category = Symbol::Category::Variable;
    symbol.type = header.params[i].type;
    symbol.byRef = header.params[i].byRef;
    symbol.readOnly = header.paramNames[i].second;
    symbol.level = state.level;
    symbol.slot = newRegister(!symbol.byRef && isManaged(symbol.type));
    symbol.used = true;
    declare(header.paramNames[i].first.text, symbol, header.paramNames[i].first);
  }
  if (header.result) {
    proc->resultSlot = newRegister(isManaged(header.result));
    if (isAggregateKind(header.result->kind))
      proc->aggregateSlots.push_back({proc->resultSlot, header.result});
    Symbol symbol;
    symbol.category = Symbol::Category::Variable;
    symbol.type = header.result;
    symbol.level = state.level;
    symbol.slot = proc->resultSlot;
    symbol.used = true;
    symbol.name = "Result";
    // Result is entered directly under the lowercase key, without going through declare.
    scopes_.back().symbols["result"] = symbol;
  }
  // block also pops the scope pushed above, because this routine's level is above 0.
  block();
  expect(Tok::Semi);
  routine_ = outer;
  routines_.pop_back();
}

void Compiler::externalDirective(int procIndex, const RoutineHeader& header) {
  Proc* proc = program_->procs[procIndex].get();
  if (token_.kind != Tok::StrLit) error("String constant expected but " + foundText() + " found");
  std::string importName = token_.text;
  next();
  ExternalImport import;
  import.routine = header.name;
  auto at = importName.find('@');
  if (at != std::string::npos) {
    import.symbol = importName.substr(0, at);
    std::string rest = importName.substr(at + 1);
    auto sp = rest.find(' ');
    import.library = rest.substr(0, sp);
    if (sp != std::string::npos)
      import.stdcall = lowerAscii(rest.substr(sp + 1)).find("stdcall") != std::string::npos;
  } else {
    import.library = importName;
    import.symbol = header.name;
    if (token_.kind == Tok::Ident && token_.lower == "name") {
      next();
      if (token_.kind != Tok::StrLit)
        error("String constant expected but " + foundText() + " found");
      import.symbol = token_.text;
      next();
    }
  }
  expect(Tok::Semi);
  // Calling-convention directives after the `;` are consumed; only stdcall changes the import.
  while (token_.kind == Tok::Ident && (token_.lower == "stdcall" || token_.lower == "cdecl" ||
                                       token_.lower == "register" || token_.lower == "pascal")) {
    if (token_.lower == "stdcall") import.stdcall = true;
    next();
    expect(Tok::Semi);
  }
  for (auto& param : header.params) {
    Kind kind = param.type->kind;
    // By-reference parameters are rejected together with non-ordinal, non-pointer types.
    if (!(isOrdinalKind(kind) || kind == Kind::PChar || kind == Kind::Pointer ||
          kind == Kind::Class) ||
        param.byRef)
      errorAt(header.at,
              "External routines take integer, pointer, PChar and Boolean parameters only");
  }
  if (header.result && !isOrdinalKind(header.result->kind) && header.result->kind != Kind::Pointer)
    errorAt(header.at, "External functions return integer, pointer or Boolean values only");
  if (import.library.empty() || import.symbol.empty())
    errorAt(header.at, "Library and routine name expected");
  proc->kind = ProcKind::External;
  proc->import = import;
  proc->defined = true;
  proc->params = header.params;
  proc->result = header.result;
  proc->level = 1;
}

// Sections may come in any order and may repeat. The first token that starts no section ends the
// declaration part.
void Compiler::declarations() {
  for (;;) {
    switch (token_.kind) {
      case Tok::KwConst:
        constSection();
        break;
      case Tok::KwType:
        typeSection();
        break;
      case Tok::KwVar:
        varSection();
        break;
      case Tok::KwProcedure:
      case Tok::KwFunction:
        routineDeclaration();
        break;
      case Tok::KwLabel:
        error("Labels are not supported");
      default:
        return;
    }
  }
}

// Only the current scope is checked, and block calls this right after the declarations. A forward
// routine must therefore be completed in the same declaration part.
void Compiler::checkForwards() {
  for (auto& [k, s] : scopes_.back().symbols) {
    if (s.category == Symbol::Category::Routine && !program_->procs[s.routine]->defined)
      lexer_->error(s.pos.file, s.pos.line, s.pos.col,
                    "Unsatisfied forward or external declaration: '" + s.name + "'");
  }
}

void Compiler::unusedVariableHints() {
  std::vector<const Symbol*> unused;
  for (auto& [k, s] : scopes_.back().symbols)
    if (s.category == Symbol::Category::Variable && s.isLocalVar && !s.used) unused.push_back(&s);
  // Sorting by file, line and column reports the hints in source order, whatever order the symbol
  // map iterates in.
  std::sort(unused.begin(), unused.end(), [](const Symbol* a, const Symbol* b) {
    return std::tie(a->pos.file, a->pos.line, a->pos.col) <
           std::tie(b->pos.file, b->pos.line, b->pos.col);
  });
  for (auto* s : unused) {
    std::string where = scopes_.back().owner;
    note(MessageKind::Hint, s->pos,
         "Variable '" + s->name + "' is declared but never used" +
             (where.empty() ? "" : " in '" + where + "'"));
  }
}

// declarations, then begin ... end, then the routine's exit
void Compiler::block() {
  declarations();
  checkForwards();
  Token at = token_;
  expect(Tok::KwBegin);
  statementList({Tok::KwEnd});
  expect(Tok::KwEnd);
  // Exit jumps land here, on the RET emitted below.
  patchHere(routine_->exitJumps);
  if (routine_->proc->result && !routine_->resultAssigned)
    note(MessageKind::Warning, positionOf(at),
         "Return value of function '" + routine_->proc->name + "' might be undefined");
  // Unused-variable hints and popping the scope apply only to routines. The program's global scope
  // (level 0) stays in place.
  if (routine_->level > 0) unusedVariableHints();
  statementPosition_ = -1;
  emit(Op::RET);
  // The frame size is the number of registers allocated for the routine, one entry in
  // slotIsManaged per register.
  routine_->proc->frameSize = static_cast<int>(routine_->slotIsManaged.size());
  if (routine_->level > 0) scopes_.pop_back();
}

// Creates the class description and a Class type pointing to it, and declares that type under the
// class's name.
ClassDesc* Compiler::newClass(const std::string& name, const ClassDesc* parent) {
  program_->classes.push_back(ClassDesc{});
  ClassDesc* c = &program_->classes.back();
  c->name = name;
  c->parent = parent;
  Type* t = newType(Kind::Class, name);
  t->cls = c;
  declareType(name, t);
  return c;
}

void Compiler::member(ClassDesc* c, const std::string& name, ClassMember::Form form, MemberId id,
                      std::vector<Type*> params, Type* result, bool writable, bool indexed) {
  ClassMember m;
  m.name = name;
  m.form = form;
  m.id = id;
  m.params = std::move(params);
  m.result = result;
  m.writable = writable;
  m.indexed = indexed;
  c->members.push_back(std::move(m));
}

// Declares the types, constants, builtins and classes every script starts with. Aliases such as
// LongInt and Real share one Type object, so they match exactly where routineDeclaration compares
// parameter types. Single is a separate Double-kind type with its own flag, so it does not match
// Double there. Each class is declared before classType looks up its name.
void Compiler::systemUnit() {
  auto basic = [&](Kind k, const char* name) {
    Type* t = newType(k, name);
    declareType(name, t);
    return t;
  };
  integerType_ = basic(Kind::Integer, "Integer");
  declareType("LongInt", integerType_);
  cardinalType_ = basic(Kind::Cardinal, "Cardinal");
  declareType("LongWord", cardinalType_);
  declareType("DWORD", cardinalType_);
  int64Type_ = basic(Kind::Int64, "Int64");
  byteType_ = basic(Kind::Byte, "Byte");
  basic(Kind::Word, "Word");
  basic(Kind::ShortInt, "ShortInt");
  basic(Kind::SmallInt, "SmallInt");
  booleanType_ = basic(Kind::Boolean, "Boolean");
  // Boolean is given explicit bounds 0..1.
  booleanType_->lo = 0;
  booleanType_->hi = 1;
  longBoolType_ = basic(Kind::LongBool, "LongBool");
  declareType("BOOL", longBoolType_);
  charType_ = basic(Kind::Char, "Char");
  declareType("AnsiChar", charType_);
  doubleType_ = basic(Kind::Double, "Double");
  Type* tSingle = newType(Kind::Double, "Single");
  tSingle->single = true;
  declareType("Single", tSingle);
  declareType("Extended", doubleType_);
  declareType("Real", doubleType_);
  stringType_ = basic(Kind::String, "string");
  declareType("AnsiString", stringType_);
  pcharType_ = basic(Kind::PChar, "PChar");
  declareType("PAnsiChar", pcharType_);
  pointerType_ = basic(Kind::Pointer, "Pointer");
  nilType_ = newType(Kind::Nil, "nil");
  untypedType_ = newType(Kind::Void, "untyped");
  declareConst("True", booleanType_, integerValue(1));
  declareConst("False", booleanType_, integerValue(0));
  declareConst("MaxInt", integerType_, integerValue(INT32_MAX));
  declareConst("MaxLongInt", integerType_, integerValue(INT32_MAX));
  {
    ConstantValue pi;
    pi.real = 3.14159265358979323846;
    declareConst("Pi", doubleType_, pi);
  }

  for (const BuiltinRow& row : builtinRows()) declareBuiltin(row);

  // TRect and the standard classes
  Type* rect = newType(Kind::Record, "TRect");
  for (const char* f : {"Left", "Top", "Right", "Bottom"})
    rect->fields.push_back(Field{f, integerType_});
  declareType("TRect", rect);

  using F = ClassMember::Form;
  ClassDesc* obj = newClass("TObject", nullptr);
  member(obj, "Create", F::Constructor, MemberId::ObjCreate, {}, nullptr);
  member(obj, "Free", F::Method, MemberId::ObjFree, {}, nullptr);
  member(obj, "ClassName", F::Method, MemberId::ObjClassName, {}, stringType_);
  ClassDesc* pers = newClass("TPersistent", obj);
  member(pers, "Assign", F::Method, MemberId::PersAssign, {classType("TPersistent")}, nullptr);
  Type* stateE = newType(Kind::Enum, "TComponentStateE");
  for (const char* n :
       {"csLoading", "csReading", "csWriting", "csDestroying", "csDesigning", "csAncestor",
        "csUpdating", "csFixups", "csFreeNotification", "csInline", "csDesignInstance"}) {
    ConstantValue constant;
    constant.integer = static_cast<std::int64_t>(stateE->enumNames.size());
    stateE->enumNames.push_back(n);
    declareConst(n, stateE, constant);
  }
  // The state enum is numbered like the enums in typeSpec, from 0 in the order listed, so its 11
  // names give hi 10.
  stateE->hi = static_cast<std::int64_t>(stateE->enumNames.size()) - 1;
  declareType("TComponentStateE", stateE);
  Type* state = newType(Kind::Set, "TComponentState");
  state->elem = stateE;
  declareType("TComponentState", state);
  ClassDesc* comp = newClass("TComponent", pers);
  Type* tComp = classType("TComponent");
  member(comp, "Create", F::Constructor, MemberId::CompCreate, {tComp}, nullptr);
  member(comp, "FindComponent", F::Method, MemberId::CompFindComponent, {stringType_}, tComp);
  member(comp, "Owner", F::Property, MemberId::CompOwner, {}, tComp);
  member(comp, "DestroyComponents", F::Method, MemberId::CompDestroyComponents, {}, nullptr);
  member(comp, "Destroying", F::Method, MemberId::CompDestroying, {}, nullptr);
  member(comp, "FreeNotification", F::Method, MemberId::CompFreeNotification, {tComp}, nullptr);
  member(comp, "InsertComponent", F::Method, MemberId::CompInsertComponent, {tComp}, nullptr);
  member(comp, "RemoveComponent", F::Method, MemberId::CompRemoveComponent, {tComp}, nullptr);
  member(comp, "Components", F::Property, MemberId::CompComponents, {}, tComp, false, true);
  member(comp, "ComponentCount", F::Property, MemberId::CompComponentCount, {}, integerType_);
  member(comp, "ComponentIndex", F::Property, MemberId::CompComponentIndex, {}, integerType_, true);
  member(comp, "ComponentState", F::Property, MemberId::CompComponentState, {}, state);
  member(comp, "DesignInfo", F::Property, MemberId::CompDesignInfo, {}, integerType_, true);
  member(comp, "Name", F::Property, MemberId::CompName, {}, stringType_, true);
  member(comp, "Tag", F::Property, MemberId::CompTag, {}, integerType_, true);
  ClassDesc* exc = newClass("Exception", obj);
  member(exc, "Create", F::Constructor, MemberId::ExcCreate, {stringType_}, nullptr);
  member(exc, "CreateFmt", F::Constructor, MemberId::ExcCreateFmt, {stringType_, untypedType_},
         nullptr);
  // Marks CreateFmt's second parameter as the varargs list for formatting.
  exc->members.back().varargsFmt = true;
  member(exc, "Message", F::Property, MemberId::ExcMessage, {}, stringType_, true);
  // Each exception class derives from Exception and adds no members of its own.
  for (const char* n : {"EConvertError", "EDivByZero", "ERangeError", "EOutOfMemory",
                        "EAccessViolation", "EExternalError", "EStackOverflow", "EAbort"})
    newClass(n, exc);
}

// Asks the host's units callback to fill a UnitBuilder. Without a callback, or when the callback
// returns false, the unit "system" (in any case) is ignored and any other name is an error. Each
// entry is then compiled as declarations in the current scope.
void Compiler::loadUnit(const std::string& name, const Token& at) {
  askKeepGoing();
  UnitBuilder unit;
  if (!options_.units || !options_.units(name, unit)) {
    if (lowerAscii(name) == "system") return;
    errorAt(at, "Unknown unit '" + name + "'");
  }
  for (auto& entry : unit.entries()) {
    // host texts are compiled as if they were a little file of their own
    auto saved = std::move(lexer_);
    Token savedToken = token_, savedPrev = previous_;
    lexer_ = std::make_unique<Lexer>(entry.text, name, nullptr, program_->files, messages_);
    next();
    // A Function entry is a single native declaration bound to the entry's implementation. Other
    // entries may hold const, type and var sections and routine headers, and those headers get an
    // empty implementation.
    if (entry.kind == UnitBuilder::Entry::Kind::Function) {
      nativeDeclaration(entry.implementation);
      accept(Tok::Semi);
    } else {
      for (;;) {
        if (token_.kind == Tok::KwConst)
          constSection();
        else if (token_.kind == Tok::KwType)
          typeSection();
        else if (token_.kind == Tok::KwVar)
          varSection();
        else if (token_.kind == Tok::KwProcedure || token_.kind == Tok::KwFunction)
          nativeDeclaration({});
        else
          break;
      }
    }
    // The whole entry text must be consumed; anything left over is reported as an unexpected
    // token.
    if (token_.kind != Tok::End) error("Declaration expected but " + foundText() + " found");
    lexer_ = std::move(saved);
    token_ = savedToken;
    previous_ = savedPrev;
  }
}

}  // namespace quilbo::pascal::compiling
