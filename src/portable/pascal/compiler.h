// The compiler's own types, shared by its parts (compiler_*.cpp): the
// operands and places an expression yields, symbols and scopes, the state of
// the routine being compiled, and the Compiler itself.
#pragma once

#include "builtins.h"
#include "lexer.h"
#include "program.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quilbo::pascal::compiling {

inline constexpr int kMaxNesting = 150;
// Records and static arrays are allocated whole; bigger ones are refused.
inline constexpr double kMaxAggregateCells = 1 << 24;

// Value slots a record or static array takes when allocated whole.
double cellsOf(const Type* t);

// The value of a constant expression; which field holds it follows from its type.
struct ConstantValue {
  std::int64_t integer = 0;
  double real = 0;
  std::string text;
  std::vector<std::uint64_t> set;  // 4 words
  bool isNil = false;
};

inline ConstantValue integerValue(std::int64_t v) {
  ConstantValue c;
  c.integer = v;
  return c;
}

// What an expression yields: a constant, or a value in a register.
struct Operand {
  enum class Mode { None, Constant, Register } mode = Mode::None;
  Type* type = nullptr;
  int reg = -1;
  bool temp = false;   // the register belongs to this expression
  bool owned = false;  // temp holding a counted reference it may give away
  ConstantValue constant;
  bool isConst() const { return mode == Mode::Constant; }
};

struct BuiltinRow;

// A name in a scope.
struct Symbol {
  enum class Category { Constant, Type, Variable, Routine, Builtin } category = Category::Constant;
  std::string name;
  Type* type = nullptr;
  ConstantValue constant;
  int level = 0, slot = 0;
  bool byRef = false, readOnly = false, used = false, isLocalVar = false;
  bool loopControl = false;  // the control variable of a for loop being compiled
  int routine = -1;
  const BuiltinRow* builtin = nullptr;
  Position pos;
};

struct Scope {
  std::unordered_map<std::string, Symbol> symbols;  // by lower-case name
  int level = 0;
  std::string owner;  // routine name, for hints
};

// A place a designator names: it can be loaded, stored to or have its
// address taken, as its mode allows.
struct Location {
  enum class Mode {
    None,
    Register,
    Reference,
    Element,
    Field,
    StringChar,
    Property,
    Value,
    FunctionResult
  } mode = Mode::None;
  Type* type = nullptr;
  int reg = -1;    // Register: slot; Reference: pointer; Element, Field: aggregate
  int index = -1;  // Element: index register; Field: field number
  bool readOnly = false;
  std::string loopControl;  // name of the for-loop variable this is, if any
  // StringChar: the string's location (and `index` the character's register).
  // Element, Field: the aggregate's location, read only where the place is
  // used (`reg` is unset then), so that code run between parsing and use
  // (later arguments, the right side of :=) cannot leave a stale pointer.
  std::shared_ptr<Location> base;
  // Property
  const ClassMember* member = nullptr;
  std::vector<int> propertyArguments;
  Operand value;  // Value
};

// Jumps out of a try block being compiled, which run its finally part first.
struct TryBlock {
  bool isFinally = false;
  int pending = -1;
  std::vector<int> finallyJumps;  // jumps to the finally block
  std::vector<int> pendingSets;   // their LDI of the continuation
};

struct LoopJumps {
  std::vector<int> breaks, continues;
  std::size_t tryDepth = 0;
};

// The routine being compiled: its code, its registers and open blocks.
struct RoutineState {
  Proc* proc = nullptr;
  int index = 0;
  int level = 0;
  std::vector<char> slotIsManaged;
  std::vector<int> freePlainSlots, freeManagedSlots;
  std::vector<LoopJumps> loops;
  std::vector<TryBlock> tries;
  std::vector<int> exitJumps;
  std::vector<int> handlerExceptions;     // exception slots of enclosing except handlers
  std::vector<std::size_t> finallyLoops;  // loops.size() on entering each finally part
  int lastLabel = -1;
  bool resultAssigned = false;
};

class Compiler;

// How one argument of a built-in routine is read. Each is checked as soon as
// it is read, so a mistake is reported where it stands.
enum class BuiltinArgument : std::uint8_t {
  Any,         // any expression; the routine's emitter checks it
  AnyInteger,  // an integer of any width, kept as it is
  Text,        // converted to string
  Variable,    // a variable the routine changes
  StringVariable,
  OrdinalVariable,
  TypeOrValue,  // a type's name or an expression (High, Low)
  ConstArray,   // Format's [a, b, c]
  // converted to these types; a mismatch is reported at the argument's start
  Integer,
  Int64,
  Double,
  Char,
  Boolean,
  String,
  HexValue,  // as Int64, but a 32-bit value keeps its 32 bits
};

// How the argument list is written.
enum class BuiltinArguments : std::uint8_t {
  Parenthesised,  // always "(a, b)"; the list is syntax, like a statement's
  Counted,        // a library call: "()" may be left out, arguments are counted
  Own,            // the emitter reads what follows (Exit, Break, Continue)
};

enum class BuiltinResult : std::uint8_t { None, Integer, Cardinal, Int64, Double, Boolean, String };

inline constexpr std::size_t kMaxBuiltinArguments = 3;

// The arguments of one built-in call as read from its list.
struct BuiltinCall {
  BuiltinCall(const BuiltinRow& r, const Token& name) : row(r), at(name) {}
  const BuiltinRow& row;
  const Token& at;  // the routine's name
  std::size_t count = 0;
  std::array<Operand, kMaxBuiltinArguments> values;
  Location variable;            // the Variable argument
  Type* namedType = nullptr;    // TypeOrValue given a type's name
  std::vector<int> constArray;  // ConstArray: count, then (register, tag) pairs
};

using BuiltinEmitter = Location (Compiler::*)(BuiltinCall&);

// One built-in routine: its name, the runtime routine it calls (or the one
// it stands for when compiled inline), its arguments and what emits it.
struct BuiltinRow {
  const char* name;
  Builtin id;
  BuiltinArguments form;
  std::uint8_t minArguments, maxArguments;
  std::array<BuiltinArgument, kMaxBuiltinArguments> arguments;
  BuiltinResult result;  // of a runtime call
  std::int32_t omitted;  // the value of a last argument left out
  BuiltinEmitter emitter;
};

class Compiler {
 public:
  Compiler(const CompileOptions& opts, std::vector<Message>& msgs)
      : options_(opts), messages_(msgs), program_(std::make_shared<Program>()) {}

 private:
  const CompileOptions& options_;
  std::vector<Message>& messages_;
  std::shared_ptr<Program> program_;
  std::unique_ptr<Lexer> lexer_;
  Token token_, previous_;
  std::vector<Scope> scopes_;
  std::vector<RoutineState*> routines_;
  RoutineState* routine_ = nullptr;
  int nesting_ = 0;
  int statementPosition_ = -1;
  Position lastPosition_{-1, -1, -1};

  // builtin types
  Type *integerType_{}, *cardinalType_{}, *int64Type_{}, *byteType_{}, *booleanType_{},
      *longBoolType_{}, *charType_{}, *doubleType_{}, *stringType_{}, *pcharType_{}, *nilType_{},
      *pointerType_{}, *untypedType_{};

  // ---- Tokens and messages: compiler.cpp
  void next() {
    previous_ = token_;
    token_ = lexer_->next();
  }
  Position positionOf(const Token& t) const { return {t.file, t.line, t.col}; }
  [[noreturn]] void errorAt(const Token& t, const std::string& text) {
    lexer_->error(t.file, t.line, t.col, text);
  }
  [[noreturn]] void error(const std::string& text) { errorAt(token_, text); }
  void note(MessageKind kind, Position p, const std::string& text) {
    messages_.push_back(Message{kind, {program_->files[p.file], p.line, p.col}, text});
  }
  static std::string tokenName(Tok k);
  std::string foundText() const {
    if (token_.kind == Tok::Ident) return "'" + token_.text + "'";
    return tokenName(token_.kind);
  }
  void expect(Tok k) {
    if (token_.kind != k) error(tokenName(k) + " expected but " + foundText() + " found");
    next();
  }
  bool accept(Tok k) {
    if (token_.kind != k) return false;
    next();
    return true;
  }
  std::string ident();
  std::vector<Token> identifierList();

  // ---- Types and conversions: compiler_types.cpp
  Type* newType(Kind k, std::string name);
  static bool isInteger(const Type* t) { return isIntegerKind(t->kind); }
  static bool isOrdinal(const Type* t) { return isOrdinalKind(t->kind); }
  static bool isText(const Type* t) { return t->kind == Kind::String || t->kind == Kind::PChar; }
  static bool isFloat(const Type* t) { return t->kind == Kind::Double; }
  static bool isManaged(const Type* t) { return isManagedKind(t->kind); }
  static bool isInt64(const Type* t) { return t->kind == Kind::Int64; }
  static std::pair<std::int64_t, std::int64_t> rangeOf(const Type* t);

  // ---- Symbols and declarations: compiler_declarations.cpp
  Symbol* lookup(const std::string& lower);
  Symbol& declare(const std::string& name, Symbol s, const Token& at);
  void declareBuiltin(const BuiltinRow& row);
  void declareType(const std::string& name, Type* t);
  void declareConst(const std::string& name, Type* t, ConstantValue constant);

  // ---- Code emission, registers and places: compiler_emission.cpp
  int pos() const { return static_cast<int>(routine_->proc->code.size()); }
  int positionIndex();
  int emit(Op op, int a = 0, int b = 0, int c = 0, int x = 0) {
    routine_->proc->code.push_back(Instr{op, static_cast<std::uint8_t>(x), a, b, c});
    routine_->proc->debug.push_back(statementPosition_ >= 0 ? statementPosition_ : positionIndex());
    return pos() - 1;
  }
  int here() {
    routine_->lastLabel = pos();
    return pos();
  }
  void patch(int at, int target);
  void patchHere(const std::vector<int>& jumps) {
    int t = here();
    for (int j : jumps) patch(j, t);
  }
  int newRegister(bool isManaged);
  int tempRegister(Type* type);
  int plainTemp() { return tempRegister(integerType_); }
  void freeRegister(int r, bool isManaged) {
    auto& pool = isManaged ? routine_->freeManagedSlots : routine_->freePlainSlots;
    if (std::find(pool.begin(), pool.end(), r) == pool.end()) pool.push_back(r);
  }
  void drop(Operand& o) {
    if (o.mode == Operand::Mode::Register && o.temp)
      freeRegister(o.reg, routine_->slotIsManaged[o.reg]);
    o.temp = false;
  }
  Operand registerOperand(Type* t, int reg, bool temp, bool owned);
  Operand constantOperand(Type* t, ConstantValue constant);
  Operand integerConstant(std::int64_t v, Type* t = nullptr);
  int stringConstant(const std::string& s);

  // Puts an operand's value in a register (constants are loaded).
  int toRegister(Operand& operand);
  void loadInteger(int r, std::int64_t v);
  void loadString(int reg, const std::string& text);
  std::int64_t setMask(const ConstantValue& constant) {
    std::int64_t m = 0;
    if (!constant.set.empty()) m = static_cast<std::int64_t>(constant.set[0]);
    return m;
  }
  // A register holding an owned reference (managed types) that may be moved.
  int ownedRegister(Operand& operand);
  Operand unaryInstruction(Op op, Operand operand, Type* type, int extra = 0);

  [[noreturn]] void incompatible(const Type* a, const Type* b) {
    error("Incompatible types: '" + a->name + "' and '" + b->name + "'");
  }
  static bool sameOrdinalFamily(const Type* a, const Type* b);
  bool assignable(const Type* to, const Operand& o);
  static int narrowingCode(Kind k);
  // convert(), reporting a mismatch at the start of the expression.
  Operand convertAt(Operand operand, Type* target, const Token& at) {
    if (!assignable(target, operand))
      errorAt(at, "Incompatible types: '" + target->name + "' and '" + operand.type->name + "'");
    return convert(std::move(operand), target);
  }
  // Converts an operand to type `target` (checked), folding constants.
  Operand convert(Operand operand, Type* target);

  Operand load(Location& location);
  // Register holding a pointer to the location's slot.
  int addressOf(Location& location);
  void store(Location& target, Operand value, const Token& at);
  static bool writesA(Op op);
  // Ops whose destination receives a fresh counted reference (and release
  // the old one), so they may write a managed variable directly.
  static bool producesOwned(Op op);

  Location variableLocation(Symbol& symbol);
  // Register with the aggregate pointer of a record/array location (borrowed).
  int aggregateRegister(Location& l) {
    if (l.mode == Location::Mode::Register) return l.reg;
    Operand o = load(l);
    return toRegister(o);
  }
  // Register with the aggregate an element or field lies in, read now.
  int aggregateOf(Location& location);
  // Reads the aggregate of an element or field once, for a place used twice
  // with nothing run in between.
  void settle(Location& location) {
    if (location.base && location.mode != Location::Mode::StringChar) {
      location.reg = aggregateOf(location);
      location.base.reset();
    }
  }

  // ---- Expressions and designators: compiler_expressions.cpp
  struct NestingGuard {
    Compiler& c;
    explicit NestingGuard(Compiler& cc) : c(cc) {
      if (++c.nesting_ > kMaxNesting) c.error("Expression or statement nested too deeply");
    }
    ~NestingGuard() { --c.nesting_; }
  };

  Operand expression();
  int classIndex(const ClassDesc* c);
  int typeIndex(Type* t);

  Operand compare(Tok op, Operand left, Operand right, const Token& at);

  ConstantValue setConstructor(Type*& baseType);
  Operand inExpression(Operand element);

  Type* arithmeticType(Type* left, Type* right);
  static std::int64_t wrapTo(Type* t, std::int64_t v) {
    if (t->kind == Kind::Integer) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
    if (t->kind == Kind::Cardinal) return static_cast<std::uint32_t>(v);
    return v;
  }

  Operand binary(Tok op, Operand left, Operand right, const Token& at);
  Operand joinStrings(Operand left, Operand right, const Token& at);
  Operand combineSets(Tok op, Operand left, Operand right);
  Operand exclusiveOr(Operand left, Operand right);
  Operand floatArithmetic(Tok op, Operand left, Operand right, const Token& at);
  Operand integerArithmetic(Tok op, Operand left, Operand right, const Token& at);
  Operand foldIntegers(Tok op, std::int64_t a, std::int64_t b, Type* type, const Token& at);

  // Short-circuit and/or for Booleans.
  Operand logical(Tok op, Operand left, const Token& at, bool isTerm);

  Operand simpleExpression();
  Operand negate(Operand operand, const Token& at);
  Operand term();

  Operand factor();

  // Parses an identifier with selectors. As a statement (`asStatement`), calls of
  // procedures yield Mode::None.
  Location designator(bool asStatement);

  Location selectors(Location location, bool asStatement);
  void memberArguments(const ClassMember& member, std::vector<int>& args);
  // [a, b, c] for Format: count, then (reg, tag) pairs.
  void formatArguments(std::vector<int>& args);

  Operand typecast(Operand operand, Type* target, const Token& at);

  // Arguments of a call to a script, native or external routine.
  Location callRoutine(int procIndex, const Token& at);

  // ---- Built-in routines: compiler_builtins.cpp
  // The built-in routines, one row each.
  static std::span<const BuiltinRow> builtinRows();
  Location builtinCall(const BuiltinRow& row, const Token& at);
  void readBuiltinArgument(BuiltinCall& call, std::size_t index);
  Type* argumentType(BuiltinArgument argument);
  Type* resultType(BuiltinResult result);
  Location valueLocation(Operand o);
  Location callRuntime(Builtin id, Type* result, std::vector<int> args);
  Location variableArgument();
  Location emitRuntimeCall(BuiltinCall& call);
  Location emitExit(BuiltinCall& call);
  Location emitLoopJump(BuiltinCall& call);
  Location emitStep(BuiltinCall& call);
  Location emitSetLength(BuiltinCall& call);
  Location emitLength(BuiltinCall& call);
  Location emitBound(BuiltinCall& call);
  Location emitOrd(BuiltinCall& call);
  Location emitChr(BuiltinCall& call);
  Location emitSuccessor(BuiltinCall& call);
  Location emitAbs(BuiltinCall& call);
  Location emitSquare(BuiltinCall& call);
  Location emitOdd(BuiltinCall& call);
  Location emitAssigned(BuiltinCall& call);

  // ---- Statements: compiler_statements.cpp
  // Leaves `depth` enclosing try blocks (running finally blocks on the way)
  // and jumps to a label patched later via `jumps`.
  void jumpOut(std::size_t depth, std::vector<int>& jumps);

  void openLoop();
  void closeLoop(int next, int end);
  void markLine();
  void statementList(std::initializer_list<Tok> enders);
  void statement();
  // Condition jump: emits a jump taken when `cond` is false; returns its index.
  int jumpIfFalse(Operand condition, const Token& at);
  // An "else if" chain is compiled in a loop, so its length is not bounded
  // by the nesting limit.
  void ifStatement();
  void whileStatement();
  void repeatStatement();
  void forStatement();
  // A conditional jump comparing a register with a constant; returns it for patching.
  int jumpCompare(Op withImmediate, Op withRegister, int reg, std::int64_t value);
  void caseStatement();
  void tryStatement();
  void raiseStatement();

  // ---- Declarations: compiler_declarations.cpp
  Type* typeSpec(const std::string& name = {});

  void constSection();
  // Typed constants and initialised variables are variables with a value
  // assigned at the start of their routine (globals: of the program).
  void typedConstant(const std::string& name, Type* t, const Token& nt, bool readOnly);
  void initValue(Location& location, Type* type);
  Symbol& declareVariable(const std::string& name, Type* t, const Token& nt);
  void typeSection();
  void varSection();

  struct RoutineHeader {
    std::string name;
    Token at;
    std::vector<ParamInfo> params;
    std::vector<std::pair<Token, bool>> paramNames;  // name, read-only (const)
    Type* result = nullptr;
    bool isFunction = false;
  };
  RoutineHeader routineHeader();
  bool directive(const char* word);
  int newRoutine(const RoutineHeader& h, ProcKind kind);
  // Declared by the host: header only, implemented natively.
  void nativeDeclaration(NativeFunction impl);
  void askKeepGoing() {
    if (options_.keepGoing && !options_.keepGoing()) error("Compilation stopped");
  }

  void routineDeclaration();
  void externalDirective(int procIndex, const RoutineHeader& header);

  void declarations();
  void checkForwards();
  void unusedVariableHints();
  // declarations, then begin ... end, then the routine's exit
  void block();

  ClassDesc* newClass(const std::string& name, const ClassDesc* parent);
  Type* classType(const std::string& name) { return lookup(lowerAscii(name))->type; }
  void member(ClassDesc* c, const std::string& name, ClassMember::Form form, MemberId id,
              std::vector<Type*> params, Type* result, bool writable = false, bool indexed = false);
  void systemUnit();

  void loadUnit(const std::string& name, const Token& at);

 public:
  std::shared_ptr<Program> compileAll(std::string_view source);
};

}  // namespace quilbo::pascal::compiling
