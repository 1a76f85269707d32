// One-pass compiler: parses the dialect and emits register bytecode as it
// goes, folding constant expressions on the way.
#include "builtins.h"
#include "lexer.h"
#include "program.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>

namespace quilbo::pascal {

namespace {

constexpr int kMaxNesting = 150;
// Records and static arrays are allocated whole; bigger ones are refused.
constexpr double kMaxAggregateCells = 1 << 24;

double cellsOf(const Type* t) {
    if (t->kind == Kind::StaticArray) return static_cast<double>(t->hi - t->lo + 1) * cellsOf(t->elem);
    if (t->kind == Kind::Record) {
        double n = 0;
        for (auto& f : t->fields) n += cellsOf(f.type);
        return n;
    }
    return 1;
}

struct ConstVal {
    std::int64_t i = 0;
    double d = 0;
    std::string s;
    std::vector<std::uint64_t> set;  // 4 words
    bool isNil = false;
};

ConstVal intVal(std::int64_t v) {
    ConstVal c;
    c.i = v;
    return c;
}

struct Operand {
    enum class M { None, Const, Reg } m = M::None;
    Type* type = nullptr;
    int reg = -1;
    bool temp = false;   // reg belongs to this expression
    bool owned = false;  // temp holding a counted reference it may give away
    ConstVal cv;
    bool isConst() const { return m == M::Const; }
};

struct Symbol {
    enum class K { Const, Type, Var, Proc, Builtin } k = K::Const;
    std::string name;
    Type* type = nullptr;
    ConstVal cv;
    int level = 0, slot = 0;
    bool byRef = false, readOnly = false, used = false, isLocalVar = false;
    bool loopControl = false;  // the control variable of a for loop being compiled
    int proc = -1;
    Builtin builtin{};
    Position pos;
};

struct Scope {
    std::unordered_map<std::string, Symbol> syms;
    int level = 0;
    std::string owner;  // routine name, for hints
};

struct Loc {
    enum class M { None, Reg, Ref, Elem, Field, StrChar, Prop, Value, ResultOf } m = M::None;
    Type* type = nullptr;
    int reg = -1;    // Reg: slot; Ref: reg with pointer; Elem/Field: aggregate reg
    int idx = -1;    // Elem: index reg; Field: field number
    bool readOnly = false;
    std::string loopControl;  // name of the for-loop variable this is, if any
    // StrChar: base string location and index
    std::shared_ptr<Loc> base;
    // Prop
    const ClassMember* member = nullptr;
    std::vector<int> propArgs;
    Operand val;  // Value
};

struct TryRec {
    bool isFinally = false;
    int pending = -1;
    std::vector<int> finallyJumps;  // jumps to the finally block
    std::vector<int> pendingSets;   // their LDI of the continuation
};

struct LoopRec {
    std::vector<int> breaks, continues;
    std::size_t tryDepth = 0;
};

struct Fn {
    Proc* p = nullptr;
    int index = 0;
    int level = 0;
    std::vector<char> managed;
    std::vector<int> freePlain, freeManaged;
    std::vector<LoopRec> loops;
    std::vector<TryRec> tries;
    std::vector<int> exitJumps;
    std::vector<int> handlerExc;  // exception slots of enclosing except handlers
    std::vector<std::size_t> finallyLoops;  // loops.size() on entering each finally part
    int lastLabel = -1;
    bool resultAssigned = false;
};

class Compiler {
public:
    Compiler(const CompileOptions& opts, std::vector<Message>& msgs)
        : opts_(opts), msgs_(msgs), prog_(std::make_shared<Program>()) {}

private:
    const CompileOptions& opts_;
    std::vector<Message>& msgs_;
    std::shared_ptr<Program> prog_;
    std::unique_ptr<Lexer> lex_;
    Token tok_, prev_;
    std::vector<Scope> scopes_;
    std::vector<Fn*> fns_;
    Fn* fn_ = nullptr;
    int nesting_ = 0;
    int curPos_ = -1;
    Position lastPos_{-1, -1, -1};

    // builtin types
    Type *tInteger{}, *tCardinal{}, *tInt64{}, *tByte{}, *tWord{}, *tShortInt{}, *tSmallInt{},
        *tBoolean{}, *tLongBool{}, *tChar{}, *tDouble{}, *tString{}, *tPChar{}, *tNil{},
        *tPointer{}, *tVoid{};
    const ClassDesc *cObject{}, *cException{};

    // ------------------------------------------------------------ lexing
    void next() {
        prev_ = tok_;
        tok_ = lex_->next();
    }
    Position posOf(const Token& t) const { return {t.file, t.line, t.col}; }
    [[noreturn]] void errorAt(const Token& t, const std::string& text) { lex_->error(t.file, t.line, t.col, text); }
    [[noreturn]] void error(const std::string& text) { errorAt(tok_, text); }
    void note(MessageKind kind, Position p, const std::string& text) {
        msgs_.push_back(Message{kind, {prog_->files[p.file], p.line, p.col}, text});
    }
    static std::string tokName(Tok k) {
        switch (k) {
        case Tok::End: return "end of file";
        case Tok::Ident: return "identifier";
        case Tok::IntLit: case Tok::FloatLit: return "number";
        case Tok::StrLit: return "string constant";
        case Tok::Plus: return "'+'";
        case Tok::Minus: return "'-'";
        case Tok::Star: return "'*'";
        case Tok::Slash: return "'/'";
        case Tok::Eq: return "'='";
        case Tok::Ne: return "'<>'";
        case Tok::Lt: return "'<'";
        case Tok::Le: return "'<='";
        case Tok::Gt: return "'>'";
        case Tok::Ge: return "'>='";
        case Tok::LParen: return "'('";
        case Tok::RParen: return "')'";
        case Tok::LBracket: return "'['";
        case Tok::RBracket: return "']'";
        case Tok::Comma: return "','";
        case Tok::Semi: return "';'";
        case Tok::Colon: return "':'";
        case Tok::Assign: return "':='";
        case Tok::Dot: return "'.'";
        case Tok::DotDot: return "'..'";
        case Tok::Caret: return "'^'";
        case Tok::At: return "'@'";
        default: break;
        }
        static const char* kw[] = {"and", "array", "as", "begin", "case", "class", "const", "div", "do",
                                   "downto", "else", "end", "except", "finally", "for", "function", "goto",
                                   "if", "in", "is", "mod", "nil", "not", "of", "or", "procedure",
                                   "program", "raise", "record", "repeat", "set", "shl", "shr", "then",
                                   "to", "try", "type", "until", "uses", "var", "while", "with", "xor",
                                   "unit", "interface", "implementation", "out", "packed", "label"};
        int i = static_cast<int>(k) - static_cast<int>(Tok::KwAnd);
        return "'" + std::string(kw[i]) + "'";
    }
    std::string found() const {
        if (tok_.kind == Tok::Ident) return "'" + tok_.text + "'";
        return tokName(tok_.kind);
    }
    void expect(Tok k) {
        if (tok_.kind != k) error(tokName(k) + " expected but " + found() + " found");
        next();
    }
    bool accept(Tok k) {
        if (tok_.kind != k) return false;
        next();
        return true;
    }
    std::string ident() {
        if (tok_.kind != Tok::Ident) error("Identifier expected but " + found() + " found");
        std::string s = tok_.text;
        next();
        return s;
    }

    // ------------------------------------------------------------ types
    Type* newType(Kind k, std::string name) {
        prog_->types.push_back(Type{});
        Type* t = &prog_->types.back();
        t->kind = k;
        t->name = std::move(name);
        return t;
    }
    static bool isInt(const Type* t) { return isIntegerKind(t->kind); }
    static bool isOrd(const Type* t) { return isOrdinalKind(t->kind); }
    static bool isStr(const Type* t) { return t->kind == Kind::String || t->kind == Kind::PChar; }
    static bool isFloat(const Type* t) { return t->kind == Kind::Double; }
    static bool managed(const Type* t) { return isManagedKind(t->kind); }
    static bool is64(const Type* t) { return t->kind == Kind::Int64; }
    static std::pair<std::int64_t, std::int64_t> rangeOf(const Type* t) {
        switch (t->kind) {
        case Kind::Integer: return {INT32_MIN, INT32_MAX};
        case Kind::Cardinal: return {0, UINT32_MAX};
        case Kind::Int64: return {INT64_MIN, INT64_MAX};
        case Kind::Byte: return {0, 255};
        case Kind::Word: return {0, 65535};
        case Kind::ShortInt: return {-128, 127};
        case Kind::SmallInt: return {-32768, 32767};
        case Kind::Boolean: return {0, 1};
        case Kind::LongBool: return {INT32_MIN, INT32_MAX};
        case Kind::Char: return {0, 255};
        case Kind::Enum: return {t->lo, t->hi};
        default: return {0, 0};
        }
    }

    // ------------------------------------------------------------ symbols
    Symbol* lookup(const std::string& lower) {
        for (auto it = scopes_.rbegin(); it != scopes_.rend(); ++it) {
            auto f = it->syms.find(lower);
            if (f != it->syms.end()) return &f->second;
        }
        return nullptr;
    }
    Symbol& declare(const std::string& name, Symbol s, const Token& at) {
        auto lower = lowerAscii(name);
        auto& scope = scopes_.back();
        if (scope.syms.count(lower)) errorAt(at, "Identifier redeclared: '" + name + "'");
        s.name = name;
        s.pos = posOf(at);
        return scope.syms[lower] = std::move(s);
    }
    void declareBuiltin(const char* name, Builtin b) {
        Symbol s;
        s.k = Symbol::K::Builtin;
        s.builtin = b;
        s.name = name;
        scopes_.back().syms[lowerAscii(name)] = s;
    }
    void declareType(const std::string& name, Type* t) {
        Symbol s;
        s.k = Symbol::K::Type;
        s.type = t;
        s.name = name;
        scopes_.back().syms[lowerAscii(name)] = s;
    }
    void declareConst(const std::string& name, Type* t, ConstVal cv) {
        Symbol s;
        s.k = Symbol::K::Const;
        s.type = t;
        s.cv = std::move(cv);
        s.name = name;
        scopes_.back().syms[lowerAscii(name)] = s;
    }

    // ------------------------------------------------------------ emission
    int pos() const { return static_cast<int>(fn_->p->code.size()); }
    int positionIndex() {
        Position p = posOf(prev_);
        if (p.file != lastPos_.file || p.line != lastPos_.line || p.col != lastPos_.col) {
            prog_->positions.push_back(p);
            lastPos_ = p;
        }
        return static_cast<int>(prog_->positions.size() - 1);
    }
    int emit(Op op, int a = 0, int b = 0, int c = 0, int x = 0) {
        fn_->p->code.push_back(Instr{op, static_cast<std::uint8_t>(x), a, b, c});
        fn_->p->debug.push_back(curPos_ >= 0 ? curPos_ : positionIndex());
        return pos() - 1;
    }
    int here() {
        fn_->lastLabel = pos();
        return pos();
    }
    void patch(int at, int target) {
        auto& in = fn_->p->code[at];
        switch (in.op) {
        case Op::JMP: case Op::JMPB: in.a = target; break;
        case Op::JT: case Op::JF: in.b = target; break;
        default: in.c = target; break;
        }
    }
    void patchHere(const std::vector<int>& jumps) {
        int t = here();
        for (int j : jumps) patch(j, t);
    }
    int newReg(bool isManaged) {
        int r = static_cast<int>(fn_->managed.size());
        fn_->managed.push_back(isManaged);
        if (isManaged) fn_->p->managedSlots.push_back(r);
        return r;
    }
    int tempReg(Type* t) {
        bool m = managed(t);
        auto& pool = m ? fn_->freeManaged : fn_->freePlain;
        if (!pool.empty()) {
            int r = pool.back();
            pool.pop_back();
            return r;
        }
        return newReg(m);
    }
    int plainTemp() { return tempReg(tInteger); }
    void freeReg(int r, bool isManaged) {
        auto& pool = isManaged ? fn_->freeManaged : fn_->freePlain;
        if (std::find(pool.begin(), pool.end(), r) == pool.end()) pool.push_back(r);
    }
    void drop(Operand& o) {
        if (o.m == Operand::M::Reg && o.temp) freeReg(o.reg, fn_->managed[o.reg]);
        o.temp = false;
    }
    Operand regOp(Type* t, int reg, bool temp, bool owned) {
        Operand o;
        o.m = Operand::M::Reg;
        o.type = t;
        o.reg = reg;
        o.temp = temp;
        o.owned = owned;
        return o;
    }
    Operand constOp(Type* t, ConstVal cv) {
        Operand o;
        o.m = Operand::M::Const;
        o.type = t;
        o.cv = std::move(cv);
        return o;
    }
    Operand intConst(std::int64_t v, Type* t = nullptr) {
        ConstVal cv;
        cv.i = v;
        if (!t) t = (v >= INT32_MIN && v <= INT32_MAX) ? tInteger : tInt64;
        return constOp(t, cv);
    }
    int addString(const std::string& s) {
        auto& v = prog_->k.strings;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == s) return static_cast<int>(i);
        v.push_back(s);
        return static_cast<int>(v.size() - 1);
    }

    // Puts an operand's value in a register (constants are loaded).
    int toReg(Operand& o) {
        if (o.m == Operand::M::Reg) return o.reg;
        Type* t = o.type;
        if (t->kind == Kind::Nil) t = tPointer;
        int r = tempReg(t);
        if (isFloat(t)) {
            prog_->k.floats.push_back(o.cv.d);
            emit(Op::LDF, r, static_cast<int>(prog_->k.floats.size() - 1));
        } else if (t->kind == Kind::String) {
            if (o.cv.s.empty())
                emit(Op::CLR, r);
            else
                emit(Op::LDS, r, addString(o.cv.s));
        } else if (t->kind == Kind::PChar) {
            if (o.cv.isNil) {
                emit(Op::CLR, r);
            } else {
                int s = tempReg(tString);
                if (o.cv.s.empty())
                    emit(Op::CLR, s);
                else
                    emit(Op::LDS, s, addString(o.cv.s));
                emit(Op::S2P, r, s);
                freeReg(s, true);
            }
        } else if (managed(t)) {
            emit(Op::CLR, r);  // nil class / dynamic array
        } else if (t->kind == Kind::Set) {
            loadInt(r, setMask(o.cv));
        } else {
            loadInt(r, o.cv.i);
        }
        bool m = managed(t);
        o = regOp(o.type, r, true, m);
        return r;
    }
    void loadInt(int r, std::int64_t v) {
        if (v >= INT32_MIN && v <= INT32_MAX) {
            emit(Op::LDI, r, static_cast<int>(v));
        } else {
            prog_->k.ints.push_back(v);
            emit(Op::LDK64, r, static_cast<int>(prog_->k.ints.size() - 1));
        }
    }
    std::int64_t setMask(const ConstVal& cv) {
        std::int64_t m = 0;
        if (!cv.set.empty()) m = static_cast<std::int64_t>(cv.set[0]);
        return m;
    }
    // A register holding an owned reference (managed types) that may be moved.
    int ownedReg(Operand& o) {
        int r = toReg(o);
        if (!managed(o.type)) return r;
        if (o.temp && o.owned) return r;
        int t = tempReg(o.type);
        emit(isAggregateKind(o.type->kind) ? Op::DCOPY : Op::MOVM, t, r);
        drop(o);
        o = regOp(o.type, t, true, true);
        return t;
    }

    // ------------------------------------------------------------ conversions
    [[noreturn]] void incompatible(const Type* a, const Type* b) {
        error("Incompatible types: '" + a->name + "' and '" + b->name + "'");
    }
    static bool sameOrdinalFamily(const Type* a, const Type* b) {
        if (isIntegerKind(a->kind) && isIntegerKind(b->kind)) return true;
        if (isBoolKind(a->kind) && isBoolKind(b->kind)) return true;
        if (a->kind == Kind::Char && b->kind == Kind::Char) return true;
        if (a->kind == Kind::Enum && b->kind == Kind::Enum) return a == b || a->enumNames == b->enumNames;
        return false;
    }
    bool assignable(const Type* to, const Operand& o) {
        const Type* from = o.type;
        if (to == from) return true;
        if (sameOrdinalFamily(to, from)) return true;
        if (isFloat(to) && (isInt(from) || isFloat(from))) return true;
        if (to->kind == Kind::String && (isStr(from) || from->kind == Kind::Char)) return true;
        if (to->kind == Kind::PChar && (isStr(from) || from->kind == Kind::Char || from->kind == Kind::Nil))
            return true;
        if (from->kind == Kind::Nil &&
            (to->kind == Kind::Class || to->kind == Kind::DynArray || to->kind == Kind::Pointer))
            return true;
        if (to->kind == Kind::Class && from->kind == Kind::Class) return from->cls->inheritsFrom(to->cls);
        if (to->kind == Kind::Record && from->kind == Kind::Record) return to->fields.size() == from->fields.size() && to->name == from->name;
        if ((to->kind == Kind::StaticArray || to->kind == Kind::DynArray) && to->kind == from->kind)
            return to->lo == from->lo && to->hi == from->hi && to->elem->name == from->elem->name &&
                   to->elem->kind == from->elem->kind;
        if (to->kind == Kind::Set && from->kind == Kind::Set) return true;
        if (to->kind == Kind::Pointer && (from->kind == Kind::Pointer || from->kind == Kind::Class)) return true;
        return false;
    }
    static int narrowCode(Kind k) {
        switch (k) {
        case Kind::ShortInt: return 0;
        case Kind::Byte: case Kind::Char: return 1;
        case Kind::SmallInt: return 2;
        case Kind::Word: return 3;
        case Kind::Integer: case Kind::LongBool: return 4;
        case Kind::Cardinal: return 5;
        case Kind::Boolean: return 6;
        default: return -1;
        }
    }
    // convert(), reporting a mismatch at the start of the expression.
    Operand convertAt(Operand o, Type* to, const Token& at) {
        if (!assignable(to, o)) errorAt(at, "Incompatible types: '" + to->name + "' and '" + o.type->name + "'");
        return convert(std::move(o), to);
    }
    // Converts an operand to type `to` (checked), folding constants.
    Operand convert(Operand o, Type* to) {
        if (!assignable(to, o)) incompatible(to, o.type);
        Type* from = o.type;
        if (from == to) return o;
        if (to->single && !from->single) {
            // a Single keeps only single precision, as in Delphi
            Operand d = convert(std::move(o), tDouble);
            if (d.isConst()) {
                d.cv.d = static_cast<double>(static_cast<float>(d.cv.d));
                d.type = to;
                return d;
            }
            int r = toReg(d);
            int t = tempReg(tDouble);
            emit(Op::F2S, t, r);
            drop(d);
            return regOp(to, t, true, false);
        }
        if (o.isConst()) {
            ConstVal cv = o.cv;
            if (isFloat(to) && !isFloat(from)) cv.d = static_cast<double>(cv.i);
            if ((to->kind == Kind::String || to->kind == Kind::PChar) && from->kind == Kind::Char)
                cv.s = std::string(1, static_cast<char>(cv.i));
            if (isOrd(to) && isOrd(from)) {
                auto [lo, hi] = rangeOf(to);
                if (to->kind == Kind::Boolean && from->kind == Kind::LongBool) cv.i = cv.i != 0;
                if (cv.i < lo || cv.i > hi) error("Constant expression violates subrange bounds");
            }
            return constOp(to, cv);
        }
        if (isFloat(to) && !isFloat(from)) {
            int r = toReg(o);
            int t = tempReg(tDouble);
            emit(Op::I2F, t, r);
            drop(o);
            return regOp(to, t, true, false);
        }
        if ((to->kind == Kind::String || to->kind == Kind::PChar) && from->kind == Kind::Char) {
            int r = toReg(o);
            int t = tempReg(tString);
            emit(Op::C2S, t, r);
            drop(o);
            o = regOp(tString, t, true, true);
            from = tString;
            if (to->kind == Kind::String) return o;
        }
        if (to->kind == Kind::PChar && from->kind == Kind::String) {
            int r = toReg(o);
            int t = tempReg(tPChar);
            emit(Op::S2P, t, r);
            drop(o);
            return regOp(to, t, true, true);
        }
        if (to->kind == Kind::String && from->kind == Kind::PChar) {
            o.type = to;  // same representation; nil reads as ''
            return o;
        }
        if (isOrd(to) && isOrd(from)) {
            auto [tlo, thi] = rangeOf(to);
            auto [flo, fhi] = rangeOf(from);
            bool needs = (flo < tlo || fhi > thi) || (to->kind == Kind::Boolean && from->kind != Kind::Boolean);
            if (needs && narrowCode(to->kind) >= 0) {
                int r = toReg(o);
                int t = plainTemp();
                emit(Op::CVT, t, r, 0, narrowCode(to->kind));
                drop(o);
                return regOp(to, t, true, false);
            }
            o.type = to;
            return o;
        }
        o.type = to;
        return o;
    }

    // ------------------------------------------------------------ locations
    Operand load(Loc& l) {
        switch (l.m) {
        case Loc::M::Value: return l.val;
        case Loc::M::Reg: return regOp(l.type, l.reg, false, false);
        case Loc::M::Ref: case Loc::M::Elem: case Loc::M::Field: {
            bool counted = managed(l.type) && !isAggregateKind(l.type->kind);
            int t = counted ? tempReg(l.type) : plainTemp();
            Op op;
            if (l.m == Loc::M::Ref) {
                op = counted ? Op::LDINDM : Op::LDIND;
                emit(op, t, l.reg);
            } else if (l.m == Loc::M::Elem) {
                op = counted ? Op::LDELM : Op::LDEL;
                emit(op, t, l.reg, l.idx);
            } else {
                op = counted ? Op::LDFLDM : Op::LDFLD;
                emit(op, t, l.reg, l.idx);
            }
            return regOp(l.type, t, true, counted);
        }
        case Loc::M::StrChar: {
            Operand s = load(*l.base);
            int sr = toReg(s);
            int t = plainTemp();
            emit(Op::SIDX, t, sr, l.idx);
            drop(s);
            return regOp(tChar, t, true, false);
        }
        case Loc::M::Prop: {
            int t = tempReg(l.type);
            int li = static_cast<int>(fn_->p->argLists.size());
            fn_->p->argLists.push_back(l.propArgs);
            emit(Op::CALLM, t, static_cast<int>(l.member->id), li, 0);
            return regOp(l.type, t, true, managed(l.type));
        }
        case Loc::M::ResultOf: return regOp(l.type, l.reg, false, false);
        default: error("Expression expected");
        }
    }
    // Register holding a pointer to the location's slot.
    int addressOf(Loc& l) {
        switch (l.m) {
        case Loc::M::Reg: {
            int t = plainTemp();
            emit(Op::ADDR, t, l.reg);
            return t;
        }
        case Loc::M::Ref: return l.reg;
        case Loc::M::Elem: {
            int t = plainTemp();
            emit(Op::ADDREL, t, l.reg, l.idx);
            return t;
        }
        case Loc::M::Field: {
            int t = plainTemp();
            emit(Op::ADDRFLD, t, l.reg, l.idx);
            return t;
        }
        default: error("Variable required");
        }
    }
    void store(Loc& l, Operand v, const Token& at) {
        if (!l.loopControl.empty()) errorAt(at, "Assignment to FOR-Loop variable '" + l.loopControl + "'");
        if (l.readOnly) errorAt(at, "Left side cannot be assigned to");
        if (l.m == Loc::M::Value || l.m == Loc::M::None) errorAt(at, "Left side cannot be assigned to");
        if (!assignable(l.type, v)) errorAt(at, "Incompatible types: '" + l.type->name + "' and '" + v.type->name + "'");
        v = convert(std::move(v), l.type);
        bool m = managed(l.type);
        bool agg = isAggregateKind(l.type->kind);
        if (l.m == Loc::M::StrChar) {
            int ref = addressOf(*l.base);
            int r = toReg(v);
            emit(Op::SSETCH, ref, l.idx, r);
            drop(v);
            return;
        }
        if (l.m == Loc::M::Prop) {
            int r = toReg(v);
            auto args = l.propArgs;
            args.push_back(r);
            int li = static_cast<int>(fn_->p->argLists.size());
            fn_->p->argLists.push_back(args);
            emit(Op::CALLM, plainTemp(), static_cast<int>(l.member->id), li, 1);
            drop(v);
            return;
        }
        if (l.m == Loc::M::Reg || l.m == Loc::M::ResultOf) {
            if (!m) {
                // write straight into the variable when the value was just computed
                if (v.m == Operand::M::Reg && v.temp && !fn_->p->code.empty() &&
                    fn_->p->code.back().a == v.reg && fn_->lastLabel < pos() && writesA(fn_->p->code.back().op)) {
                    fn_->p->code.back().a = l.reg;
                    drop(v);
                    return;
                }
                if (v.isConst()) {
                    Operand c = v;
                    if (isFloat(l.type)) {
                        prog_->k.floats.push_back(c.cv.d);
                        emit(Op::LDF, l.reg, static_cast<int>(prog_->k.floats.size() - 1));
                    } else if (l.type->kind == Kind::Set) {
                        loadInt(l.reg, setMask(c.cv));
                    } else {
                        loadInt(l.reg, c.cv.i);
                    }
                    return;
                }
                emit(Op::MOV, l.reg, v.reg);
                drop(v);
                return;
            }
            if (agg) {
                int r = toReg(v);
                if (v.temp && v.owned)
                    emit(Op::MOVE, l.reg, r);
                else
                    emit(Op::DCOPY, l.reg, r);
                drop(v);
                return;
            }
            if (v.isConst() && l.type->kind == Kind::String) {
                if (v.cv.s.empty())
                    emit(Op::CLR, l.reg);
                else
                    emit(Op::LDS, l.reg, addString(v.cv.s));
                return;
            }
            int r = toReg(v);
            if (v.temp && v.owned) {
                // retarget the producing instruction when it wrote this temp last
                auto& last = fn_->p->code.back();
                if (last.a == r && fn_->lastLabel < pos() && producesOwned(last.op)) {
                    last.a = l.reg;
                } else {
                    emit(Op::MOVE, l.reg, r);
                }
            } else {
                emit(Op::MOVM, l.reg, r);
            }
            drop(v);
            return;
        }
        int r = m ? ownedReg(v) : toReg(v);
        switch (l.m) {
        case Loc::M::Ref: emit(m ? Op::STINDM : Op::STIND, l.reg, r); break;
        case Loc::M::Elem: emit(m ? Op::STELM : Op::STEL, l.reg, l.idx, r); break;
        case Loc::M::Field: emit(m ? Op::STFLDM : Op::STFLD, l.reg, l.idx, r); break;
        default: break;
        }
        drop(v);
    }
    static bool writesA(Op op) {
        switch (op) {
        case Op::MOV: case Op::LDI: case Op::LDK64: case Op::LDF: case Op::CVT: case Op::I2F: case Op::F2S:
        case Op::ADD: case Op::SUB: case Op::MUL: case Op::DIV: case Op::MOD: case Op::NEG:
        case Op::ADD64: case Op::SUB64: case Op::MUL64: case Op::DIV64: case Op::MOD64: case Op::NEG64:
        case Op::ADDK: case Op::ADDK64: case Op::AND: case Op::OR: case Op::XOR: case Op::NOT:
        case Op::BNOT: case Op::SHL: case Op::SHR: case Op::SHL64: case Op::SHR64: case Op::FADD:
        case Op::FSUB: case Op::FMUL: case Op::FDIV: case Op::FNEG: case Op::EQ: case Op::NE: case Op::LT:
        case Op::LE: case Op::GT: case Op::GE: case Op::EQK: case Op::NEK: case Op::LTK: case Op::LEK:
        case Op::GTK: case Op::GEK: case Op::FEQ: case Op::FNE: case Op::FLT: case Op::FLE: case Op::FGT:
        case Op::FGE: case Op::SEQ: case Op::SNE: case Op::SLT: case Op::SLE: case Op::SGT: case Op::SGE:
        case Op::SLEN: case Op::SIDX: case Op::LDEL: case Op::LDFLD: case Op::ALEN: case Op::LDIND:
        case Op::INSET: case Op::INMASK: case Op::ISCLASS:
            return true;
        default: return false;
        }
    }
    // Ops whose destination receives a fresh counted reference (and release
    // the old one), so they may write a managed variable directly.
    static bool producesOwned(Op op) {
        switch (op) {
        case Op::SCAT: case Op::C2S: case Op::LDS: case Op::CALLB: case Op::CALL: case Op::CALLN:
        case Op::LDELM: case Op::LDFLDM: case Op::LDINDM:
            return true;
        default: return false;
        }
    }

    // ------------------------------------------------------------ variables
    Loc varLoc(Symbol& s) {
        s.used = true;
        if (s.name == "Result")
            for (auto* f : fns_)
                if (f->level == s.level && f->p->result && f->p->resultSlot == s.slot) f->resultAssigned = true;
        Loc l;
        l.type = s.type;
        l.readOnly = s.readOnly;
        if (s.loopControl) l.loopControl = s.name;
        int lvl = fn_->level;
        if (s.level == lvl) {
            if (s.byRef) {
                l.m = Loc::M::Ref;
                l.reg = s.slot;
            } else {
                l.m = Loc::M::Reg;
                l.reg = s.slot;
            }
            return l;
        }
        if (s.level == 0) {
            // the main program's variables, seen from a routine
            int t = plainTemp();
            emit(Op::ADDRG, t, s.slot);
            l.m = Loc::M::Ref;
            l.reg = t;
            return l;
        }
        int t = plainTemp();
        emit(Op::ADDRUP, t, lvl - s.level, s.slot);
        if (s.byRef) {
            int u = plainTemp();
            emit(Op::LDIND, u, t);
            t = u;
        }
        l.m = Loc::M::Ref;
        l.reg = t;
        return l;
    }
    // Register with the aggregate pointer of a record/array location (borrowed).
    int aggReg(Loc& l) {
        if (l.m == Loc::M::Reg) return l.reg;
        Operand o = load(l);
        return toReg(o);
    }

    // ------------------------------------------------------------ expressions
    struct Nest {
        Compiler& c;
        explicit Nest(Compiler& cc) : c(cc) {
            if (++c.nesting_ > kMaxNesting) c.error("Expression or statement nested too deeply");
        }
        ~Nest() { --c.nesting_; }
    };

    Operand expr() {
        Nest guard(*this);
        Operand l = simpleExpr();
        Tok k = tok_.kind;
        if (k == Tok::Eq || k == Tok::Ne || k == Tok::Lt || k == Tok::Le || k == Tok::Gt || k == Tok::Ge) {
            Token at = tok_;
            next();
            Operand r = simpleExpr();
            return compare(k, std::move(l), std::move(r), at);
        }
        if (k == Tok::KwIn) {
            next();
            return inExpr(std::move(l));
        }
        if (k == Tok::KwIs) {
            next();
            Symbol* s = tok_.kind == Tok::Ident ? lookup(tok_.lower) : nullptr;
            if (!s || s->k != Symbol::K::Type || s->type->kind != Kind::Class) error("Class type expected");
            next();
            if (l.type->kind != Kind::Class) error("Object expected before 'is'");
            int r = toReg(l);
            int t = plainTemp();
            emit(Op::ISCLASS, t, r, classIndex(s->type->cls));
            drop(l);
            return regOp(tBoolean, t, true, false);
        }
        return l;
    }
    int classIndex(const ClassDesc* c) {
        auto& v = prog_->k.classes;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == c) return static_cast<int>(i);
        v.push_back(c);
        return static_cast<int>(v.size() - 1);
    }
    int typeIndex(Type* t) {
        auto& v = prog_->k.types;
        for (std::size_t i = 0; i < v.size(); ++i)
            if (v[i] == t) return static_cast<int>(i);
        v.push_back(t);
        return static_cast<int>(v.size() - 1);
    }

    Operand compare(Tok k, Operand l, Operand r, const Token& at) {
        // string comparison when either side is a string
        Type* lt = l.type;
        Type* rt = r.type;
        auto cmpResult = [&](std::int64_t c) {
            bool v = false;
            switch (k) {
            case Tok::Eq: v = c == 0; break;
            case Tok::Ne: v = c != 0; break;
            case Tok::Lt: v = c < 0; break;
            case Tok::Le: v = c <= 0; break;
            case Tok::Gt: v = c > 0; break;
            default: v = c >= 0; break;
            }
            return intConst(v, tBoolean);
        };
        int idx = 0;
        switch (k) {
        case Tok::Eq: idx = 0; break;
        case Tok::Ne: idx = 1; break;
        case Tok::Lt: idx = 2; break;
        case Tok::Le: idx = 3; break;
        case Tok::Gt: idx = 4; break;
        default: idx = 5; break;
        }
        bool pcharNil = (lt->kind == Kind::PChar && rt->kind == Kind::Nil) || (lt->kind == Kind::Nil && rt->kind == Kind::PChar);
        if ((isStr(lt) || isStr(rt)) && !pcharNil) {
            l = convert(std::move(l), tString);
            r = convert(std::move(r), tString);
            if (l.isConst() && r.isConst()) return cmpResult(l.cv.s.compare(r.cv.s));
            int a = toReg(l), b = toReg(r);
            int t = plainTemp();
            static const Op ops[] = {Op::SEQ, Op::SNE, Op::SLT, Op::SLE, Op::SGT, Op::SGE};
            emit(ops[idx], t, a, b);
            drop(l);
            drop(r);
            return regOp(tBoolean, t, true, false);
        }
        if (isFloat(lt) || isFloat(rt)) {
            if (!(isFloat(lt) || isInt(lt)) || !(isFloat(rt) || isInt(rt))) incompatible(lt, rt);
            l = convert(std::move(l), tDouble);
            r = convert(std::move(r), tDouble);
            if (l.isConst() && r.isConst())
                return cmpResult(l.cv.d < r.cv.d ? -1 : (l.cv.d > r.cv.d ? 1 : 0));
            int a = toReg(l), b = toReg(r);
            int t = plainTemp();
            static const Op ops[] = {Op::FEQ, Op::FNE, Op::FLT, Op::FLE, Op::FGT, Op::FGE};
            emit(ops[idx], t, a, b);
            drop(l);
            drop(r);
            return regOp(tBoolean, t, true, false);
        }
        bool ordinal = sameOrdinalFamily(lt, rt);
        bool refs = pcharNil || ((lt->kind == Kind::Class || lt->kind == Kind::Nil || lt->kind == Kind::Pointer ||
                                  lt->kind == Kind::DynArray) &&
                                 (rt->kind == Kind::Class || rt->kind == Kind::Nil || rt->kind == Kind::Pointer ||
                                  rt->kind == Kind::DynArray));
        bool sets = lt->kind == Kind::Set && rt->kind == Kind::Set && (k == Tok::Eq || k == Tok::Ne);
        if (!ordinal && !refs && !sets) errorAt(at, "Incompatible types: '" + lt->name + "' and '" + rt->name + "'");
        if (refs && k != Tok::Eq && k != Tok::Ne) errorAt(at, "Operator not applicable to this operand type");
        if (l.isConst() && r.isConst()) {
            if (sets) return cmpResult(l.cv.set != r.cv.set);
            if (isBoolKind(lt->kind)) return cmpResult((l.cv.i != 0) - (r.cv.i != 0));
            return cmpResult(l.cv.i < r.cv.i ? -1 : (l.cv.i > r.cv.i ? 1 : 0));
        }
        if (l.isConst() && !r.isConst()) {
            // constant on the right: flip the comparison
            std::swap(l, r);
            static const int flip[] = {0, 1, 4, 5, 2, 3};
            idx = flip[idx];
        }
        int a = toReg(l);
        int t = plainTemp();
        if (r.isConst() && !sets && !refs && r.cv.i >= INT32_MIN && r.cv.i <= INT32_MAX &&
            !(isBoolKind(rt->kind) && r.cv.i != 0 && r.cv.i != 1)) {
            static const Op ops[] = {Op::EQK, Op::NEK, Op::LTK, Op::LEK, Op::GTK, Op::GEK};
            emit(ops[idx], t, a, static_cast<int>(r.cv.i));
        } else {
            int b = toReg(r);
            static const Op ops[] = {Op::EQ, Op::NE, Op::LT, Op::LE, Op::GT, Op::GE};
            emit(ops[idx], t, a, b);
        }
        drop(l);
        drop(r);
        return regOp(tBoolean, t, true, false);
    }

    ConstVal setConstructor(Type*& baseType) {
        // '[' already consumed
        ConstVal cv;
        cv.set.assign(4, 0);
        baseType = nullptr;
        if (tok_.kind != Tok::RBracket) {
            do {
                Operand a = expr();
                if (!a.isConst()) error("Constant expression expected");
                if (!isOrd(a.type)) error("Ordinal type required");
                std::int64_t lo = a.cv.i, hi = lo;
                if (accept(Tok::DotDot)) {
                    Operand b = expr();
                    if (!b.isConst() || !isOrd(b.type)) error("Constant expression expected");
                    hi = b.cv.i;
                }
                if (lo < 0 || hi > 255) error("Set elements must be between 0 and 255");
                for (std::int64_t v = lo; v <= hi; ++v) cv.set[v / 64] |= std::uint64_t{1} << (v % 64);
                if (!baseType) baseType = a.type;
            } while (accept(Tok::Comma));
        }
        expect(Tok::RBracket);
        return cv;
    }
    Operand inExpr(Operand l) {
        if (!isOrd(l.type)) error("Ordinal type required");
        ConstVal set;
        int setReg = -1;
        Operand setOp;
        if (accept(Tok::LBracket)) {
            Type* base;
            set = setConstructor(base);
        } else {
            setOp = simpleExpr();
            if (setOp.type->kind != Kind::Set) error("Set type expected");
            if (setOp.isConst())
                set = setOp.cv;
            else
                setReg = setOp.reg;
        }
        if (l.isConst() && setReg < 0) {
            bool v = l.cv.i >= 0 && l.cv.i < 256 && (set.set[l.cv.i / 64] >> (l.cv.i % 64)) & 1;
            return intConst(v, tBoolean);
        }
        int a = toReg(l);
        int t = plainTemp();
        if (setReg >= 0) {
            emit(Op::INMASK, t, a, setReg);
            drop(setOp);
        } else {
            prog_->k.sets.push_back(set.set);
            emit(Op::INSET, t, a, static_cast<int>(prog_->k.sets.size() - 1));
        }
        drop(l);
        return regOp(tBoolean, t, true, false);
    }

    Type* arithType(Type* a, Type* b) {
        if (is64(a) || is64(b)) return tInt64;
        bool ua = a->kind == Kind::Cardinal, ub = b->kind == Kind::Cardinal;
        if (ua || ub) {
            auto uns = [](Type* t) {
                return t->kind == Kind::Cardinal || t->kind == Kind::Byte || t->kind == Kind::Word ||
                       t->kind == Kind::Char;
            };
            if (uns(a) && uns(b)) return tCardinal;
            return tInt64;
        }
        return tInteger;
    }
    static std::int64_t wrapTo(Type* t, std::int64_t v) {
        if (t->kind == Kind::Integer) return static_cast<std::int32_t>(static_cast<std::uint32_t>(v));
        if (t->kind == Kind::Cardinal) return static_cast<std::uint32_t>(v);
        return v;
    }

    Operand binary(Tok k, Operand l, Operand r, const Token& at) {
        Type* lt = l.type;
        Type* rt = r.type;
        // strings
        if (k == Tok::Plus && (isStr(lt) || isStr(rt) || (lt->kind == Kind::Char && rt->kind == Kind::Char))) {
            if (!(isStr(lt) || lt->kind == Kind::Char) || !(isStr(rt) || rt->kind == Kind::Char))
                errorAt(at, "Incompatible types: '" + lt->name + "' and '" + rt->name + "'");
            l = convert(std::move(l), tString);
            r = convert(std::move(r), tString);
            if (l.isConst() && r.isConst()) {
                ConstVal cv;
                cv.s = l.cv.s + r.cv.s;
                return constOp(tString, cv);
            }
            int a = toReg(l), b = toReg(r);
            int t = tempReg(tString);
            emit(Op::SCAT, t, a, b);
            drop(l);
            drop(r);
            return regOp(tString, t, true, true);
        }
        // sets
        if (lt->kind == Kind::Set && rt->kind == Kind::Set && (k == Tok::Plus || k == Tok::Minus || k == Tok::Star)) {
            if (l.isConst() && r.isConst()) {
                ConstVal cv;
                cv.set.assign(4, 0);
                for (int i = 0; i < 4; ++i) {
                    auto a = l.cv.set[i], b = r.cv.set[i];
                    cv.set[i] = k == Tok::Plus ? (a | b) : k == Tok::Minus ? (a & ~b) : (a & b);
                }
                return constOp(lt, cv);
            }
            int a = toReg(l), b = toReg(r);
            int t = plainTemp();
            if (k == Tok::Plus) {
                emit(Op::OR, t, a, b);
            } else if (k == Tok::Star) {
                emit(Op::AND, t, a, b);
            } else {
                emit(Op::NOT, t, b);
                emit(Op::AND, t, a, t);
            }
            drop(l);
            drop(r);
            return regOp(lt, t, true, false);
        }
        bool logical = k == Tok::KwAnd || k == Tok::KwOr || k == Tok::KwXor;
        if (logical && isBoolKind(lt->kind) && isBoolKind(rt->kind)) {
            // only xor gets here; and/or short-circuit in term/simpleExpr
            if (l.isConst() && r.isConst()) return intConst((l.cv.i != 0) != (r.cv.i != 0), tBoolean);
            int a = toReg(l), b = toReg(r);
            int t = plainTemp();
            emit(Op::NE, t, a, b);
            drop(l);
            drop(r);
            return regOp(tBoolean, t, true, false);
        }
        if (k == Tok::Slash || ((isFloat(lt) || isFloat(rt)) && (k == Tok::Plus || k == Tok::Minus || k == Tok::Star))) {
            if (!(isFloat(lt) || isInt(lt)) || !(isFloat(rt) || isInt(rt)))
                errorAt(at, "Incompatible types: '" + lt->name + "' and '" + rt->name + "'");
            l = convert(std::move(l), tDouble);
            r = convert(std::move(r), tDouble);
            if (l.isConst() && r.isConst()) {
                ConstVal cv;
                double a = l.cv.d, b = r.cv.d;
                if (k == Tok::Slash && b == 0) errorAt(at, "Division by zero");
                cv.d = k == Tok::Plus ? a + b : k == Tok::Minus ? a - b : k == Tok::Star ? a * b : a / b;
                return constOp(tDouble, cv);
            }
            int a = toReg(l), b = toReg(r);
            int t = tempReg(tDouble);
            Op op = k == Tok::Plus ? Op::FADD : k == Tok::Minus ? Op::FSUB : k == Tok::Star ? Op::FMUL : Op::FDIV;
            emit(op, t, a, b);
            drop(l);
            drop(r);
            return regOp(tDouble, t, true, false);
        }
        if (!isInt(lt) || !isInt(rt))
            errorAt(at, "Operator not applicable to this operand type");
        Type* rtype = arithType(lt, rt);
        bool wide = rtype != tInteger;
        if (l.isConst() && r.isConst()) {
            std::int64_t a = l.cv.i, b = r.cv.i, v = 0;
            auto ua = static_cast<std::uint64_t>(a), ub = static_cast<std::uint64_t>(b);
            switch (k) {
            case Tok::Plus: v = static_cast<std::int64_t>(ua + ub); break;
            case Tok::Minus: v = static_cast<std::int64_t>(ua - ub); break;
            case Tok::Star: v = static_cast<std::int64_t>(ua * ub); break;
            case Tok::KwDiv: case Tok::KwMod:
                if (b == 0) errorAt(at, "Division by zero");
                if (b == -1) v = k == Tok::KwDiv ? static_cast<std::int64_t>(0 - ua) : 0;
                else v = k == Tok::KwDiv ? a / b : a % b;
                break;
            case Tok::KwAnd: v = a & b; break;
            case Tok::KwOr: v = a | b; break;
            case Tok::KwXor: v = a ^ b; break;
            case Tok::KwShl:
                v = wide ? static_cast<std::int64_t>(ua << (b & 63))
                         : static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << (b & 31));
                break;
            case Tok::KwShr:
                v = wide ? static_cast<std::int64_t>(ua >> (b & 63))
                         : static_cast<std::int64_t>(static_cast<std::uint32_t>(a) >> (b & 31));
                break;
            default: break;
            }
            // constant arithmetic keeps its value when it does not fit 32 bits
            if (rtype == tInteger && (v < INT32_MIN || v > INT32_MAX) && k != Tok::KwShl && k != Tok::KwShr)
                rtype = tInt64;
            else
                v = wrapTo(rtype, v);
            return intConst(v, rtype);
        }
        Op op;
        switch (k) {
        case Tok::Plus: op = wide ? Op::ADD64 : Op::ADD; break;
        case Tok::Minus: op = wide ? Op::SUB64 : Op::SUB; break;
        case Tok::Star: op = wide ? Op::MUL64 : Op::MUL; break;
        case Tok::KwDiv: op = wide ? Op::DIV64 : Op::DIV; break;
        case Tok::KwMod: op = wide ? Op::MOD64 : Op::MOD; break;
        case Tok::KwAnd: op = Op::AND; break;
        case Tok::KwOr: op = Op::OR; break;
        case Tok::KwXor: op = Op::XOR; break;
        case Tok::KwShl: op = wide ? Op::SHL64 : Op::SHL; break;
        case Tok::KwShr: op = wide ? Op::SHR64 : Op::SHR; break;
        default: errorAt(at, "Operator not applicable to this operand type");
        }
        int t = plainTemp();
        if ((k == Tok::Plus || k == Tok::Minus) && r.isConst() && r.cv.i > INT32_MIN && r.cv.i <= INT32_MAX) {
            int a = toReg(l);
            int imm = static_cast<int>(k == Tok::Plus ? r.cv.i : -r.cv.i);
            emit(wide ? Op::ADDK64 : Op::ADDK, t, a, imm);
        } else if (k == Tok::Plus && l.isConst() && l.cv.i >= INT32_MIN && l.cv.i <= INT32_MAX) {
            int b = toReg(r);
            emit(wide ? Op::ADDK64 : Op::ADDK, t, b, static_cast<int>(l.cv.i));
        } else {
            int a = toReg(l), b = toReg(r);
            emit(op, t, a, b);
        }
        if (rtype == tCardinal) emit(Op::CVT, t, t, 0, 5);
        drop(l);
        drop(r);
        return regOp(rtype, t, true, false);
    }

    // Short-circuit and/or for Booleans.
    Operand logical(Tok k, Operand l, const Token& at, bool isTerm) {
        if (l.isConst()) {
            bool lv = l.cv.i != 0;
            // still parse the right side (it may have effects we skip)
            if ((k == Tok::KwAnd && !lv) || (k == Tok::KwOr && lv)) {
                int mark = pos();
                Operand r = isTerm ? factor() : term();
                if (!isBoolKind(r.type->kind)) incompatible(l.type, r.type);
                drop(r);
                fn_->p->code.resize(mark);
                fn_->p->debug.resize(mark);
                return intConst(lv, tBoolean);
            }
            Operand r = isTerm ? factor() : term();
            if (!isBoolKind(r.type->kind)) incompatible(l.type, r.type);
            if (r.isConst()) return intConst(r.cv.i != 0, tBoolean);
            return convert(std::move(r), tBoolean);
        }
        int t = plainTemp();
        int a = toReg(l);
        if (a != t) emit(Op::MOV, t, a);
        drop(l);
        int j = emit(k == Tok::KwAnd ? Op::JF : Op::JT, t, 0);
        Operand r = isTerm ? factor() : term();
        if (!isBoolKind(r.type->kind)) errorAt(at, "Incompatible types: 'Boolean' and '" + r.type->name + "'");
        int b = toReg(r);
        emit(Op::MOV, t, b);
        drop(r);
        patch(j, here());
        return regOp(tBoolean, t, true, false);
    }

    Operand simpleExpr() {
        Operand l;
        if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
            bool neg = tok_.kind == Tok::Minus;
            Token at = tok_;
            next();
            l = term();
            if (neg) l = negate(std::move(l), at);
            else if (!isInt(l.type) && !isFloat(l.type)) errorAt(at, "Operator not applicable to this operand type");
        } else {
            l = term();
        }
        for (;;) {
            Tok k = tok_.kind;
            if (k != Tok::Plus && k != Tok::Minus && k != Tok::KwOr && k != Tok::KwXor) return l;
            Token at = tok_;
            next();
            if (k == Tok::KwOr && isBoolKind(l.type->kind)) {
                l = logical(k, std::move(l), at, false);
                continue;
            }
            Operand r = term();
            l = binary(k, std::move(l), std::move(r), at);
        }
    }
    Operand negate(Operand o, const Token& at) {
        if (isFloat(o.type)) {
            if (o.isConst()) {
                o.cv.d = -o.cv.d;
                return o;
            }
            int a = toReg(o);
            int t = tempReg(tDouble);
            emit(Op::FNEG, t, a);
            drop(o);
            return regOp(tDouble, t, true, false);
        }
        if (!isInt(o.type)) errorAt(at, "Operator not applicable to this operand type");
        if (o.isConst()) {
            std::int64_t v = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(o.cv.i));
            return intConst(v, (v >= INT32_MIN && v <= INT32_MAX && !is64(o.type)) ? tInteger : tInt64);
        }
        Type* t = (is64(o.type) || o.type->kind == Kind::Cardinal) ? tInt64 : tInteger;
        int a = toReg(o);
        int r = plainTemp();
        emit(t == tInt64 ? Op::NEG64 : Op::NEG, r, a);
        drop(o);
        return regOp(t, r, true, false);
    }
    Operand term() {
        Operand l = factor();
        for (;;) {
            Tok k = tok_.kind;
            if (k != Tok::Star && k != Tok::Slash && k != Tok::KwDiv && k != Tok::KwMod && k != Tok::KwAnd &&
                k != Tok::KwShl && k != Tok::KwShr)
                return l;
            Token at = tok_;
            next();
            if (k == Tok::KwAnd && isBoolKind(l.type->kind)) {
                l = logical(k, std::move(l), at, true);
                continue;
            }
            Operand r = factor();
            l = binary(k, std::move(l), std::move(r), at);
        }
    }

    Operand factor() {
        Nest guard(*this);
        Token at = tok_;
        switch (tok_.kind) {
        case Tok::IntLit: {
            auto v = tok_.ival;
            next();
            return intConst(v);
        }
        case Tok::FloatLit: {
            ConstVal cv;
            cv.d = tok_.fval;
            next();
            return constOp(tDouble, cv);
        }
        case Tok::StrLit: {
            ConstVal cv;
            cv.s = tok_.text;
            next();
            if (cv.s.size() == 1) {
                cv.i = static_cast<unsigned char>(cv.s[0]);
                return constOp(tChar, cv);
            }
            return constOp(tString, cv);
        }
        case Tok::KwNil: {
            next();
            ConstVal cv;
            cv.isNil = true;
            return constOp(tNil, cv);
        }
        case Tok::LParen: {
            next();
            Operand o = expr();
            expect(Tok::RParen);
            return o;
        }
        case Tok::KwNot: {
            next();
            Operand o = factor();
            if (isBoolKind(o.type->kind)) {
                if (o.isConst()) return intConst(o.cv.i == 0, tBoolean);
                int a = toReg(o);
                int t = plainTemp();
                emit(Op::BNOT, t, a);
                drop(o);
                return regOp(tBoolean, t, true, false);
            }
            if (!isInt(o.type)) errorAt(at, "Operator not applicable to this operand type");
            Type* rt = o.type->kind == Kind::Int64 ? tInt64 : (o.type->kind == Kind::Cardinal ? tCardinal : tInteger);
            if (o.isConst()) return intConst(wrapTo(rt, ~o.cv.i), rt);
            int a = toReg(o);
            int t = plainTemp();
            emit(Op::NOT, t, a);
            if (rt == tCardinal) emit(Op::CVT, t, t, 0, 5);
            drop(o);
            return regOp(rt, t, true, false);
        }
        case Tok::LBracket: {
            next();
            Type* base;
            ConstVal cv = setConstructor(base);
            Type* st = newType(Kind::Set, "set");
            st->elem = base ? base : tByte;
            return constOp(st, cv);
        }
        case Tok::Minus: case Tok::Plus: {
            bool neg = tok_.kind == Tok::Minus;
            next();
            Operand o = factor();
            return neg ? negate(std::move(o), at) : o;
        }
        case Tok::At: error("The '@' operator is not supported");
        case Tok::Ident: {
            Loc l = designator(false);
            if (l.m == Loc::M::None) errorAt(at, "Expression expected but procedure call found");
            return load(l);
        }
        default: error("Expression expected but " + found() + " found");
        }
    }

    // ------------------------------------------------------------ designators
    // Parses an identifier with selectors. As a statement (`stmt`), calls of
    // procedures yield M::None.
    Loc designator(bool stmt) {
        Token at = tok_;
        std::string name = tok_.text;
        Symbol* s = lookup(tok_.lower);
        if (!s) error("Unknown identifier '" + name + "'");
        next();
        Loc l;
        switch (s->k) {
        case Symbol::K::Const: {
            s->used = true;
            l.m = Loc::M::Value;
            l.type = s->type;
            l.val = constOp(s->type, s->cv);
            break;
        }
        case Symbol::K::Var: l = varLoc(*s); break;
        case Symbol::K::Proc: {
            Proc* p = prog_->procs[s->proc].get();
            // inside a function, its name on the left of := is the result
            if (tok_.kind == Tok::Assign && p->result) {
                for (auto* f : fns_) {
                    if (f->p == p) {
                        f->resultAssigned = true;
                        if (f != fn_) error("Cannot assign to the result of an outer function");
                        l.m = Loc::M::ResultOf;
                        l.type = p->result;
                        l.reg = p->resultSlot;
                        return l;
                    }
                }
                error("Left side cannot be assigned to");
            }
            l = callProc(s->proc, at);
            break;
        }
        case Symbol::K::Builtin: l = builtinCall(s->builtin, at, stmt); break;
        case Symbol::K::Type: {
            if (tok_.kind == Tok::LParen) {
                next();
                Operand o = expr();
                expect(Tok::RParen);
                l.m = Loc::M::Value;
                l.val = typecast(std::move(o), s->type, at);
                l.type = l.val.type;
                break;
            }
            if (s->type->kind == Kind::Class && tok_.kind == Tok::Dot) {
                next();
                Token mt = tok_;
                std::string mname = ident();
                const ClassMember* m = s->type->cls->find(lowerAscii(mname));
                if (!m || m->form != ClassMember::Form::Constructor)
                    errorAt(mt, "Unknown identifier '" + mname + "'");
                int obj = tempReg(s->type);
                emit(Op::NEWOBJ, obj, classIndex(s->type->cls));
                std::vector<int> args{obj};
                memberArgs(*m, args);
                int li = static_cast<int>(fn_->p->argLists.size());
                fn_->p->argLists.push_back(args);
                emit(Op::CALLM, plainTemp(), static_cast<int>(m->id), li, 0);
                l.m = Loc::M::Value;
                l.type = s->type;
                l.val = regOp(s->type, obj, true, true);
                break;
            }
            errorAt(at, "Expression expected but type '" + name + "' found");
        }
        }
        return selectors(std::move(l), stmt);
    }

    Loc selectors(Loc l, bool stmt) {
        for (;;) {
            if (tok_.kind == Tok::LBracket) {
                if (!l.type) error("Array type required");
                next();
                for (;;) {
                    Token it = tok_;
                    if (l.type->kind == Kind::StaticArray || l.type->kind == Kind::DynArray) {
                        int agg = aggReg(l);
                        Operand ix = expr();
                        Type* idxType = l.type->kind == Kind::StaticArray ? l.type->index : tInteger;
                        if (!isOrd(ix.type) || !sameOrdinalFamily(idxType, ix.type))
                            errorAt(it, "Incompatible types: '" + idxType->name + "' and '" + ix.type->name + "'");
                        if (ix.isConst() && l.type->kind == Kind::StaticArray &&
                            (ix.cv.i < l.type->lo || ix.cv.i > l.type->hi))
                            errorAt(it, "Constant expression violates subrange bounds");
                        int ir = toReg(ix);
                        Loc e;
                        e.m = Loc::M::Elem;
                        e.type = l.type->elem;
                        e.reg = agg;
                        e.idx = ir;
                        e.readOnly = l.readOnly;
                        l = e;
                    } else if (isStr(l.type)) {
                        Operand ix = expr();
                        if (!isInt(ix.type)) errorAt(it, "Incompatible types: 'Integer' and '" + ix.type->name + "'");
                        int ir = toReg(ix);
                        Loc e;
                        e.m = Loc::M::StrChar;
                        e.type = tChar;
                        e.base = std::make_shared<Loc>(l);
                        e.idx = ir;
                        e.readOnly = l.readOnly;
                        l = e;
                    } else if (l.type->kind == Kind::Class) {
                        error("Class does not have a default property");
                    } else {
                        error("Array type required");
                    }
                    if (!accept(Tok::Comma)) break;
                }
                expect(Tok::RBracket);
                continue;
            }
            if (tok_.kind == Tok::Dot) {
                if (!l.type) error("Record or object type required");
                next();
                Token ft = tok_;
                std::string fname = ident();
                std::string lower = lowerAscii(fname);
                if (l.type->kind == Kind::Record) {
                    int k = -1;
                    for (std::size_t i = 0; i < l.type->fields.size(); ++i)
                        if (lowerAscii(l.type->fields[i].name) == lower) k = static_cast<int>(i);
                    if (k < 0) errorAt(ft, "Unknown identifier '" + fname + "'");
                    int agg = aggReg(l);
                    Loc f;
                    f.m = Loc::M::Field;
                    f.type = l.type->fields[k].type;
                    f.reg = agg;
                    f.idx = k;
                    f.readOnly = l.readOnly;
                    l = f;
                    continue;
                }
                if (l.type->kind == Kind::Class) {
                    const ClassMember* m = l.type->cls->find(lower);
                    if (!m) errorAt(ft, "Unknown identifier '" + fname + "'");
                    Operand o = load(l);
                    int obj = toReg(o);
                    if (m->form == ClassMember::Form::Property) {
                        Loc p;
                        p.m = Loc::M::Prop;
                        p.member = m;
                        p.type = m->result;
                        p.readOnly = !m->writable;
                        p.propArgs = {obj};
                        if (m->indexed) {
                            expect(Tok::LBracket);
                            Operand ix = convert(expr(), tInteger);
                            p.propArgs.push_back(toReg(ix));
                            expect(Tok::RBracket);
                        }
                        l = p;
                        continue;
                    }
                    std::vector<int> args{obj};
                    memberArgs(*m, args);
                    int li = static_cast<int>(fn_->p->argLists.size());
                    fn_->p->argLists.push_back(args);
                    Type* rt = m->result;
                    int dst = rt ? tempReg(rt) : plainTemp();
                    emit(Op::CALLM, dst, static_cast<int>(m->id), li, 0);
                    if (!rt) {
                        if (!stmt) error("Expression expected but procedure call found");
                        Loc none;
                        return none;
                    }
                    Loc v;
                    v.m = Loc::M::Value;
                    v.type = rt;
                    v.val = regOp(rt, dst, true, managed(rt));
                    l = v;
                    continue;
                }
                errorAt(ft, "Record, object or class type required");
            }
            if (tok_.kind == Tok::Caret) error("Pointers are not supported");
            return l;
        }
    }
    void memberArgs(const ClassMember& m, std::vector<int>& args) {
        std::size_t n = 0;
        if (accept(Tok::LParen)) {
            if (tok_.kind != Tok::RParen) {
                do {
                    if (n >= m.params.size()) error("Too many actual parameters");
                    if (m.varargsFmt && n == 1) {
                        formatArgs(args);
                    } else {
                        Token argAt = tok_;
                        Operand o = convertAt(expr(), m.params[n], argAt);
                        args.push_back(toReg(o));  // members borrow their arguments
                    }
                    ++n;
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen);
        }
        if (n < m.params.size()) error("Not enough actual parameters");
    }
    // [a, b, c] for Format: count, then (reg, tag) pairs.
    void formatArgs(std::vector<int>& args) {
        expect(Tok::LBracket);
        std::vector<int> pairs;
        if (tok_.kind != Tok::RBracket) {
            do {
                Operand o = expr();
                FormatTag tag;
                Kind k = o.type->kind;
                if (k == Kind::Int64) tag = FormatTag::Int64;
                else if (isIntegerKind(k) || k == Kind::Enum) tag = FormatTag::Int;
                else if (k == Kind::Double) tag = FormatTag::Float;
                else if (k == Kind::Char) tag = FormatTag::Char;
                else if (isBoolKind(k)) tag = FormatTag::Bool;
                else if (isStr(o.type)) tag = FormatTag::String;
                else if (k == Kind::Class || k == Kind::Nil) tag = FormatTag::Object;
                else error("Type not allowed in an array of const");
                if (k == Kind::Nil) o = convert(std::move(o), tPointer);
                pairs.push_back(toReg(o));
                pairs.push_back(static_cast<int>(tag));
            } while (accept(Tok::Comma));
        }
        expect(Tok::RBracket);
        args.push_back(static_cast<int>(pairs.size() / 2));
        args.insert(args.end(), pairs.begin(), pairs.end());
    }

    Operand typecast(Operand o, Type* to, const Token& at) {
        Type* from = o.type;
        if (isOrd(to) && (isOrd(from))) {
            if (o.isConst()) {
                std::int64_t v = o.cv.i;
                auto [lo, hi] = rangeOf(to);
                if (to->kind != Kind::Int64 && (v < lo || v > hi)) {
                    // wrap like a hard cast
                    switch (to->kind) {
                    case Kind::Byte: case Kind::Char: v = static_cast<std::uint8_t>(v); break;
                    case Kind::ShortInt: v = static_cast<std::int8_t>(v); break;
                    case Kind::Word: v = static_cast<std::uint16_t>(v); break;
                    case Kind::SmallInt: v = static_cast<std::int16_t>(v); break;
                    case Kind::Integer: case Kind::LongBool: v = static_cast<std::int32_t>(v); break;
                    case Kind::Cardinal: v = static_cast<std::uint32_t>(v); break;
                    case Kind::Boolean: v = v != 0; break;
                    default: break;
                    }
                }
                ConstVal cv;
                cv.i = v;
                return constOp(to, cv);
            }
            int code = narrowCode(to->kind);
            int r = toReg(o);
            if (code >= 0 && to->kind != Kind::Enum) {
                int t = plainTemp();
                emit(Op::CVT, t, r, 0, code);
                drop(o);
                return regOp(to, t, true, false);
            }
            o.type = to;
            return o;
        }
        if (to->kind == Kind::PChar && (isStr(from) || from->kind == Kind::Char || from->kind == Kind::Nil))
            return convert(std::move(o), to);
        if (to->kind == Kind::String && (isStr(from) || from->kind == Kind::Char)) return convert(std::move(o), to);
        if (isFloat(to) && (isFloat(from) || isInt(from))) return convert(std::move(o), to);
        if (to->kind == Kind::Class && from->kind == Kind::Class) {
            o.type = to;
            return o;
        }
        if (to == from) return o;
        errorAt(at, "Invalid typecast");
    }

    // Arguments of a call to a script, native or external routine.
    Loc callProc(int procIndex, const Token& at) {
        Proc* p = prog_->procs[procIndex].get();
        std::vector<int> args;
        std::vector<Operand> keep;
        std::size_t n = 0;
        if (accept(Tok::LParen)) {
            if (tok_.kind != Tok::RParen) {
                do {
                    if (n >= p->params.size()) error("Too many actual parameters");
                    const ParamInfo& pi = p->params[n];
                    if (pi.byRef) {
                        Token vt = tok_;
                        if (tok_.kind != Tok::Ident) error("Variable required");
                        Loc l = designator(false);
                        if (l.m == Loc::M::Value || l.m == Loc::M::Prop || l.m == Loc::M::StrChar ||
                            l.m == Loc::M::None)
                            errorAt(vt, "Variable required");
                        if (l.type != pi.type && !(l.type->kind == pi.type->kind && l.type->name == pi.type->name))
                            errorAt(vt, "Types of actual and formal var parameters must be identical");
                        if (!l.loopControl.empty())
                            errorAt(vt, "Assignment to FOR-Loop variable '" + l.loopControl + "'");
                        if (l.readOnly) errorAt(vt, "Constant object cannot be passed as var parameter");
                        args.push_back(addressOf(l));
                    } else {
                        Token argAt = tok_;
                        Operand o = convertAt(expr(), pi.type, argAt);
                        bool needOwned = p->kind == ProcKind::Script && managed(pi.type);
                        args.push_back(needOwned ? ownedReg(o) : toReg(o));
                        keep.push_back(o);
                    }
                    ++n;
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen);
        }
        if (n < p->params.size()) errorAt(at, "Not enough actual parameters");
        int li = static_cast<int>(fn_->p->argLists.size());
        fn_->p->argLists.push_back(args);
        int dst = p->result ? tempReg(p->result) : plainTemp();
        Op op = p->kind == ProcKind::Script ? Op::CALL : p->kind == ProcKind::Native ? Op::CALLN : Op::CALLX;
        int hops = 0;
        if (p->kind == ProcKind::Script && p->level >= 2) hops = fn_->level - p->level + 1;
        emit(op, dst, procIndex, li, hops);
        for (auto& o : keep) drop(o);
        Loc l;
        if (!p->result) return l;
        l.m = Loc::M::Value;
        l.type = p->result;
        l.val = regOp(p->result, dst, true, managed(p->result));
        return l;
    }

    // ------------------------------------------------------------ builtins
    Operand arg() { return expr(); }
    Loc valueLoc(Operand o) {
        Loc l;
        l.m = Loc::M::Value;
        l.type = o.type;
        l.val = std::move(o);
        return l;
    }
    Loc callB(Builtin b, Type* result, std::vector<int> args) {
        int li = static_cast<int>(fn_->p->argLists.size());
        fn_->p->argLists.push_back(std::move(args));
        int dst = result ? tempReg(result) : plainTemp();
        emit(Op::CALLB, dst, static_cast<int>(b), li);
        if (!result) return Loc{};
        return valueLoc(regOp(result, dst, true, managed(result)));
    }
    Loc varArgLoc() {
        Token vt = tok_;
        if (tok_.kind != Tok::Ident) error("Variable required");
        Loc l = designator(false);
        if (l.m == Loc::M::Value || l.m == Loc::M::None || l.m == Loc::M::Prop) errorAt(vt, "Variable required");
        if (!l.loopControl.empty()) errorAt(vt, "Assignment to FOR-Loop variable '" + l.loopControl + "'");
        if (l.readOnly) errorAt(vt, "Left side cannot be assigned to");
        return l;
    }

    Loc builtinCall(Builtin b, const Token& at, bool stmt) {
        auto open = [&]() { expect(Tok::LParen); };
        auto close = [&]() { expect(Tok::RParen); };
        auto strArg = [&]() {
            Operand o = convert(arg(), tString);
            return o;
        };
        auto intArg = [&]() {
            Operand o = arg();
            if (!isInt(o.type)) incompatible(tInteger, o.type);
            return o;
        };
        auto reg = [&](Operand& o) { return toReg(o); };
        switch (b) {
        case Builtin::Exit: {
            if (!fn_->finallyLoops.empty()) errorAt(at, "Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause");
            if (accept(Tok::LParen)) {
                Fn& f = *fn_;
                if (!f.p->result) error("Too many actual parameters");
                Operand v = arg();
                close();
                Loc r;
                r.m = Loc::M::ResultOf;
                r.type = f.p->result;
                r.reg = f.p->resultSlot;
                store(r, std::move(v), at);
                f.resultAssigned = true;
            }
            jumpOut(fn_->tries.size(), fn_->exitJumps);
            return Loc{};
        }
        case Builtin::Break: case Builtin::Continue: {
            if (fn_->loops.empty()) errorAt(at, "BREAK or CONTINUE outside of loop");
            if (!fn_->finallyLoops.empty() && fn_->finallyLoops.back() >= fn_->loops.size())
                errorAt(at, "Cannot BREAK, CONTINUE or EXIT out of a FINALLY clause");
            auto& lp = fn_->loops.back();
            jumpOut(fn_->tries.size() - lp.tryDepth, b == Builtin::Break ? lp.breaks : lp.continues);
            return Loc{};
        }
        case Builtin::Inc: case Builtin::Dec: {
            open();
            Loc l = varArgLoc();
            if (!isOrd(l.type)) errorAt(at, "Ordinal type required");
            Operand step = intConst(1);
            if (accept(Tok::Comma)) step = intArg();
            close();
            if (b == Builtin::Dec) step = negate(std::move(step), at);
            bool wide = is64(l.type) || l.type->kind == Kind::Cardinal;
            if (l.m == Loc::M::Reg && step.isConst() && step.cv.i >= INT32_MIN && step.cv.i <= INT32_MAX) {
                emit(wide ? Op::ADDK64 : Op::ADDK, l.reg, l.reg, static_cast<int>(step.cv.i));
                int nc = narrowCode(l.type->kind);
                if (nc >= 0 && nc != 4) emit(Op::CVT, l.reg, l.reg, 0, nc);
                return Loc{};
            }
            Operand cur = load(l);
            Operand asInt = cur;
            asInt.type = wide ? tInt64 : tInteger;
            Operand sum = binary(Tok::Plus, asInt, std::move(step), at);
            sum = typecast(std::move(sum), l.type, at);
            store(l, std::move(sum), at);
            return Loc{};
        }
        case Builtin::SetLengthStr: {
            open();
            Loc l = varArgLoc();
            expect(Tok::Comma);
            Operand n = intArg();
            close();
            int ref = addressOf(l);
            if (l.type->kind == Kind::String)
                return callB(Builtin::SetLengthStr, nullptr, {ref, reg(n)});
            if (l.type->kind == Kind::DynArray)
                return callB(Builtin::SetLengthArr, nullptr, {ref, reg(n), typeIndex(l.type)});
            errorAt(at, "Incompatible types");
        }
        case Builtin::Delete: {
            open();
            Loc l = varArgLoc();
            if (l.type->kind != Kind::String) incompatible(tString, l.type);
            int ref = addressOf(l);
            expect(Tok::Comma);
            Operand i = intArg();
            expect(Tok::Comma);
            Operand n = intArg();
            close();
            return callB(b, nullptr, {ref, reg(i), reg(n)});
        }
        case Builtin::Insert: {
            open();
            Operand s = strArg();
            expect(Tok::Comma);
            Loc l = varArgLoc();
            if (l.type->kind != Kind::String) incompatible(tString, l.type);
            int ref = addressOf(l);
            expect(Tok::Comma);
            Operand i = intArg();
            close();
            return callB(b, nullptr, {reg(s), ref, reg(i)});
        }
        case Builtin::Length: {
            open();
            Operand o = arg();
            close();
            Kind k = o.type->kind;
            if (k == Kind::StaticArray) return valueLoc(intConst(static_cast<std::int64_t>(o.type->count())));
            if (o.isConst() && isStr(o.type)) return valueLoc(intConst(static_cast<std::int64_t>(o.cv.s.size())));
            if (k == Kind::Char && o.isConst()) return valueLoc(intConst(1));
            int t = plainTemp();
            if (isStr(o.type)) emit(Op::SLEN, t, reg(o));
            else if (k == Kind::DynArray) emit(Op::ALEN, t, reg(o));
            else errorAt(at, "Incompatible types");
            drop(o);
            return valueLoc(regOp(tInteger, t, true, false));
        }
        case Builtin::High: case Builtin::Low: {
            open();
            Type* t = nullptr;
            Operand o;
            Symbol* s = tok_.kind == Tok::Ident ? lookup(tok_.lower) : nullptr;
            if (s && s->k == Symbol::K::Type) {
                next();
                t = s->type;
            } else {
                o = arg();
                t = o.type;
            }
            close();
            bool hi = b == Builtin::High;
            if (t->kind == Kind::StaticArray) return valueLoc(intConst(hi ? t->hi : t->lo, t->index));
            if (isOrd(t)) {
                auto [lo, h] = rangeOf(t);
                return valueLoc(intConst(hi ? h : lo, t));
            }
            if (t->kind == Kind::DynArray || isStr(t)) {
                if (!hi) return valueLoc(intConst(t->kind == Kind::DynArray ? 0 : 1));
                if (o.m == Operand::M::None) errorAt(at, "Variable required");
                int r = plainTemp();
                emit(t->kind == Kind::DynArray ? Op::ALEN : Op::SLEN, r, reg(o));
                if (t->kind == Kind::DynArray) emit(Op::ADDK, r, r, -1);
                drop(o);
                return valueLoc(regOp(tInteger, r, true, false));
            }
            errorAt(at, "Ordinal type required");
        }
        case Builtin::Ord: {
            open();
            Operand o = arg();
            close();
            if (!isOrd(o.type)) errorAt(at, "Ordinal type required");
            Type* rt = is64(o.type) ? tInt64 : (o.type->kind == Kind::Cardinal ? tCardinal : tInteger);
            if (o.type->kind == Kind::LongBool) return valueLoc(typecast(std::move(o), tInteger, at));
            o.type = rt;
            return valueLoc(std::move(o));
        }
        case Builtin::Chr: {
            open();
            Operand o = intArg();
            close();
            return valueLoc(typecast(std::move(o), tChar, at));
        }
        case Builtin::Succ: case Builtin::Pred: {
            open();
            Operand o = arg();
            close();
            if (!isOrd(o.type)) errorAt(at, "Ordinal type required");
            Type* t = o.type;
            Operand asInt = o;
            asInt.type = is64(t) ? tInt64 : tInteger;
            Operand r = binary(b == Builtin::Succ ? Tok::Plus : Tok::Minus, asInt, intConst(1), at);
            if (r.isConst()) {
                auto [lo, hi] = rangeOf(t);
                if (r.cv.i < lo || r.cv.i > hi) errorAt(at, "Constant expression violates subrange bounds");
                r.type = t;
                return valueLoc(r);
            }
            return valueLoc(typecast(std::move(r), t, at));
        }
        case Builtin::Abs: {
            open();
            Operand o = arg();
            close();
            if (isFloat(o.type)) {
                if (o.isConst()) {
                    o.cv.d = std::fabs(o.cv.d);
                    return valueLoc(o);
                }
                std::vector<int> a{reg(o)};
                return callB(Builtin::Abs, tDouble, a);
            }
            if (!isInt(o.type)) errorAt(at, "Incompatible types");
            if (o.isConst()) return valueLoc(intConst(o.cv.i < 0 ? -o.cv.i : o.cv.i, o.type));
            Type* t = is64(o.type) ? tInt64 : tInteger;
            int r = plainTemp();
            int src = reg(o);
            emit(Op::MOV, r, src);
            int j = emit(Op::JGEK, r, 0, 0);
            emit(t == tInt64 ? Op::NEG64 : Op::NEG, r, r);
            patch(j, here());
            drop(o);
            return valueLoc(regOp(t, r, true, false));
        }
        case Builtin::Sqr: {
            open();
            Operand o = arg();
            close();
            if (!isFloat(o.type) && !isInt(o.type)) errorAt(at, "Incompatible types");
            if (!o.isConst()) {
                int r = reg(o);
                Operand copy = regOp(o.type, r, false, false);
                Operand res = binary(Tok::Star, copy, copy, at);
                drop(o);
                return valueLoc(res);
            }
            return valueLoc(binary(Tok::Star, o, o, at));
        }
        case Builtin::Odd: {
            open();
            Operand o = intArg();
            close();
            if (o.isConst()) return valueLoc(intConst(o.cv.i & 1, tBoolean));
            int r = plainTemp();
            Operand one = intConst(1);
            int onereg = reg(one);
            emit(Op::AND, r, reg(o), onereg);
            drop(one);
            drop(o);
            return valueLoc(regOp(tBoolean, r, true, false));
        }
        case Builtin::Assigned: {
            open();
            Operand o = arg();
            close();
            if (o.type->kind != Kind::Class && o.type->kind != Kind::DynArray && o.type->kind != Kind::Pointer &&
                o.type->kind != Kind::PChar)
                errorAt(at, "Incompatible types");
            int r = plainTemp();
            emit(Op::NEK, r, reg(o), 0);
            drop(o);
            return valueLoc(regOp(tBoolean, r, true, false));
        }
        case Builtin::Format: {
            open();
            Operand f = strArg();
            expect(Tok::Comma);
            std::vector<int> args{reg(f)};
            formatArgs(args);
            close();
            return callB(b, tString, args);
        }
        default: break;
        }
        // plain calls with fixed signatures
        struct Sig {
            Builtin b;
            std::vector<Type*> params;
            Type* result;
            std::size_t optional = 0;  // trailing optional params
        };
        Sig sig{b, {}, nullptr};
        switch (b) {
        case Builtin::IntToStr: sig = {b, {tInt64}, tString}; break;
        case Builtin::StrToInt: sig = {b, {tString}, tInteger}; break;
        case Builtin::StrToIntDef: sig = {b, {tString, tInteger}, tInteger}; break;
        case Builtin::IntToHex: sig = {b, {tInt64, tInteger}, tString}; break;
        case Builtin::FloatToStr: sig = {b, {tDouble}, tString}; break;
        case Builtin::StrToFloat: sig = {b, {tString}, tDouble}; break;
        case Builtin::Copy: sig = {b, {tString, tInteger, tInteger}, tString, 1}; break;
        case Builtin::Pos: sig = {b, {tString, tString}, tInteger}; break;
        case Builtin::UpperCase: case Builtin::LowerCase: case Builtin::Trim: case Builtin::TrimLeft:
        case Builtin::TrimRight: case Builtin::QuotedStr: sig = {b, {tString}, tString}; break;
        case Builtin::Sleep: sig = {b, {tInteger}, nullptr}; break;
        case Builtin::GetTickCount: sig = {b, {}, tCardinal}; break;
        case Builtin::Round: case Builtin::Trunc: sig = {b, {tDouble}, tInt64}; break;
        case Builtin::Sqrt: case Builtin::Sin: case Builtin::Cos: case Builtin::Exp: case Builtin::Ln:
        case Builtin::Frac: case Builtin::Int: sig = {b, {tDouble}, tDouble}; break;
        case Builtin::StringOfChar: sig = {b, {tChar, tInteger}, tString}; break;
        case Builtin::CompareText: case Builtin::CompareStr: sig = {b, {tString, tString}, tInteger}; break;
        case Builtin::SameText: sig = {b, {tString, tString}, tBoolean}; break;
        case Builtin::BoolToStr: sig = {b, {tBoolean, tBoolean}, tString, 1}; break;
        case Builtin::IntPower: sig = {b, {tDouble, tInteger}, tDouble}; break;
        default: errorAt(at, "Unsupported built-in");
        }
        std::vector<Operand> ops;
        if (accept(Tok::LParen)) {
            if (tok_.kind != Tok::RParen) {
                do {
                    if (ops.size() >= sig.params.size()) error("Too many actual parameters");
                    Token pt = tok_;
                    Operand o = arg();
                    Type* want = sig.params[ops.size()];
                    if (want == tInt64 && !isInt(o.type)) errorAt(pt, "Incompatible types: 'Integer' and '" + o.type->name + "'");
                    // IntToHex of a 32-bit value shows 32 bits
                    if (b == Builtin::IntToHex && ops.empty() && !is64(o.type)) o = typecast(std::move(o), tCardinal, pt);
                    ops.push_back(convertAt(std::move(o), want, pt));
                } while (accept(Tok::Comma));
            }
            expect(Tok::RParen);
        }
        if (ops.size() + sig.optional < sig.params.size()) errorAt(at, "Not enough actual parameters");
        if (b == Builtin::Copy && ops.size() == 2) ops.push_back(intConst(INT32_MAX));
        if (b == Builtin::BoolToStr && ops.size() == 1) ops.push_back(intConst(0, tBoolean));
        (void)stmt;
        std::vector<int> regs;
        for (auto& o : ops) regs.push_back(reg(o));
        Loc r = callB(b, sig.result, regs);
        for (auto& o : ops) drop(o);
        return r;
    }

    // Leaves `depth` enclosing try blocks (running finally blocks on the way)
    // and jumps to a label patched later via `jumps`.
    void jumpOut(std::size_t depth, std::vector<int>& jumps) {
        auto& tries = fn_->tries;
        for (std::size_t k = 0; k < depth; ++k) {
            TryRec& t = tries[tries.size() - 1 - k];
            emit(Op::POPTRY);
            // Whether the block has a finally part is known only at its end:
            // an except block turns these two into no-ops there.
            int set = emit(Op::LDI, t.pending, 0);
            t.pendingSets.push_back(set);
            t.finallyJumps.push_back(emit(Op::JMP, 0));
            fn_->p->code[set].b = pos();  // continue here after the finally block
            here();
        }
        jumps.push_back(emit(Op::JMP, 0));
    }

    // ------------------------------------------------------------ statements
    void lineMark() {
        Position p = posOf(tok_);
        prog_->positions.push_back(p);
        lastPos_ = p;
        int pi = static_cast<int>(prog_->positions.size() - 1);
        prog_->lineRecords.push_back(pi);
        curPos_ = pi;  // run-time errors point at the statement they happen in
        emit(Op::LINE, static_cast<int>(prog_->lineRecords.size() - 1));
    }
    void statementList(std::initializer_list<Tok> enders) {
        for (;;) {
            statement();
            if (accept(Tok::Semi)) continue;
            for (Tok e : enders)
                if (tok_.kind == e) return;
            error("';' expected but " + found() + " found");
        }
    }
    void statement() {
        Nest guard(*this);
        switch (tok_.kind) {
        case Tok::Semi: case Tok::KwEnd: case Tok::KwUntil: case Tok::KwExcept: case Tok::KwFinally:
        case Tok::KwElse:
            return;
        default: break;
        }
        if (tok_.kind != Tok::KwBegin) lineMark();
        Token at = tok_;
        switch (tok_.kind) {
        case Tok::KwBegin:
            next();
            statementList({Tok::KwEnd});
            expect(Tok::KwEnd);
            return;
        case Tok::KwIf: ifStmt(); return;
        case Tok::KwWhile: whileStmt(); return;
        case Tok::KwRepeat: repeatStmt(); return;
        case Tok::KwFor: forStmt(); return;
        case Tok::KwCase: caseStmt(); return;
        case Tok::KwTry: tryStmt(); return;
        case Tok::KwRaise: raiseStmt(); return;
        case Tok::KwWith: error("'with' statements are not supported");
        case Tok::KwGoto: error("'goto' is not supported");
        case Tok::Ident: break;
        default: error("Statement expected but " + found() + " found");
        }
        Loc l = designator(true);
        if (tok_.kind == Tok::Assign) {
            Token as = tok_;
            next();
            Operand v = expr();
            if (l.m == Loc::M::ResultOf) fn_->resultAssigned = true;
            store(l, std::move(v), as);
            return;
        }
        if (l.m == Loc::M::Value && l.val.m == Operand::M::Reg && l.val.temp) {
            drop(l.val);  // function called for its effect
            return;
        }
        if (l.m != Loc::M::None && l.m != Loc::M::Value) errorAt(at, "Statement expected but expression found");
        if (l.m == Loc::M::Value && l.val.isConst()) errorAt(at, "Statement expected but expression found");
    }
    // Condition jump: emits a jump taken when `cond` is false; returns its index.
    int jumpIfFalse(Operand c, const Token& at) {
        if (!isBoolKind(c.type->kind)) errorAt(at, "Type of expression must be BOOLEAN");
        if (c.isConst()) {
            if (c.cv.i) return -1;
            return emit(Op::JMP, 0);
        }
        auto& code = fn_->p->code;
        if (c.temp && !code.empty() && code.back().a == c.reg && fn_->lastLabel < pos()) {
            Instr& in = code.back();
            static const std::pair<Op, Op> fuse[] = {
                {Op::EQ, Op::JNE}, {Op::NE, Op::JEQ}, {Op::LT, Op::JGE}, {Op::LE, Op::JGT}, {Op::GT, Op::JLE},
                {Op::GE, Op::JLT}, {Op::EQK, Op::JNEK}, {Op::NEK, Op::JEQK}, {Op::LTK, Op::JGEK},
                {Op::LEK, Op::JGTK}, {Op::GTK, Op::JLEK}, {Op::GEK, Op::JLTK}};
            for (auto [cmp, jmp] : fuse) {
                if (in.op == cmp) {
                    in.op = jmp;
                    in.a = in.b;
                    in.b = in.c;
                    in.c = 0;
                    drop(c);
                    return pos() - 1;
                }
            }
        }
        int r = toReg(c);
        drop(c);
        return emit(Op::JF, r, 0);
    }
    // An "else if" chain is compiled in a loop, so its length is not bounded
    // by the nesting limit.
    void ifStmt() {
        std::vector<int> ends;
        for (;;) {
            next();
            Token at = tok_;
            int j = jumpIfFalse(expr(), at);
            expect(Tok::KwThen);
            statement();
            if (tok_.kind != Tok::KwElse) {
                if (j >= 0) patch(j, here());
                break;
            }
            next();
            ends.push_back(emit(Op::JMP, 0));
            if (j >= 0) patch(j, here());
            if (tok_.kind == Tok::KwIf) {
                lineMark();
                continue;
            }
            statement();
            break;
        }
        patchHere(ends);
    }
    void whileStmt() {
        next();
        int top = here();
        Token at = tok_;
        int j = jumpIfFalse(expr(), at);
        expect(Tok::KwDo);
        fn_->loops.push_back(LoopRec{{}, {}, fn_->tries.size()});
        statement();
        emit(Op::JMPB, top);
        int end = here();
        if (j >= 0) patch(j, end);
        for (int b : fn_->loops.back().breaks) patch(b, end);
        for (int c : fn_->loops.back().continues) patch(c, top);
        fn_->loops.pop_back();
    }
    void repeatStmt() {
        next();
        int top = here();
        fn_->loops.push_back(LoopRec{{}, {}, fn_->tries.size()});
        statementList({Tok::KwUntil});
        expect(Tok::KwUntil);
        int cont = here();
        Token at = tok_;
        int j = jumpIfFalse(expr(), at);
        int exitJump = emit(Op::JMP, 0);
        if (j >= 0) patch(j, pos());
        emit(Op::JMPB, top);
        int end = here();
        patch(exitJump, end);
        for (int b : fn_->loops.back().breaks) patch(b, end);
        for (int c : fn_->loops.back().continues) patch(c, cont);
        fn_->loops.pop_back();
    }
    void forStmt() {
        next();
        Token vt = tok_;
        if (tok_.kind != Tok::Ident) error("Identifier expected but " + found() + " found");
        Symbol* s = lookup(tok_.lower);
        if (!s) error("Unknown identifier '" + tok_.text + "'");
        if (s->k != Symbol::K::Var || s->byRef || s->level != fn_->level || !isOrd(s->type))
            error("For loop control variable must be simple local variable");
        next();
        Loc v = varLoc(*s);
        expect(Tok::Assign);
        Operand from = expr();
        bool down = false;
        if (accept(Tok::KwDownto)) down = true;
        else expect(Tok::KwTo);
        Operand to = convert(expr(), s->type);
        expect(Tok::KwDo);
        store(v, std::move(from), vt);
        int limit = newReg(false);
        {
            Loc lim;
            lim.m = Loc::M::Reg;
            lim.type = s->type;
            lim.reg = limit;
            if (to.m == Operand::M::Reg) {
                emit(Op::MOV, limit, to.reg);
                drop(to);
            } else {
                store(lim, std::move(to), vt);
            }
        }
        int skip = emit(down ? Op::JLT : Op::JGT, v.reg, limit, 0);
        int top = here();
        fn_->loops.push_back(LoopRec{{}, {}, fn_->tries.size()});
        bool wasControl = s->loopControl;
        s->loopControl = true;
        statement();
        s->loopControl = wasControl;
        int cont = here();
        emit(down ? Op::FORD : Op::FORI, v.reg, limit, top);
        int end = here();
        patch(skip, end);
        for (int b : fn_->loops.back().breaks) patch(b, end);
        for (int c : fn_->loops.back().continues) patch(c, cont);
        fn_->loops.pop_back();
    }
    // A conditional jump comparing a register with a constant; returns it for patching.
    int jumpCompare(Op withImmediate, Op withRegister, int reg, std::int64_t value) {
        if (value >= INT32_MIN && value <= INT32_MAX) return emit(withImmediate, reg, static_cast<int>(value), 0);
        int k = plainTemp();
        loadInt(k, value);
        int j = emit(withRegister, reg, k, 0);
        freeReg(k, false);
        return j;
    }
    void caseStmt() {
        next();
        Token at = tok_;
        Operand sel = expr();
        if (!isOrd(sel.type) && !isStr(sel.type)) errorAt(at, "Ordinal type required");
        bool strCase = isStr(sel.type);
        int sr;
        {
            int r = toReg(sel);
            sr = newReg(managed(sel.type));
            emit(managed(sel.type) ? Op::MOVM : Op::MOV, sr, r);
            drop(sel);
        }
        Type* selType = sel.type;
        expect(Tok::KwOf);
        std::vector<int> ends;
        std::vector<std::pair<std::int64_t, std::int64_t>> seen;
        auto claim = [&](std::int64_t lo, std::int64_t hi, const Token& lt) {
            for (auto& [a, b] : seen)
                if (lo <= b && a <= hi) errorAt(lt, "Duplicate case label");
            seen.push_back({lo, hi});
        };
        while (tok_.kind != Tok::KwElse && tok_.kind != Tok::KwEnd) {
            std::vector<int> toBody;
            do {
                Token lt = tok_;
                Operand a = expr();
                if (!a.isConst()) errorAt(lt, "Constant expression expected");
                if (strCase) {
                    a = convert(std::move(a), tString);
                    int t = plainTemp();
                    Operand s = regOp(tString, sr, false, false);
                    int kr = toReg(a);
                    emit(Op::SEQ, t, s.reg, kr);
                    drop(a);
                    toBody.push_back(emit(Op::JT, t, 0));
                    freeReg(t, false);
                    continue;
                }
                if (!sameOrdinalFamily(selType, a.type)) incompatible(selType, a.type);
                if (accept(Tok::DotDot)) {
                    Operand b = expr();
                    if (!b.isConst()) errorAt(lt, "Constant expression expected");
                    claim(a.cv.i, b.cv.i, lt);
                    int skip = jumpCompare(Op::JLTK, Op::JLT, sr, a.cv.i);
                    toBody.push_back(jumpCompare(Op::JLEK, Op::JLE, sr, b.cv.i));
                    patch(skip, here());
                } else {
                    claim(a.cv.i, a.cv.i, lt);
                    toBody.push_back(jumpCompare(Op::JEQK, Op::JEQ, sr, a.cv.i));
                }
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            int next_ = emit(Op::JMP, 0);
            patchHere(toBody);
            statement();
            ends.push_back(emit(Op::JMP, 0));
            patch(next_, here());
            if (!accept(Tok::Semi)) break;
        }
        if (accept(Tok::KwElse)) {
            statementList({Tok::KwEnd});
        }
        expect(Tok::KwEnd);
        patchHere(ends);
    }
    void tryStmt() {
        next();
        TryRec rec;
        rec.pending = newReg(false);
        newReg(true);  // the exception a finally block passes on
        int tryAt = emit(Op::TRY, 0, rec.pending, 0, 0);
        fn_->tries.push_back(rec);
        statementList({Tok::KwExcept, Tok::KwFinally});
        if (tok_.kind == Tok::KwFinally) {
            next();
            TryRec& t = fn_->tries.back();
            t.isFinally = true;
            fn_->p->code[tryAt].x = 1;
            emit(Op::POPTRY);
            emit(Op::LDI, t.pending, 0);
            int fin = here();
            fn_->p->code[tryAt].a = fin;
            TryRec done = fn_->tries.back();
            fn_->tries.pop_back();
            for (int j : done.finallyJumps) patch(j, fin);
            fn_->finallyLoops.push_back(fn_->loops.size());
            statementList({Tok::KwEnd});
            fn_->finallyLoops.pop_back();
            expect(Tok::KwEnd);
            emit(Op::ENDFIN, done.pending);
            return;
        }
        expect(Tok::KwExcept);
        for (int j : fn_->tries.back().finallyJumps) patch(j, j + 1);
        for (int l : fn_->tries.back().pendingSets) fn_->p->code[l].op = Op::NOP;
        fn_->tries.pop_back();
        emit(Op::POPTRY);
        int over = emit(Op::JMP, 0);
        int handler = here();
        fn_->p->code[tryAt].a = handler;
        int exc = newReg(true);
        emit(Op::GETEXC, exc);
        fn_->handlerExc.push_back(exc);
        std::vector<int> ends;
        if (tok_.kind == Tok::Ident && tok_.lower == "on") {
            while (tok_.kind == Tok::Ident && tok_.lower == "on") {
                next();
                Token nt = tok_;
                std::string name = ident();
                std::string varName;
                if (accept(Tok::Colon)) {
                    varName = name;
                    nt = tok_;
                    name = ident();
                }
                Symbol* cs = lookup(lowerAscii(name));
                if (!cs || cs->k != Symbol::K::Type || cs->type->kind != Kind::Class)
                    errorAt(nt, "Class type expected but '" + name + "' found");
                expect(Tok::KwDo);
                int t = plainTemp();
                emit(Op::ISCLASS, t, exc, classIndex(cs->type->cls));
                int skip = emit(Op::JF, t, 0);
                freeReg(t, false);
                scopes_.push_back(Scope{{}, fn_->level, scopes_.back().owner});
                if (!varName.empty()) {
                    Symbol v;
                    v.k = Symbol::K::Var;
                    v.type = cs->type;
                    v.level = fn_->level;
                    v.slot = exc;
                    v.readOnly = true;
                    v.used = true;
                    declare(varName, v, nt);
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
                emit(Op::RAISE, exc);  // no handler matched: pass it on
            }
        } else {
            statementList({Tok::KwEnd});
            ends.push_back(emit(Op::JMP, 0));
        }
        expect(Tok::KwEnd);
        fn_->handlerExc.pop_back();
        patchHere(ends);
        emit(Op::CLR, exc);
        patch(over, here());
    }
    void raiseStmt() {
        next();
        if (tok_.kind == Tok::Semi || tok_.kind == Tok::KwEnd || tok_.kind == Tok::KwElse ||
            tok_.kind == Tok::KwUntil || tok_.kind == Tok::KwExcept || tok_.kind == Tok::KwFinally) {
            if (fn_->handlerExc.empty()) error("Re-raising an exception only allowed in exception handler");
            int exc = fn_->handlerExc.back();
            int t = tempReg(tString);  // any managed slot
            emit(Op::MOVM, t, exc);
            emit(Op::RAISE, t);
            return;
        }
        Token at = tok_;
        Operand o = expr();
        if (o.type->kind != Kind::Class) errorAt(at, "Object type required");
        int r = ownedReg(o);
        emit(Op::RAISE, r);
        drop(o);
    }

    // ------------------------------------------------------------ declarations
    Type* typeSpec(const std::string& name = {}) {
        Nest guard(*this);
        accept(Tok::KwPacked);
        Token at = tok_;
        if (tok_.kind == Tok::Ident) {
            Symbol* s = lookup(tok_.lower);
            if (s && s->k == Symbol::K::Type) {
                next();
                if (s->type->kind == Kind::String && accept(Tok::LBracket)) {
                    Operand n = expr();
                    if (!n.isConst()) error("Constant expression expected");
                    expect(Tok::RBracket);
                }
                return s->type;
            }
            if (!s) error("Unknown identifier '" + tok_.text + "'");
            // subrange starting with a constant identifier
        }
        if (accept(Tok::KwArray)) {
            if (accept(Tok::KwOf)) {
                if (tok_.kind == Tok::KwConst) error("'array of const' is only available for Format");
                Type* e = typeSpec();
                Type* t = newType(Kind::DynArray, name.empty() ? "array of " + e->name : name);
                t->elem = e;
                return t;
            }
            expect(Tok::LBracket);
            std::vector<std::pair<std::int64_t, std::pair<std::int64_t, Type*>>> dims;
            do {
                Type* idx = nullptr;
                std::int64_t lo, hi;
                Symbol* s = tok_.kind == Tok::Ident ? lookup(tok_.lower) : nullptr;
                if (s && s->k == Symbol::K::Type) {
                    next();
                    if (!isOrd(s->type) || s->type->kind == Kind::Integer || s->type->kind == Kind::Cardinal ||
                        s->type->kind == Kind::Int64 || s->type->kind == Kind::LongBool)
                        errorAt(at, "Data type too large");
                    idx = s->type;
                    std::tie(lo, hi) = rangeOf(idx);
                } else {
                    Operand a = expr();
                    expect(Tok::DotDot);
                    Operand b = expr();
                    if (!a.isConst() || !b.isConst() || !isOrd(a.type)) errorAt(at, "Constant expression expected");
                    if (!sameOrdinalFamily(a.type, b.type)) incompatible(a.type, b.type);
                    lo = a.cv.i;
                    hi = b.cv.i;
                    idx = isInt(a.type) ? tInteger : a.type;
                    if (hi < lo) errorAt(at, "Low bound exceeds high bound");
                }
                dims.push_back({lo, {hi, idx}});
            } while (accept(Tok::Comma));
            expect(Tok::RBracket);
            expect(Tok::KwOf);
            Type* e = typeSpec();
            for (auto it = dims.rbegin(); it != dims.rend(); ++it) {
                Type* t = newType(Kind::StaticArray, "");
                t->lo = it->first;
                t->hi = it->second.first;
                t->index = it->second.second;
                t->elem = e;
                if (cellsOf(t) > kMaxAggregateCells) errorAt(at, "Data type too large");
                t->name = "array[" + std::to_string(t->lo) + ".." + std::to_string(t->hi) + "] of " + e->name;
                e = t;
            }
            if (!name.empty()) e->name = name;
            return e;
        }
        if (accept(Tok::KwRecord)) {
            Type* t = newType(Kind::Record, name.empty() ? "record" : name);
            while (tok_.kind != Tok::KwEnd) {
                std::vector<Token> names;
                do {
                    names.push_back(tok_);
                    ident();
                } while (accept(Tok::Comma));
                expect(Tok::Colon);
                Type* ft = typeSpec();
                for (auto& n : names) {
                    for (auto& f : t->fields)
                        if (lowerAscii(f.name) == n.lower) errorAt(n, "Identifier redeclared: '" + n.text + "'");
                    t->fields.push_back(Field{n.text, ft});
                }
                if (!accept(Tok::Semi)) break;
            }
            expect(Tok::KwEnd);
            if (cellsOf(t) > kMaxAggregateCells) errorAt(at, "Data type too large");
            return t;
        }
        if (accept(Tok::LParen)) {
            Type* t = newType(Kind::Enum, name.empty() ? "enum" : name);
            std::int64_t v = 0;
            do {
                Token nt = tok_;
                std::string n = ident();
                t->enumNames.push_back(n);
                ConstVal cv;
                cv.i = v++;
                Symbol s;
                s.k = Symbol::K::Const;
                s.type = t;
                s.cv = cv;
                declare(n, s, nt);
            } while (accept(Tok::Comma));
            expect(Tok::RParen);
            t->lo = 0;
            t->hi = v - 1;
            return t;
        }
        if (accept(Tok::KwSet)) {
            expect(Tok::KwOf);
            Type* base = typeSpec();
            if (!isOrd(base)) errorAt(at, "Ordinal type required");
            auto [lo, hi] = rangeOf(base);
            if (lo < 0 || hi > 63) errorAt(at, "Set variables hold at most 64 elements (0..63)");
            Type* t = newType(Kind::Set, name.empty() ? "set of " + base->name : name);
            t->elem = base;
            return t;
        }
        if (tok_.kind == Tok::Caret) error("Pointer types are not supported");
        if (tok_.kind == Tok::KwClass) error("Class declarations are not supported");
        // subrange lo..hi
        Operand a = expr();
        if (!a.isConst() || !isOrd(a.type)) errorAt(at, "Type expected");
        expect(Tok::DotDot);
        Operand b = expr();
        if (!b.isConst()) errorAt(at, "Constant expression expected");
        if (isInt(a.type)) return tInteger;
        return a.type;
    }

    void constSection() {
        next();
        while (tok_.kind == Tok::Ident) {
            Token nt = tok_;
            std::string name = ident();
            if (accept(Tok::Colon)) {
                Type* t = typeSpec();
                expect(Tok::Eq);
                typedConstant(name, t, nt, true);
            } else {
                expect(Tok::Eq);
                Token at = tok_;
                Operand o = expr();
                if (!o.isConst()) errorAt(at, "Constant expression expected");
                Symbol s;
                s.k = Symbol::K::Const;
                s.type = o.type->kind == Kind::Char && o.cv.s.size() == 1 ? tChar : o.type;
                s.cv = o.cv;
                declare(name, s, nt);
            }
            expect(Tok::Semi);
        }
    }
    // Typed constants and initialised variables are variables with a value
    // assigned at the start of their routine (globals: of the program).
    void typedConstant(const std::string& name, Type* t, const Token& nt, bool readOnly) {
        Symbol& s = declareVar(name, t, nt);
        s.readOnly = readOnly;
        s.used = true;
        Loc l = varLoc(s);
        initValue(l, t);
    }
    void initValue(Loc& l, Type* t) {
        if (t->kind == Kind::StaticArray || t->kind == Kind::Record) {
            expect(Tok::LParen);
            int agg = aggReg(l);
            if (t->kind == Kind::StaticArray) {
                for (std::int64_t i = t->lo; i <= t->hi; ++i) {
                    Loc e;
                    e.m = Loc::M::Elem;
                    e.type = t->elem;
                    e.reg = agg;
                    Operand ix = intConst(i);
                    e.idx = toReg(ix);
                    initValue(e, t->elem);
                    if (i < t->hi) expect(Tok::Comma);
                }
            } else {
                for (std::size_t i = 0; i < t->fields.size() && tok_.kind == Tok::Ident; ++i) {
                    Token ft = tok_;
                    std::string fname = ident();
                    expect(Tok::Colon);
                    int k = -1;
                    for (std::size_t j = 0; j < t->fields.size(); ++j)
                        if (lowerAscii(t->fields[j].name) == lowerAscii(fname)) k = static_cast<int>(j);
                    if (k < 0) errorAt(ft, "Unknown identifier '" + fname + "'");
                    Loc f;
                    f.m = Loc::M::Field;
                    f.type = t->fields[k].type;
                    f.reg = agg;
                    f.idx = k;
                    initValue(f, f.type);
                    if (!accept(Tok::Semi)) break;
                }
            }
            expect(Tok::RParen);
            return;
        }
        Token at = tok_;
        Operand o = expr();
        if (!o.isConst()) errorAt(at, "Constant expression expected");
        Loc w = l;
        w.readOnly = false;
        store(w, std::move(o), at);
    }
    Symbol& declareVar(const std::string& name, Type* t, const Token& nt) {
        Symbol s;
        s.k = Symbol::K::Var;
        s.type = t;
        s.level = fn_->level;
        s.slot = newReg(managed(t));
        s.isLocalVar = true;
        if (isAggregateKind(t->kind)) fn_->p->aggregateSlots.push_back({s.slot, t});
        if (fn_->level == 0) prog_->globals.push_back(GlobalVar{name, s.slot, t});
        return declare(name, s, nt);
    }
    void typeSection() {
        next();
        while (tok_.kind == Tok::Ident) {
            Token nt = tok_;
            std::string name = ident();
            expect(Tok::Eq);
            accept(Tok::KwType);
            Type* t = typeSpec(name);
            Symbol s;
            s.k = Symbol::K::Type;
            s.type = t;
            declare(name, s, nt);
            expect(Tok::Semi);
        }
    }
    void varSection() {
        next();
        while (tok_.kind == Tok::Ident) {
            std::vector<Token> names;
            do {
                names.push_back(tok_);
                ident();
            } while (accept(Tok::Comma));
            expect(Tok::Colon);
            Type* t = typeSpec();
            if (accept(Tok::Eq)) {
                if (names.size() != 1) error("';' expected but '=' found");
                typedConstant(names[0].text, t, names[0], false);
            } else {
                for (auto& n : names) declareVar(n.text, t, n);
            }
            expect(Tok::Semi);
        }
    }

    struct Header {
        std::string name;
        Token at;
        std::vector<ParamInfo> params;
        std::vector<std::pair<Token, bool>> paramNames;  // name, read-only (const)
        Type* result = nullptr;
        bool isFunction = false;
    };
    Header routineHeader() {
        Header h;
        h.isFunction = tok_.kind == Tok::KwFunction;
        next();
        h.at = tok_;
        h.name = ident();
        if (accept(Tok::LParen)) {
            if (tok_.kind != Tok::RParen) {
                do {
                    bool byRef = false, isConst = false;
                    if (accept(Tok::KwVar) || accept(Tok::KwOut)) byRef = true;
                    else if (accept(Tok::KwConst)) isConst = true;
                    std::vector<Token> names;
                    do {
                        names.push_back(tok_);
                        ident();
                    } while (accept(Tok::Comma));
                    expect(Tok::Colon);
                    Type* t = typeSpec();
                    for (auto& n : names) {
                        h.params.push_back(ParamInfo{t, byRef});
                        h.paramNames.push_back({n, isConst});
                    }
                } while (accept(Tok::Semi));
            }
            expect(Tok::RParen);
        }
        if (h.isFunction) {
            expect(Tok::Colon);
            h.result = typeSpec();
        }
        expect(Tok::Semi);
        return h;
    }
    bool directive(const char* word) {
        if (tok_.kind == Tok::Ident && tok_.lower == word) {
            next();
            expect(Tok::Semi);
            return true;
        }
        return false;
    }
    int newProc(const Header& h, ProcKind kind) {
        auto p = std::make_unique<Proc>();
        p->name = h.name;
        p->kind = kind;
        p->params = h.params;
        p->result = h.result;
        p->level = fn_->level + 1;
        prog_->procs.push_back(std::move(p));
        return static_cast<int>(prog_->procs.size() - 1);
    }
    // Declared by the host: header only, implemented natively.
    void nativeDeclaration(NativeFunction impl) {
        if (tok_.kind != Tok::KwProcedure && tok_.kind != Tok::KwFunction)
            error("'procedure' or 'function' expected but " + found() + " found");
        Header h = routineHeader();
        while (directive("stdcall") || directive("overload") || directive("register") || directive("cdecl")) {
        }
        int pi = newProc(h, ProcKind::Native);
        prog_->procs[pi]->implementation = std::move(impl);
        prog_->procs[pi]->level = 1;
        prog_->procs[pi]->defined = true;
        Symbol s;
        s.k = Symbol::K::Proc;
        s.proc = pi;
        declare(h.name, s, h.at);
    }
    void askKeepGoing() {
        if (opts_.keepGoing && !opts_.keepGoing()) error("Compilation stopped");
    }

    void routine() {
        askKeepGoing();
        // A routine declared inside a routine is compiled by recursion like a
        // nested expression, so it counts against the same limit.
        Nest guard(*this);
        Header h = routineHeader();
        Symbol* existing = nullptr;
        {
            auto f = scopes_.back().syms.find(lowerAscii(h.name));
            if (f != scopes_.back().syms.end()) existing = &f->second;
        }
        int pi;
        if (existing && existing->k == Symbol::K::Proc && !prog_->procs[existing->proc]->defined &&
            prog_->procs[existing->proc]->kind == ProcKind::Script) {
            pi = existing->proc;
            Proc* p = prog_->procs[pi].get();
            if (!h.params.empty() || h.result) {
                bool same = p->params.size() == h.params.size() && p->result == h.result;
                for (std::size_t i = 0; same && i < h.params.size(); ++i)
                    same = p->params[i].type == h.params[i].type && p->params[i].byRef == h.params[i].byRef;
                if (!same) errorAt(h.at, "Declaration of '" + h.name + "' differs from previous declaration");
            } else {
                h.params = p->params;
                h.result = p->result;
            }
        } else {
            if (existing) errorAt(h.at, "Identifier redeclared: '" + h.name + "'");
            pi = newProc(h, ProcKind::Script);
            Symbol s;
            s.k = Symbol::K::Proc;
            s.proc = pi;
            declare(h.name, s, h.at);
        }
        // directives
        for (;;) {
            if (directive("stdcall") || directive("register") || directive("cdecl") || directive("pascal") ||
                directive("overload"))
                continue;
            if (tok_.kind == Tok::Ident && tok_.lower == "forward") {
                next();
                expect(Tok::Semi);
                if (existing) errorAt(h.at, "Identifier redeclared: '" + h.name + "'");
                return;
            }
            if (tok_.kind == Tok::Ident && tok_.lower == "external") {
                next();
                externalDirective(pi, h);
                return;
            }
            break;
        }
        Proc* p = prog_->procs[pi].get();
        p->params = h.params;
        p->defined = true;
        Fn f;
        f.p = p;
        f.index = pi;
        f.level = fn_->level + 1;
        p->level = f.level;
        Fn* outer = fn_;
        fns_.push_back(&f);
        fn_ = &f;
        scopes_.push_back(Scope{{}, f.level, h.name});
        for (std::size_t i = 0; i < h.params.size(); ++i) {
            Symbol s;
            s.k = Symbol::K::Var;
            s.type = h.params[i].type;
            s.byRef = h.params[i].byRef;
            s.readOnly = h.paramNames[i].second;
            s.level = f.level;
            s.slot = newReg(!s.byRef && managed(s.type));
            s.used = true;
            declare(h.paramNames[i].first.text, s, h.paramNames[i].first);
        }
        if (h.result) {
            p->resultSlot = newReg(managed(h.result));
            if (isAggregateKind(h.result->kind)) p->aggregateSlots.push_back({p->resultSlot, h.result});
            Symbol s;
            s.k = Symbol::K::Var;
            s.type = h.result;
            s.level = f.level;
            s.slot = p->resultSlot;
            s.used = true;
            s.name = "Result";
            scopes_.back().syms["result"] = s;
        }
        block();
        expect(Tok::Semi);
        fn_ = outer;
        fns_.pop_back();
    }
    void externalDirective(int pi, const Header& h) {
        Proc* p = prog_->procs[pi].get();
        if (tok_.kind != Tok::StrLit) error("String constant expected but " + found() + " found");
        std::string importName = tok_.text;
        next();
        ExternalImport imp;
        imp.routine = h.name;
        auto at = importName.find('@');
        if (at != std::string::npos) {
            imp.symbol = importName.substr(0, at);
            std::string rest = importName.substr(at + 1);
            auto sp = rest.find(' ');
            imp.library = rest.substr(0, sp);
            if (sp != std::string::npos) imp.stdcall = lowerAscii(rest.substr(sp + 1)).find("stdcall") != std::string::npos;
        } else {
            imp.library = importName;
            imp.symbol = h.name;
            if (tok_.kind == Tok::Ident && tok_.lower == "name") {
                next();
                if (tok_.kind != Tok::StrLit) error("String constant expected but " + found() + " found");
                imp.symbol = tok_.text;
                next();
            }
        }
        expect(Tok::Semi);
        while (tok_.kind == Tok::Ident && (tok_.lower == "stdcall" || tok_.lower == "cdecl" || tok_.lower == "register" ||
                                            tok_.lower == "pascal")) {
            if (tok_.lower == "stdcall") imp.stdcall = true;
            next();
            expect(Tok::Semi);
        }
        for (auto& prm : h.params) {
            Kind k = prm.type->kind;
            if (!(isOrdinalKind(k) || k == Kind::PChar || k == Kind::Pointer || k == Kind::Class) || prm.byRef)
                errorAt(h.at, "External routines take integer, pointer, PChar and Boolean parameters only");
        }
        if (h.result && !isOrdinalKind(h.result->kind) && h.result->kind != Kind::Pointer)
            errorAt(h.at, "External functions return integer, pointer or Boolean values only");
        if (imp.library.empty() || imp.symbol.empty()) errorAt(h.at, "Library and routine name expected");
        p->kind = ProcKind::External;
        p->import = imp;
        p->defined = true;
        p->params = h.params;
        p->result = h.result;
        p->level = 1;
    }

    void declarations() {
        for (;;) {
            switch (tok_.kind) {
            case Tok::KwConst: constSection(); break;
            case Tok::KwType: typeSection(); break;
            case Tok::KwVar: varSection(); break;
            case Tok::KwProcedure: case Tok::KwFunction: routine(); break;
            case Tok::KwLabel: error("Labels are not supported");
            default: return;
            }
        }
    }
    void checkForwards() {
        for (auto& [k, s] : scopes_.back().syms) {
            if (s.k == Symbol::K::Proc && !prog_->procs[s.proc]->defined)
                lex_->error(s.pos.file, s.pos.line, s.pos.col, "Unsatisfied forward or external declaration: '" + s.name + "'");
        }
    }
    void hints() {
        std::vector<const Symbol*> unused;
        for (auto& [k, s] : scopes_.back().syms)
            if (s.k == Symbol::K::Var && s.isLocalVar && !s.used) unused.push_back(&s);
        std::sort(unused.begin(), unused.end(), [](const Symbol* a, const Symbol* b) {
            return std::tie(a->pos.file, a->pos.line, a->pos.col) < std::tie(b->pos.file, b->pos.line, b->pos.col);
        });
        for (auto* s : unused) {
            std::string where = scopes_.back().owner;
            note(MessageKind::Hint, s->pos,
                 "Variable '" + s->name + "' is declared but never used" + (where.empty() ? "" : " in '" + where + "'"));
        }
    }
    // declarations, then begin ... end, then the routine's exit
    void block() {
        declarations();
        checkForwards();
        Token at = tok_;
        expect(Tok::KwBegin);
        statementList({Tok::KwEnd});
        expect(Tok::KwEnd);
        patchHere(fn_->exitJumps);
        if (fn_->p->result && !fn_->resultAssigned)
            note(MessageKind::Warning, posOf(at),
                 "Return value of function '" + fn_->p->name + "' might be undefined");
        if (fn_->level > 0) hints();
        curPos_ = -1;
        emit(Op::RET);
        fn_->p->frameSize = static_cast<int>(fn_->managed.size());
        if (fn_->level > 0) scopes_.pop_back();
    }

    // ------------------------------------------------------------ system unit
    ClassDesc* newClass(const std::string& name, const ClassDesc* parent) {
        prog_->classes.push_back(ClassDesc{});
        ClassDesc* c = &prog_->classes.back();
        c->name = name;
        c->parent = parent;
        Type* t = newType(Kind::Class, name);
        t->cls = c;
        declareType(name, t);
        return c;
    }
    Type* classType(const std::string& name) { return lookup(lowerAscii(name))->type; }
    void member(ClassDesc* c, const std::string& name, ClassMember::Form form, MemberId id,
                std::vector<Type*> params, Type* result, bool writable = false, bool indexed = false) {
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
    void systemUnit() {
        auto basic = [&](Kind k, const char* name) {
            Type* t = newType(k, name);
            declareType(name, t);
            return t;
        };
        tInteger = basic(Kind::Integer, "Integer");
        declareType("LongInt", tInteger);
        tCardinal = basic(Kind::Cardinal, "Cardinal");
        declareType("LongWord", tCardinal);
        declareType("DWORD", tCardinal);
        tInt64 = basic(Kind::Int64, "Int64");
        tByte = basic(Kind::Byte, "Byte");
        tWord = basic(Kind::Word, "Word");
        tShortInt = basic(Kind::ShortInt, "ShortInt");
        tSmallInt = basic(Kind::SmallInt, "SmallInt");
        tBoolean = basic(Kind::Boolean, "Boolean");
        tBoolean->lo = 0;
        tBoolean->hi = 1;
        tLongBool = basic(Kind::LongBool, "LongBool");
        declareType("BOOL", tLongBool);
        tChar = basic(Kind::Char, "Char");
        declareType("AnsiChar", tChar);
        tDouble = basic(Kind::Double, "Double");
        Type* tSingle = newType(Kind::Double, "Single");
        tSingle->single = true;
        declareType("Single", tSingle);
        declareType("Extended", tDouble);
        declareType("Real", tDouble);
        tString = basic(Kind::String, "string");
        declareType("AnsiString", tString);
        tPChar = basic(Kind::PChar, "PChar");
        declareType("PAnsiChar", tPChar);
        tPointer = basic(Kind::Pointer, "Pointer");
        tNil = newType(Kind::Nil, "nil");
        tVoid = newType(Kind::Void, "untyped");
        declareConst("True", tBoolean, intVal(1));
        declareConst("False", tBoolean, intVal(0));
        declareConst("MaxInt", tInteger, intVal(INT32_MAX));
        declareConst("MaxLongInt", tInteger, intVal(INT32_MAX));
        {
            ConstVal pi;
            pi.d = 3.14159265358979323846;
            declareConst("Pi", tDouble, pi);
        }

        struct {
            const char* name;
            Builtin b;
        } const builtins[] = {
            {"IntToStr", Builtin::IntToStr}, {"StrToInt", Builtin::StrToInt}, {"StrToIntDef", Builtin::StrToIntDef},
            {"IntToHex", Builtin::IntToHex}, {"Format", Builtin::Format}, {"FloatToStr", Builtin::FloatToStr},
            {"StrToFloat", Builtin::StrToFloat}, {"Copy", Builtin::Copy}, {"Pos", Builtin::Pos},
            {"Delete", Builtin::Delete}, {"Insert", Builtin::Insert}, {"UpperCase", Builtin::UpperCase},
            {"LowerCase", Builtin::LowerCase}, {"Trim", Builtin::Trim}, {"TrimLeft", Builtin::TrimLeft},
            {"TrimRight", Builtin::TrimRight}, {"Sleep", Builtin::Sleep}, {"GetTickCount", Builtin::GetTickCount},
            {"SetLength", Builtin::SetLengthStr}, {"Round", Builtin::Round}, {"Trunc", Builtin::Trunc},
            {"Sqrt", Builtin::Sqrt}, {"Sin", Builtin::Sin}, {"Cos", Builtin::Cos}, {"Exp", Builtin::Exp},
            {"Ln", Builtin::Ln}, {"StringOfChar", Builtin::StringOfChar}, {"CompareText", Builtin::CompareText},
            {"SameText", Builtin::SameText}, {"CompareStr", Builtin::CompareStr}, {"QuotedStr", Builtin::QuotedStr},
            {"BoolToStr", Builtin::BoolToStr}, {"IntPower", Builtin::IntPower}, {"Frac", Builtin::Frac},
            {"Int", Builtin::Int}, {"Length", Builtin::Length}, {"High", Builtin::High}, {"Low", Builtin::Low},
            {"Ord", Builtin::Ord}, {"Chr", Builtin::Chr}, {"Succ", Builtin::Succ}, {"Pred", Builtin::Pred},
            {"Inc", Builtin::Inc}, {"Dec", Builtin::Dec}, {"Abs", Builtin::Abs}, {"Sqr", Builtin::Sqr},
            {"Odd", Builtin::Odd}, {"Exit", Builtin::Exit}, {"Break", Builtin::Break},
            {"Continue", Builtin::Continue}, {"Assigned", Builtin::Assigned},
        };
        for (auto& b : builtins) declareBuiltin(b.name, b.b);

        // TRect and the standard classes
        Type* rect = newType(Kind::Record, "TRect");
        for (const char* f : {"Left", "Top", "Right", "Bottom"}) rect->fields.push_back(Field{f, tInteger});
        declareType("TRect", rect);

        using F = ClassMember::Form;
        ClassDesc* obj = newClass("TObject", nullptr);
        cObject = obj;
        Type* tObj = classType("TObject");
        member(obj, "Create", F::Constructor, MemberId::ObjCreate, {}, nullptr);
        member(obj, "Free", F::Method, MemberId::ObjFree, {}, nullptr);
        member(obj, "ClassName", F::Method, MemberId::ObjClassName, {}, tString);
        ClassDesc* pers = newClass("TPersistent", obj);
        member(pers, "Assign", F::Method, MemberId::PersAssign, {classType("TPersistent")}, nullptr);
        Type* stateE = newType(Kind::Enum, "TComponentStateE");
        for (const char* n : {"csLoading", "csReading", "csWriting", "csDestroying", "csDesigning", "csAncestor",
                              "csUpdating", "csFixups", "csFreeNotification", "csInline", "csDesignInstance"}) {
            ConstVal cv;
            cv.i = static_cast<std::int64_t>(stateE->enumNames.size());
            stateE->enumNames.push_back(n);
            declareConst(n, stateE, cv);
        }
        stateE->hi = static_cast<std::int64_t>(stateE->enumNames.size()) - 1;
        declareType("TComponentStateE", stateE);
        Type* state = newType(Kind::Set, "TComponentState");
        state->elem = stateE;
        declareType("TComponentState", state);
        ClassDesc* comp = newClass("TComponent", pers);
        Type* tComp = classType("TComponent");
        member(comp, "Create", F::Constructor, MemberId::CompCreate, {tComp}, nullptr);
        member(comp, "FindComponent", F::Method, MemberId::CompFindComponent, {tString}, tComp);
        member(comp, "Owner", F::Property, MemberId::CompOwner, {}, tComp);
        member(comp, "DestroyComponents", F::Method, MemberId::CompDestroyComponents, {}, nullptr);
        member(comp, "Destroying", F::Method, MemberId::CompDestroying, {}, nullptr);
        member(comp, "FreeNotification", F::Method, MemberId::CompFreeNotification, {tComp}, nullptr);
        member(comp, "InsertComponent", F::Method, MemberId::CompInsertComponent, {tComp}, nullptr);
        member(comp, "RemoveComponent", F::Method, MemberId::CompRemoveComponent, {tComp}, nullptr);
        member(comp, "Components", F::Property, MemberId::CompComponents, {}, tComp, false, true);
        member(comp, "ComponentCount", F::Property, MemberId::CompComponentCount, {}, tInteger);
        member(comp, "ComponentIndex", F::Property, MemberId::CompComponentIndex, {}, tInteger, true);
        member(comp, "ComponentState", F::Property, MemberId::CompComponentState, {}, state);
        member(comp, "DesignInfo", F::Property, MemberId::CompDesignInfo, {}, tInteger, true);
        member(comp, "Name", F::Property, MemberId::CompName, {}, tString, true);
        member(comp, "Tag", F::Property, MemberId::CompTag, {}, tInteger, true);
        (void)tObj;
        ClassDesc* exc = newClass("Exception", obj);
        cException = exc;
        member(exc, "Create", F::Constructor, MemberId::ExcCreate, {tString}, nullptr);
        member(exc, "CreateFmt", F::Constructor, MemberId::ExcCreateFmt, {tString, tVoid}, nullptr);
        exc->members.back().varargsFmt = true;
        member(exc, "Message", F::Property, MemberId::ExcMessage, {}, tString, true);
        for (const char* n : {"EConvertError", "EDivByZero", "ERangeError", "EOutOfMemory", "EAccessViolation",
                              "EExternalError", "EStackOverflow", "EAbort"})
            newClass(n, exc);
    }

    void loadUnit(const std::string& name, const Token& at) {
        askKeepGoing();
        UnitBuilder ub;
        if (!opts_.units || !opts_.units(name, ub)) {
            if (lowerAscii(name) == "system") return;
            errorAt(at, "Unknown unit '" + name + "'");
        }
        for (auto& e : ub.entries()) {
            // host texts are compiled as if they were a little file of their own
            auto saved = std::move(lex_);
            Token savedTok = tok_, savedPrev = prev_;
            lex_ = std::make_unique<Lexer>(e.text, name, nullptr, prog_->files, msgs_);
            next();
            if (e.kind == UnitBuilder::Entry::Kind::Function) {
                nativeDeclaration(e.implementation);
                accept(Tok::Semi);
            } else {
                for (;;) {
                    if (tok_.kind == Tok::KwConst) constSection();
                    else if (tok_.kind == Tok::KwType) typeSection();
                    else if (tok_.kind == Tok::KwVar) varSection();
                    else if (tok_.kind == Tok::KwProcedure || tok_.kind == Tok::KwFunction) nativeDeclaration({});
                    else break;
                }
            }
            if (tok_.kind != Tok::End) error("Declaration expected but " + found() + " found");
            lex_ = std::move(saved);
            tok_ = savedTok;
            prev_ = savedPrev;
        }
    }

public:
    std::shared_ptr<Program> compileAll(std::string_view source) {
        lex_ = std::make_unique<Lexer>(std::string(source), opts_.mainFileName, opts_.include, prog_->files, msgs_);
        auto mainProc = std::make_unique<Proc>();
        mainProc->name = "main";
        mainProc->defined = true;
        prog_->procs.push_back(std::move(mainProc));
        Fn mainFn;
        mainFn.p = prog_->procs[0].get();
        mainFn.level = 0;
        fn_ = &mainFn;
        fns_.push_back(&mainFn);
        scopes_.push_back(Scope{{}, 0, ""});
        systemUnit();
        next();
        Token unitAt = tok_;
        loadUnit("SYSTEM", unitAt);
        scopes_.push_back(Scope{{}, 0, ""});  // the program's own scope may shadow SYSTEM
        if (accept(Tok::KwProgram)) {
            ident();
            if (accept(Tok::LParen)) {
                do ident();
                while (accept(Tok::Comma));
                expect(Tok::RParen);
            }
            expect(Tok::Semi);
        }
        if (accept(Tok::KwUses)) {
            do {
                Token at = tok_;
                std::string u = ident();
                if (lowerAscii(u) != "system") loadUnit(u, at);
            } while (accept(Tok::Comma));
            expect(Tok::Semi);
        }
        block();
        if (tok_.kind != Tok::Dot) error("'.' expected but " + found() + " found");
        return prog_;
    }
};

}  // namespace

std::shared_ptr<Program> compileProgram(std::string_view source, const CompileOptions& options,
                                        std::vector<Message>& messages) {
    Compiler c(options, messages);
    try {
        return c.compileAll(source);
    } catch (const CompileFailure&) {
        return nullptr;
    }
}

}  // namespace quilbo::pascal
