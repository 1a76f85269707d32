// The virtual machine: runs a compiled Program's register bytecode.
#include "builtins.h"
#include "heap.h"
#include "program.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unordered_map>

namespace quilbo::pascal {

// ---------------------------------------------------------------- heap

thread_local CellBudget* cellBudget = nullptr;

namespace {
// Fixed charge against the cell budget for each object NEWOBJ creates; releaseObject gives it back
// only for objects without a host handle, and the objects execute() makes for bindings are never
// charged.
constexpr std::size_t kObjectCells = 16;  // what an object costs against the slot budget

// Charges n cells to the budget installed for this thread; with none installed nothing is counted.
// Comparing against limit - used rather than used + n keeps the test from overflowing, and the
// std::bad_alloc it throws becomes an EOutOfMemory script exception in execute().
void takeCells(std::size_t n) {
    if (!cellBudget) return;
    if (n > cellBudget->limit - cellBudget->used) throw std::bad_alloc();
    cellBudget->used += n;
}
// The subtraction is clamped at zero so returning more cells than were counted can never wrap the
// unsigned counter.
void returnCells(std::size_t n) {
    if (cellBudget) cellBudget->used -= std::min(n, cellBudget->used);
}
}  // namespace

// Frees an object whose count reached zero, and whatever that frees in turn.
// A work list instead of recursion: chains of owned components or nested
// arrays may be longer than the C++ stack is deep.
void releaseObject(HeapObj* o) {
    // A string holds no other values, so it is freed at once without touching the shared work
    // list.
    if (o->kind == HeapKind::String) {
        delete static_cast<StrObj*>(o);
        return;
    }
    // never re-entered (freeing runs no script code), so one list per thread will do
    thread_local std::vector<HeapObj*> work;
    work.push_back(o);
    // Drops one reference; only a value whose count falls to zero is queued, so objects still
    // shared elsewhere stay alive.
    auto drop = [](Value v) {
        if (v.o && --v.o->refs == 0) work.push_back(v.o);
    };
    while (!work.empty()) {
        HeapObj* h = work.back();
        work.pop_back();
        switch (h->kind) {
        case HeapKind::String: delete static_cast<StrObj*>(h); break;
        case HeapKind::Aggregate: {
            auto* g = static_cast<AggObj*>(h);
            // Only slots whose element type is managed hold heap pointers; plain numbers and
            // floats in the other slots are skipped by type.
            for (std::uint32_t i = 0; i < g->count; ++i)
                if (isManagedKind(g->elemType(i)->kind)) drop(g->elems()[i]);
            // Gives back one cell per element slot, the same amount newAggregate and copyAggregate
            // charged for it.
            returnCells(g->count);
            // The aggregate was placement-constructed in raw memory sized for its trailing
            // elements, so it is destroyed by hand and freed with operator delete.
            g->~AggObj();
            ::operator delete(g);
            break;
        }
        case HeapKind::Object: {
            auto* ob = static_cast<ObjInst*>(h);
            // An owner holds each component with a counted reference; the component is unlinked
            // first, and if it is still referenced elsewhere it survives with a nil owner.
            for (auto* c : ob->components) {
                c->owner = nullptr;
                Value v;
                v.obj = c;
                drop(v);
            }
            if (!ob->host) returnCells(kObjectCells);
            delete ob;
            break;
        }
        }
    }
}

// Slot count comes from the type: a record has one per field, a static array hi - lo + 1
// (array[3..7] gives 5), and any other kind uses dynamicCount. The cells are charged before any
// memory is taken.
AggObj* newAggregate(const Type* t, std::size_t dynamicCount) {
    std::size_t n = t->kind == Kind::Record ? t->fields.size()
                    : t->kind == Kind::StaticArray ? t->count()
                                                   : dynamicCount;
    takeCells(n);
    void* mem = ::operator new(sizeof(AggObj) + n * sizeof(Value));
    // Static arrays keep their low bound so indexing can subtract it; records and dynamic arrays
    // start at 0.
    auto* g = new (mem) AggObj(t, t->kind == Kind::StaticArray ? t->lo : 0, static_cast<std::uint32_t>(n));
    // Zeroing makes every slot nil or 0 before anything can throw, so a partly built aggregate can
    // be released safely.
    std::memset(static_cast<void*>(g->elems()), 0, n * sizeof(Value));
    try {
        for (std::size_t i = 0; i < n; ++i) {
            const Type* et = g->elemType(i);
            // Nested records and static arrays are built eagerly and recursively, each charging
            // its own cells; strings, objects and dynamic arrays stay nil.
            if (isAggregateKind(et->kind)) g->elems()[i].g = newAggregate(et);
        }
    } catch (...) {
        releaseObject(g);  // the slots not reached yet are still nil
        throw;
    }
    return g;
}

// Records and static arrays have value semantics and are deep-copied; other managed values are
// shared and gain one reference; plain numbers are copied as bits.
Value copyValue(Value v, const Type* t) {
    if (isAggregateKind(t->kind)) {
        Value r;
        r.g = v.g ? copyAggregate(v.g) : nullptr;
        return r;
    }
    if (isManagedKind(t->kind)) addRef(v);
    return v;
}

// Builds an aggregate of the same type, low bound and size, copying each slot by its own element
// type, so nested records and static arrays are duplicated while strings, objects and dynamic
// arrays are shared.
AggObj* copyAggregate(const AggObj* src) {
    takeCells(src->count);
    void* mem = ::operator new(sizeof(AggObj) + src->count * sizeof(Value));
    auto* g = new (mem) AggObj(src->type, src->lo, src->count);
    // Slots not yet copied when a copy throws must be nil, so the failure path can release the
    // partial result.
    std::memset(static_cast<void*>(g->elems()), 0, src->count * sizeof(Value));
    try {
        for (std::uint32_t i = 0; i < src->count; ++i) g->elems()[i] = copyValue(src->elems()[i], src->elemType(i));
    } catch (...) {
        releaseObject(g);
        throw;
    }
    return g;
}

// ---------------------------------------------------------------- runtime

namespace {

// A runtime error raised inside the VM; execute() turns it into a script exception object of the
// class matching its code.
struct RtError {
    ErrorCode code;
    std::string text;
};
// A script-level raise carrying the exception object, whose reference passes with the throw.
struct Thrown {
    ObjInst* obj;
};
// Ends the run outright without consulting script handlers: a stop request or the step limit.
struct Abort {
    RunStatus status;
    ErrorCode code;
    std::string text;
};

// One activation: base is its first slot in the shared stack, pc its resume point while another
// frame runs (or the faulting instruction after a throw), dst the caller's register that receives
// the result, and staticLink the frames index of the lexically enclosing routine, or -1.
struct Frame {
    const Proc* proc;
    Value* base;
    const Instr* pc;
    int dst;
    int staticLink;
};
// A protected block: the frames index that executed TRY, the handler's instruction index, whether
// it is a finally block, and the first of two registers a finally uses for its pending jump and
// exception.
struct Handler {
    std::size_t frame;
    int pc;
    bool isFinally;
    int pending;
};

// 2^19 value slots for all frames together, allocated once and reused by later runs; kMaxFrames
// caps call depth separately from slot use.
constexpr std::size_t kStackSlots = 1u << 19;
constexpr std::size_t kMaxFrames = 20000;

}  // namespace

struct Runtime::State {
    std::shared_ptr<const Program> prog;
    // One string value per constant string, made in the constructor; LDS shares them by adding
    // references and the destructor drops the originals.
    std::vector<Value> strings;  // constant strings, one reference each
    std::unordered_map<std::string, NativeFunction> registered;
    // Filled by load(), indexed like prog->procs; entries for non-native procs stay empty.
    std::vector<NativeFunction> natives;  // by proc index
    // Filled lazily by callExternal the first time each external is called, then reused.
    std::vector<ExternalCall> externals;  // by proc index, resolved on first call
    std::function<void(const SourceLocation&)> lineCallback;
    std::function<void()> waitCallback;
    ExternalResolver* resolver = nullptr;
    RunLimits limits;
    // Global slot and host handle pairs recorded by bindGlobal and applied at the start of every
    // execute().
    std::vector<std::pair<int, HostObject>> bindings;
    bool loaded = false;
    Value* stack = nullptr;
    std::vector<Frame> frames;
    std::vector<Handler> handlers;
    // The exception being dispatched or not yet taken by GETEXC; it holds one reference of its
    // own.
    Value inflight{};
    std::atomic<bool>* stop = nullptr;
    // Countdown of remaining steps, charged by CHECK_STEP.
    std::uint64_t steps = 0;

    ~State() {
        for (auto& v : strings) release(v);
        std::free(stack);
    }

    const ClassDesc* classNamed(const char* name) const {
        for (auto& c : prog->classes)
            if (c.name == name) return &c;
        return nullptr;
    }
    // Picks the exception class by error code, falling back to Exception, and looks it up by exact
    // name among the program's classes.
    ObjInst* makeException(ErrorCode code, const std::string& text) {
        const char* cls = "Exception";
        switch (code) {
        case ErrorCode::DivisionByZero: cls = "EDivByZero"; break;
        case ErrorCode::RangeError: cls = "ERangeError"; break;
        case ErrorCode::ConvertError: cls = "EConvertError"; break;
        case ErrorCode::OutOfMemory: cls = "EOutOfMemory"; break;
        case ErrorCode::StackOverflow: cls = "EStackOverflow"; break;
        case ErrorCode::NilObject: cls = "EAccessViolation"; break;
        case ErrorCode::ExternalCall: cls = "EExternalError"; break;
        default: break;
        }
        auto* o = new ObjInst(classNamed(cls));
        o->message = text;
        o->errorCode = code;
        return o;
    }

    // Only the slots the compiler listed as managed are released, and each is set to nil so a
    // later release of the same slot does nothing.
    void releaseFrame(const Frame& f) {
        for (int s : f.proc->managedSlots) {
            release(f.base[s]);
            f.base[s].o = nullptr;
        }
    }
    // Releases every frame top-down, forgets all handlers and drops any pending exception, leaving
    // the runtime ready for the next run.
    void unwindAll() {
        while (!frames.empty()) {
            releaseFrame(frames.back());
            frames.pop_back();
        }
        handlers.clear();
        release(inflight);
        inflight.o = nullptr;
    }

    RunResult execute();
    bool dispatch(ObjInst* exc);
    void loop();
    void callBuiltin(Builtin b, Value& dst, const std::vector<int>& args, Value* R);
    void callMember(MemberId id, bool setter, Value& dst, const std::vector<int>& args, Value* R);
    void callNative(int procIndex, Value& dst, const std::vector<int>& args, Value* R);
    void callExternal(int procIndex, Value& dst, const std::vector<int>& args, Value* R);
    [[noreturn]] void limitReached();
    void checkString(std::size_t n) const {
        if (n > limits.maxStringLength) throw RtError{ErrorCode::OutOfMemory, "Out of memory"};
    }
};

// The constant strings are made once here so that each LDS only adds a reference instead of
// building a new string.
Runtime::Runtime(std::shared_ptr<const Program> program) : state_(std::make_unique<State>()) {
    state_->prog = std::move(program);
    state_->stop = &stop_;
    if (state_->prog)
        for (auto& s : state_->prog->k.strings) state_->strings.push_back(makeStr(s));
}
Runtime::~Runtime() = default;

// Keys are lower-cased, so lookup ignores letter case; clearing loaded makes the next run() repeat
// load() and pick up the new function.
void Runtime::registerFunction(const std::string& name, NativeFunction implementation) {
    state_->registered[lowerAscii(name)] = std::move(implementation);
    state_->loaded = false;
}

// Only a global of class type can take a host object, matched by case-insensitive name; the
// binding is only recorded and takes effect at the next run.
bool Runtime::bindGlobal(const std::string& name, HostObject object) {
    if (!state_->prog) return false;
    auto lower = lowerAscii(name);
    for (auto& g : state_->prog->globals) {
        if (lowerAscii(g.name) == lower && g.type->kind == Kind::Class) {
            state_->bindings.push_back({g.slot, object});
            return true;
        }
    }
    return false;
}

void Runtime::setLineCallback(std::function<void(const SourceLocation&)> callback) {
    state_->lineCallback = std::move(callback);
}
void Runtime::setWaitCallback(std::function<void()> callback) { state_->waitCallback = std::move(callback); }
void Runtime::setExternalResolver(ExternalResolver* resolver) { state_->resolver = resolver; }
void Runtime::setLimits(const RunLimits& limits) { state_->limits = limits; }

// For each native proc a registered function takes precedence over the implementation the proc
// came with; if there is neither, loading stops with a message naming the function. Script and
// external procs are not checked here.
std::string Runtime::load() {
    auto& s = *state_;
    if (!s.prog) return "No compiled code";
    s.natives.assign(s.prog->procs.size(), nullptr);
    s.externals.assign(s.prog->procs.size(), nullptr);
    for (std::size_t i = 0; i < s.prog->procs.size(); ++i) {
        const Proc& p = *s.prog->procs[i];
        if (p.kind != ProcKind::Native) continue;
        auto f = s.registered.find(lowerAscii(p.name));
        if (f != s.registered.end() && f->second)
            s.natives[i] = f->second;
        else if (p.implementation)
            s.natives[i] = p.implementation;
        else
            return "Cannot import function '" + p.name + "': no implementation registered";
    }
    s.loaded = true;
    return {};
}

// The stop flag is cleared first, so a stop requested before this call does not end the new run.
RunResult Runtime::run() {
    stop_.store(false, std::memory_order_relaxed);
    if (!state_->loaded) {
        // A load failure is reported as a MissingFunction result instead of being thrown.
        std::string err = load();
        if (!err.empty()) {
            RunResult r;
            r.status = RunStatus::Error;
            r.error.code = ErrorCode::MissingFunction;
            r.error.text = err;
            return r;
        }
    }
    return state_->execute();
}

RunResult Runtime::State::execute() {
    // Every run gets a fresh budget; BudgetScope restores the thread's previous budget pointer on
    // every exit, including exceptions.
    CellBudget budget{0, limits.maxCells};
    struct BudgetScope {
        CellBudget* saved;
        explicit BudgetScope(CellBudget* b) : saved(cellBudget) { cellBudget = b; }
        ~BudgetScope() { cellBudget = saved; }
    } scope(&budget);
    // The stack is allocated on the first run and kept; later runs reuse it.
    if (!stack) stack = static_cast<Value*>(std::calloc(kStackSlots, sizeof(Value)));
    if (!stack) throw std::bad_alloc();
    const Proc* main = prog->procs[0].get();
    // Only the main frame is zeroed here; each callee zeroes its own frame in CALL.
    std::memset(static_cast<void*>(stack), 0, static_cast<std::size_t>(main->frameSize) * sizeof(Value));
    frames.clear();
    handlers.clear();
    frames.push_back(Frame{main, stack, main->code.data(), 0, -1});
    try {
        // Records and static arrays of the main frame exist before any instruction runs, so field
        // access never meets a nil one.
        for (auto& [slot, type] : main->aggregateSlots) stack[slot].g = newAggregate(type);
    } catch (const std::bad_alloc&) {
        unwindAll();
        RunResult r;
        r.status = RunStatus::Error;
        r.error.code = ErrorCode::OutOfMemory;
        r.error.text = "Out of memory";
        return r;
    }
    // Each binding wraps the host handle in a new object in the global's slot, releasing whatever
    // the slot held; these objects are not charged against the cell budget.
    for (auto& [slot, host] : bindings) {
        const Type* t = nullptr;
        for (auto& g : prog->globals)
            if (g.slot == slot) t = g.type;
        auto* o = new ObjInst(t->cls);
        o->host = host.handle;
        release(stack[slot]);
        stack[slot].obj = o;
    }
    // A step limit of 0 means no practical limit.
    steps = limits.maxSteps ? limits.maxSteps : UINT64_MAX;
    RunResult result;
    // After a handled exception dispatch() has moved the saved pc to the handler, and the next
    // loop() call reloads its frame, registers and pc from frames.back(), so execution resumes
    // there.
    for (;;) {
        try {
            loop();
            return result;
        } catch (Thrown& t) {
            // A raised object goes to dispatch as is; VM errors, allocation failures and other C++
            // exceptions are first wrapped in exception objects of the matching class.
            if (dispatch(t.obj)) continue;
        } catch (RtError& e) {
            if (dispatch(makeException(e.code, e.text))) continue;
        } catch (const std::bad_alloc&) {
            if (dispatch(makeException(ErrorCode::OutOfMemory, "Out of memory"))) continue;
        } catch (const std::exception& e) {
            // e.g. from the host's line callback
            if (dispatch(makeException(ErrorCode::Exception, e.what()))) continue;
        } catch (Abort& a) {
            // Stopped carries no error details; an Error abort (the step limit) reports the
            // instruction saved in the top frame before the throw.
            result.status = a.status;
            if (a.status == RunStatus::Error) {
                const Frame& f = frames.back();
                // The saved pc's offset in the proc's code gives both the reported position and
                // the index into the per-instruction debug table.
                int pcIndex = static_cast<int>(f.pc - f.proc->code.data());
                result.error.code = a.code;
                result.error.text = a.text;
                for (std::size_t i = 0; i < prog->procs.size(); ++i)
                    if (prog->procs[i].get() == f.proc) result.error.procedure = static_cast<int>(i);
                result.error.position = pcIndex;
                if (pcIndex < static_cast<int>(f.proc->debug.size()))
                    result.error.where = prog->locate(f.proc->debug[pcIndex]);
            }
            unwindAll();
            return result;
        }
        // no handler: the run ends with the exception as its error
        result.status = RunStatus::Error;
        // No handler took the exception: it is still in inflight, and its code and message become
        // the run's error, located at the instruction saved in the top frame.
        const Frame& f = frames.back();
        int pcIndex = static_cast<int>(f.pc - f.proc->code.data());
        ObjInst* exc = inflight.obj;
        result.error.code = exc->errorCode;
        result.error.text = exc->message;
        for (std::size_t i = 0; i < prog->procs.size(); ++i)
            if (prog->procs[i].get() == f.proc) result.error.procedure = static_cast<int>(i);
        result.error.position = pcIndex;
        if (pcIndex >= 0 && pcIndex < static_cast<int>(f.proc->debug.size()))
            result.error.where = prog->locate(f.proc->debug[pcIndex]);
        unwindAll();
        return result;
    }
}

// Finds the innermost handler; false (with the exception kept in `inflight`)
// when there is none.
bool Runtime::State::dispatch(ObjInst* exc) {
    // inflight takes over the new exception's reference, dropping any earlier one.
    release(inflight);
    inflight.obj = exc;
    if (handlers.empty()) return false;
    // The handler is popped before its code runs, so an exception raised inside it goes to the
    // next outer handler.
    Handler h = handlers.back();
    handlers.pop_back();
    // Frames deeper than the one that executed TRY are released; that frame stays and resumes at
    // the handler.
    while (frames.size() - 1 > h.frame) {
        releaseFrame(frames.back());
        frames.pop_back();
    }
    Frame& f = frames.back();
    f.pc = f.proc->code.data() + h.pc;
    // A finally block gets -1 in its pending register, meaning rethrow at ENDFIN, and the
    // exception moves into the next register; an except handler leaves it in inflight for GETEXC.
    if (h.isFinally) {
        f.base[h.pending].i = -1;
        release(f.base[h.pending + 1]);
        f.base[h.pending + 1] = inflight;
        inflight.o = nullptr;
    }
    return true;
}

// The stop flag is tested first, so a stop request is reported as Stopped even when the step count
// runs out at the same point.
void Runtime::State::limitReached() {
    if (stop->load(std::memory_order_relaxed)) throw Abort{RunStatus::Stopped, ErrorCode::None, "Stopped"};
    throw Abort{RunStatus::Error, ErrorCode::StepLimit, "Step limit exceeded"};
}

#define R_A R[pc->a]
#define R_B R[pc->b]
#define R_C R[pc->c]
// Saving pc into the frame first lets the error location and handler dispatch see the failing
// instruction.
#define FAIL(code, text)                  \
    do {                                  \
        frames.back().pc = pc;            \
        throw RtError{(code), (text)};    \
    } while (0)
// Steps are counted only at backward jumps, FOR steps and LINE, so straight-line code costs
// nothing; a stop request is noticed at the same points.
#define CHECK_STEP()                                                                  \
    do {                                                                              \
        if (stop->load(std::memory_order_relaxed) || --steps == 0) {                 \
            frames.back().pc = pc;                                                    \
            limitReached();                                                           \
        }                                                                             \
    } while (0)

namespace {
// Wraps to signed 32 bits as two's complement; for example 2147483647 + 1 becomes -2147483648.
inline std::int64_t w32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// The new value is stored before the old one is released, so if releasing frees objects the slot
// never points at freed memory.
inline void setManaged(Value& dst, Value v) {
    Value old = dst;
    dst = v;
    release(old);
}
// No std::string may live in the dispatch loop's scopes: threaded jumps
// would leave them without running their destructors.
Value concat(std::string_view a, std::string_view b) {
    std::string r;
    r.reserve(a.size() + b.size());
    r.append(a).append(b);
    return makeStr(std::move(r));
}
// Byte-wise comparison of the two texts, reduced to -1, 0 or 1.
inline int strCompare(Value a, Value b) {
    int c = strOf(a).compare(strOf(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}
}  // namespace

// The current frame, proc, registers and pc live in locals for speed; F->pc must be written back
// before anything that can throw or enter another frame, because handlers and error reports read
// it from the frame.
void Runtime::State::loop() {
    Frame* F = &frames.back();
    const Proc* P = F->proc;
    Value* R = F->base;
    const Instr* pc = F->pc;
    // Direct threading: each operation jumps straight to the next one's code.
    static const void* const kLabels[] = {
#define QP_OP(name) &&L_##name,
#include "opcodes.inc"
#undef QP_OP
    };
// Labels-as-values (computed goto), a GCC and Clang extension: each handler jumps through the
// table by opcode.
#define DISPATCH() goto* kLabels[static_cast<int>(pc->op)]
#define NEXT()  \
    do {        \
        ++pc;   \
        DISPATCH(); \
    } while (0)
    DISPATCH();
    {
        {
        L_NOP: NEXT();
        // Copies the value as bits with no reference count change.
        L_MOV: R_A = R_B; NEXT();
        L_LDI: R_A.i = pc->b; NEXT();
        L_LDK64: R_A.i = prog->k.ints[pc->b]; NEXT();
        L_LDF: R_A.d = prog->k.floats[pc->b]; NEXT();
        L_LDS: {
            // Shares the runtime's constant string with one more reference.
            Value v = strings[pc->b];
            addRef(v);
            setManaged(R_A, v);
            NEXT();
        }
        L_MOVM: {
            Value v = R_B;
            addRef(v);
            setManaged(R_A, v);
            NEXT();
        }
        // Moves ownership: the source register is nilled without touching counts. Moving a
        // register onto itself is a no-op.
        L_MOVE: {
            Value v = R_B;
            if (pc->a == pc->b) NEXT();
            R_B.o = nullptr;
            setManaged(R_A, v);
            NEXT();
        }
        L_CLR: {
            Value v = R_A;
            R_A.o = nullptr;
            release(v);
            NEXT();
        }
        // Gives the destination its own deep copy of a record or static array, as assignment of
        // aggregates requires.
        L_DCOPY: {
            Value v;
            v.g = R_B.g ? copyAggregate(R_B.g) : nullptr;
            setManaged(R_A, v);
            NEXT();
        }
        // x selects the target width: 0 int8, 1 uint8, 2 int16, 3 uint16, 4 int32, 5 uint32,
        // anything else turns the value into 0 or 1; for example x = 1 turns 300 into 44.
        L_CVT: {
            std::int64_t v = R_B.i;
            switch (pc->x) {
            case 0: v = static_cast<std::int8_t>(v); break;
            case 1: v = static_cast<std::uint8_t>(v); break;
            case 2: v = static_cast<std::int16_t>(v); break;
            case 3: v = static_cast<std::uint16_t>(v); break;
            case 4: v = static_cast<std::int32_t>(v); break;
            case 5: v = static_cast<std::uint32_t>(v); break;
            default: v = v != 0; break;
            }
            R_A.i = v;
            NEXT();
        }
        L_I2F: R_A.d = static_cast<double>(R_B.i); NEXT();
        // Rounds through float so a Single variable keeps only single precision.
        L_F2S: R_A.d = static_cast<double>(static_cast<float>(R_B.d)); NEXT();
        // The arithmetic is done in unsigned 64 bits so overflow wraps without undefined
        // behaviour, then w32 cuts it to 32 bits.
        L_ADD: R_A.i = w32(static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) + static_cast<std::uint64_t>(R_C.i))); NEXT();
        L_SUB: R_A.i = w32(static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) - static_cast<std::uint64_t>(R_C.i))); NEXT();
        L_MUL: R_A.i = w32(static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) * static_cast<std::uint64_t>(R_C.i))); NEXT();
        // One body serves four opcodes; DIV and MOD truncate the result to 32 bits, DIV64 and
        // MOD64 keep all 64.
        L_DIV: L_MOD: L_DIV64: L_MOD64: {
            std::int64_t b = R_B.i, c = R_C.i;
            if (c == 0) FAIL(ErrorCode::DivisionByZero, "Division by zero");
            std::int64_t r;
            bool isDiv = pc->op == Op::DIV || pc->op == Op::DIV64;
            // A divisor of -1 is handled apart: the quotient is the negation done in unsigned
            // arithmetic and the remainder is 0, so INT64_MIN div -1 wraps to INT64_MIN instead of
            // trapping.
            if (c == -1) r = isDiv ? static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(b)) : 0;
            else r = isDiv ? b / c : b % c;
            R_A.i = (pc->op == Op::DIV || pc->op == Op::MOD) ? w32(r) : r;
            NEXT();
        }
        L_NEG: R_A.i = w32(static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(R_B.i))); NEXT();
        L_ADD64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) + static_cast<std::uint64_t>(R_C.i)); NEXT();
        L_SUB64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) - static_cast<std::uint64_t>(R_C.i)); NEXT();
        L_MUL64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) * static_cast<std::uint64_t>(R_C.i)); NEXT();
        L_NEG64: R_A.i = static_cast<std::int64_t>(0 - static_cast<std::uint64_t>(R_B.i)); NEXT();
        L_ADDK: R_A.i = w32(static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) + static_cast<std::uint64_t>(static_cast<std::int64_t>(pc->c)))); NEXT();
        L_ADDK64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) + static_cast<std::uint64_t>(static_cast<std::int64_t>(pc->c))); NEXT();
        L_AND: R_A.i = R_B.i & R_C.i; NEXT();
        L_OR: R_A.i = R_B.i | R_C.i; NEXT();
        L_XOR: R_A.i = R_B.i ^ R_C.i; NEXT();
        L_NOT: R_A.i = ~R_B.i; NEXT();
        L_BNOT: R_A.i = R_B.i == 0; NEXT();
        // Shift counts are masked to 31 or 63 so wide shifts stay defined; SHR zero-fills from the
        // unsigned 32-bit value, so -1 shr 28 gives 15.
        L_SHL: R_A.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(R_B.i) << (R_C.i & 31)); NEXT();
        L_SHR: R_A.i = static_cast<std::int64_t>(static_cast<std::uint32_t>(R_B.i) >> (R_C.i & 31)); NEXT();
        L_SHL64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) << (R_C.i & 63)); NEXT();
        L_SHR64: R_A.i = static_cast<std::int64_t>(static_cast<std::uint64_t>(R_B.i) >> (R_C.i & 63)); NEXT();
        L_FADD: R_A.d = R_B.d + R_C.d; NEXT();
        L_FSUB: R_A.d = R_B.d - R_C.d; NEXT();
        L_FMUL: R_A.d = R_B.d * R_C.d; NEXT();
        L_FDIV:
            // Both x / 0 and 0 / 0 raise instead of yielding infinity or NaN.
            if (R_C.d == 0) FAIL(ErrorCode::DivisionByZero, "Floating point division by zero");
            R_A.d = R_B.d / R_C.d;
            NEXT();
        L_FNEG: R_A.d = -R_B.d; NEXT();
        L_EQ: R_A.i = R_B.i == R_C.i; NEXT();
        L_NE: R_A.i = R_B.i != R_C.i; NEXT();
        L_LT: R_A.i = R_B.i < R_C.i; NEXT();
        L_LE: R_A.i = R_B.i <= R_C.i; NEXT();
        L_GT: R_A.i = R_B.i > R_C.i; NEXT();
        L_GE: R_A.i = R_B.i >= R_C.i; NEXT();
        L_EQK: R_A.i = R_B.i == pc->c; NEXT();
        L_NEK: R_A.i = R_B.i != pc->c; NEXT();
        L_LTK: R_A.i = R_B.i < pc->c; NEXT();
        L_LEK: R_A.i = R_B.i <= pc->c; NEXT();
        L_GTK: R_A.i = R_B.i > pc->c; NEXT();
        L_GEK: R_A.i = R_B.i >= pc->c; NEXT();
        L_FEQ: R_A.i = R_B.d == R_C.d; NEXT();
        L_FNE: R_A.i = R_B.d != R_C.d; NEXT();
        L_FLT: R_A.i = R_B.d < R_C.d; NEXT();
        L_FLE: R_A.i = R_B.d <= R_C.d; NEXT();
        L_FGT: R_A.i = R_B.d > R_C.d; NEXT();
        L_FGE: R_A.i = R_B.d >= R_C.d; NEXT();
        // Compares string contents, not whether the two registers point at the same string object.
        L_SEQ: R_A.i = strOf(R_B) == strOf(R_C); NEXT();
        L_SNE: R_A.i = strOf(R_B) != strOf(R_C); NEXT();
        L_SLT: R_A.i = strCompare(R_B, R_C) < 0; NEXT();
        L_SLE: R_A.i = strCompare(R_B, R_C) <= 0; NEXT();
        L_SGT: R_A.i = strCompare(R_B, R_C) > 0; NEXT();
        L_SGE: R_A.i = strCompare(R_B, R_C) >= 0; NEXT();
        // Forward jumps are not charged; only the backward JMPB counts a step.
        L_JMP: pc = P->code.data() + pc->a; DISPATCH();
        L_JMPB:
            CHECK_STEP();
            pc = P->code.data() + pc->a;
            DISPATCH();
        L_JT:
            if (R_A.i) {
                pc = P->code.data() + pc->b;
                DISPATCH();
            }
            NEXT();
        L_JF:
            if (!R_A.i) {
                pc = P->code.data() + pc->b;
                DISPATCH();
            }
            NEXT();
#define JUMP_IF(cond)                         \
    if (cond) {                               \
        pc = P->code.data() + pc->c;          \
        DISPATCH();                             \
    }                                         \
    NEXT();
        // Compare-and-jump: register a against register b or the constant b, jumping to
        // instruction c when true.
        L_JEQ: JUMP_IF(R_A.i == R_B.i)
        L_JNE: JUMP_IF(R_A.i != R_B.i)
        L_JLT: JUMP_IF(R_A.i < R_B.i)
        L_JLE: JUMP_IF(R_A.i <= R_B.i)
        L_JGT: JUMP_IF(R_A.i > R_B.i)
        L_JGE: JUMP_IF(R_A.i >= R_B.i)
        L_JEQK: JUMP_IF(R_A.i == pc->b)
        L_JNEK: JUMP_IF(R_A.i != pc->b)
        L_JLTK: JUMP_IF(R_A.i < pc->b)
        L_JLEK: JUMP_IF(R_A.i <= pc->b)
        L_JGTK: JUMP_IF(R_A.i > pc->b)
        L_JGEK: JUMP_IF(R_A.i >= pc->b)
#undef JUMP_IF
        L_FORI:
            // Counter in register a, limit in b: while the counter is below the limit it is
            // incremented and control goes to c; when it reaches the limit control falls through.
            if (R_A.i < R_B.i) {
                ++R_A.i;
                CHECK_STEP();
                pc = P->code.data() + pc->c;
                DISPATCH();
            }
            NEXT();
        L_FORD:
            if (R_A.i > R_B.i) {
                --R_A.i;
                CHECK_STEP();
                pc = P->code.data() + pc->c;
                DISPATCH();
            }
            NEXT();
        L_LINE:
            // The pc is saved before the callback so that an exception it throws is located at
            // this line.
            CHECK_STEP();
            if (lineCallback) {
                frames.back().pc = pc;
                lineCallback(prog->locate(prog->lineRecords[pc->a]));
            }
            NEXT();
        L_SCAT: {
            std::string_view b = strOf(R_B), c = strOf(R_C);
            // Appending an empty string to the same register changes nothing.
            if (c.empty() && pc->a == pc->b) NEXT();
            // The length limit is checked before either path, so in-place growth cannot pass it
            // either.
            if (b.size() + c.size() > limits.maxStringLength) FAIL(ErrorCode::OutOfMemory, "Out of memory");
            // appending to an unshared string grows it in place
            if (pc->a == pc->b && R_B.s && R_B.s->refs == 1 && pc->b != pc->c) {
                R_B.s->s.append(c);
                NEXT();
            }
            setManaged(R_A, concat(b, c));
            NEXT();
        }
        // Keeps the low 8 bits of the code as a one-character string.
        L_C2S: setManaged(R_A, makeStr(std::string(1, static_cast<char>(R_B.i)))); NEXT();
        L_SLEN: R_A.i = static_cast<std::int64_t>(strOf(R_B).size()); NEXT();
        L_SIDX: {
            std::string_view s = strOf(R_B);
            std::int64_t i = R_C.i;
            // Strings are 1-based: for "abc" index 3 gives 'c', while 0 or 4 fails.
            if (i < 1 || i > static_cast<std::int64_t>(s.size())) FAIL(ErrorCode::RangeError, "Range check error");
            R_A.i = static_cast<unsigned char>(s[static_cast<std::size_t>(i - 1)]);
            NEXT();
        }
        L_SSETCH: {
            Value* ref = R_A.ref;
            std::int64_t i = R_B.i;
            std::size_t n = ref->s ? ref->s->s.size() : 0;
            if (i < 1 || i > static_cast<std::int64_t>(n)) FAIL(ErrorCode::RangeError, "Range check error");
            // Copy-on-write: a shared string is split off before the write so other holders keep
            // the old text.
            if (ref->s->refs > 1) {
                StrObj* copy = new StrObj(ref->s->s);
                --ref->s->refs;
                ref->s = copy;
            }
            ref->s->s[static_cast<std::size_t>(i - 1)] = static_cast<char>(R_C.i);
            NEXT();
        }
        // A nil string becomes a new empty string object, so a PChar value made from a string is
        // never nil.
        L_S2P: {
            Value v = R_B;
            if (v.s) addRef(v);
            else v.s = new StrObj(std::string());
            setManaged(R_A, v);
            NEXT();
        }
// The index is taken relative to the low bound, so in array[3..7] index 3 is slot 0 and index 8
// fails; a nil array also fails as a range error.
#define ELEM_INDEX()                                                                  \
    AggObj* g = R_B.g;                                                                \
    std::int64_t idx = g ? R_C.i - g->lo : -1;                                        \
    if (!g || idx < 0 || idx >= static_cast<std::int64_t>(g->count))                  \
        FAIL(ErrorCode::RangeError, "Range check error");
        L_LDEL: {
            ELEM_INDEX();
            // LDEL copies bits only; LDELM adds a reference for managed elements.
            R_A = g->elems()[idx];
            NEXT();
        }
        L_LDELM: {
            ELEM_INDEX();
            Value v = g->elems()[idx];
            addRef(v);
            setManaged(R_A, v);
            NEXT();
        }
        L_ADDREL: {
            ELEM_INDEX();
            // The address points into the aggregate's own storage, so writes through it change the
            // element in place.
            R_A.ref = &g->elems()[idx];
            NEXT();
        }
#undef ELEM_INDEX
        L_STEL: L_STELM: {
            AggObj* g = R_A.g;
            std::int64_t idx = g ? R_B.i - g->lo : -1;
            if (!g || idx < 0 || idx >= static_cast<std::int64_t>(g->count))
                FAIL(ErrorCode::RangeError, "Range check error");
            // STEL stores bits; STELM moves the value out of register c and releases the element
            // it replaces.
            if (pc->op == Op::STEL) {
                g->elems()[idx] = R_C;
            } else {
                Value v = R_C;
                R_C.o = nullptr;
                setManaged(g->elems()[idx], v);
            }
            NEXT();
        }
        // Field c is a slot number fixed by the compiler; records in registers are created on
        // frame entry, so register b holds one.
        L_LDFLD: R_A = R_B.g->elems()[pc->c]; NEXT();
        L_LDFLDM: {
            Value v = R_B.g->elems()[pc->c];
            addRef(v);
            setManaged(R_A, v);
            NEXT();
        }
        L_STFLD: R_A.g->elems()[pc->b] = R_C; NEXT();
        L_STFLDM: {
            Value v = R_C;
            R_C.o = nullptr;
            setManaged(R_A.g->elems()[pc->b], v);
            NEXT();
        }
        L_ADDRFLD: R_A.ref = &R_B.g->elems()[pc->c]; NEXT();
        L_ALEN: R_A.i = R_B.g ? R_B.g->count : 0; NEXT();
        L_ADDR: R_A.ref = &R_B; NEXT();
        // The main program's frame starts at stack[0], so slot b of the stack is a global.
        L_ADDRG: R_A.ref = &stack[pc->b]; NEXT();
        // Follows b static links from the current frame to the enclosing routine's frame and takes
        // the address of its slot c.
        L_ADDRUP: {
            std::size_t f = frames.size() - 1;
            for (int k = 0; k < pc->b; ++k) f = static_cast<std::size_t>(frames[f].staticLink);
            R_A.ref = &frames[f].base[pc->c];
            NEXT();
        }
        L_LDIND: R_A = *R_B.ref; NEXT();
        L_LDINDM: {
            Value v = *R_B.ref;
            addRef(v);
            setManaged(R_A, v);
            NEXT();
        }
        L_STIND: *R_A.ref = R_B; NEXT();
        L_STINDM: {
            Value v = R_B;
            R_B.o = nullptr;
            setManaged(*R_A.ref, v);
            NEXT();
        }
        L_CALL: {
            const Proc* callee = prog->procs[pc->b].get();
            // The callee's frame starts right after the caller's, so the stack grows upward by
            // frameSize slots per call.
            Value* nb = R + P->frameSize;
            // Both the frame count and the slot space are checked before any argument is written.
            if (frames.size() >= kMaxFrames || nb + callee->frameSize > stack + kStackSlots)
                FAIL(ErrorCode::StackOverflow, "Stack overflow");
            const auto& args = P->argLists[pc->c];
            // Arguments fill the callee's first slots. A managed argument passed by value is
            // moved, its caller register nilled, so the callee owns it and releases it on return;
            // a var argument carries a Value* and stays in the caller.
            for (std::size_t i = 0; i < args.size(); ++i) {
                nb[i] = R[args[i]];
                const ParamInfo& pi = callee->params[i];
                if (!pi.byRef && isManagedKind(pi.type->kind)) R[args[i]].o = nullptr;
            }
            // The remaining slots are zeroed so the callee's managed locals start nil.
            std::memset(static_cast<void*>(nb + args.size()), 0,
                        (static_cast<std::size_t>(callee->frameSize) - args.size()) * sizeof(Value));
            int link = -1;
            // Only routines at level 2 or deeper get a static link: x gives how many links to
            // follow from the calling frame; level 0 and 1 routines get -1.
            if (callee->level >= 2) {
                std::size_t f = frames.size() - 1;
                for (int k = 0; k < pc->x; ++k) f = static_cast<std::size_t>(frames[f].staticLink);
                link = static_cast<int>(f);
            }
            // The caller resumes at the instruction after the call.
            F->pc = pc + 1;
            frames.push_back(Frame{callee, nb, callee->code.data(), pc->a, link});
            // F is re-read because push_back may have moved the frames vector.
            F = &frames.back();
            for (auto& [slot, type] : callee->aggregateSlots) nb[slot].g = newAggregate(type);
            P = callee;
            R = nb;
            pc = P->code.data();
            DISPATCH();
        }
        L_RET: {
            // The result is taken out of its slot before releaseFrame, so releasing the frame does
            // not free the value being returned.
            Value res{};
            bool hasResult = P->result != nullptr;
            if (hasResult) {
                res = R[P->resultSlot];
                R[P->resultSlot].o = nullptr;
            }
            int dst = F->dst;
            releaseFrame(*F);
            frames.pop_back();
            // Returning from the main program ends loop(); a result, if any, is dropped.
            if (frames.empty()) {
                release(res);
                return;
            }
            F = &frames.back();
            // Whether the result is managed is decided from the returning proc before P switches
            // back to the caller.
            bool managedResult = hasResult && isManagedKind(P->result->kind);
            P = F->proc;
            R = F->base;
            pc = F->pc;
            if (hasResult) {
                // A managed result releases what the caller's destination register held.
                if (managedResult) setManaged(R[dst], res);
                else R[dst] = res;
            }
            DISPATCH();
        }
        L_CALLN: L_CALLX: L_CALLB: L_CALLM: {
            // The pc is saved so that errors raised by the call are located here; the call adds no
            // frame.
            F->pc = pc;
            const auto& args = P->argLists[pc->c];
            try {
                if (pc->op == Op::CALLN) callNative(pc->b, R_A, args, R);
                else if (pc->op == Op::CALLX) callExternal(pc->b, R_A, args, R);
                else if (pc->op == Op::CALLB) callBuiltin(static_cast<Builtin>(pc->b), R_A, args, R);
                else callMember(static_cast<MemberId>(pc->b), pc->x != 0, R_A, args, R);
            } catch (const ScriptError& e) {
                throw RtError{e.code, e.what()};
            } catch (const RtError&) {
                throw;
            } catch (const Abort&) {
                throw;
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& e) {
                // whatever a host function throws ends up as a script exception
                throw RtError{ErrorCode::Exception, e.what()};
            }
            NEXT();
        }
        L_INSET: {
            std::int64_t v = R_B.i;
            const auto& set = prog->k.sets[pc->c];
            // A constant 256-bit set stored as four 64-bit words: value 70 is word 1, bit 6.
            // Values outside 0..255 are never members.
            R_A.i = v >= 0 && v < 256 && ((set[v / 64] >> (v % 64)) & 1);
            NEXT();
        }
        L_INMASK: {
            std::int64_t v = R_B.i;
            // A small set held in a register as a 64-bit mask; values outside 0..63 are never
            // members.
            R_A.i = v >= 0 && v < 64 && ((static_cast<std::uint64_t>(R_C.i) >> v) & 1);
            NEXT();
        }
        L_TRY:
            // Records the frame, the handler's instruction (a), whether it is a finally block (x
            // == 1) and its pending register (b).
            handlers.push_back(Handler{frames.size() - 1, pc->a, pc->x == 1, pc->b});
            NEXT();
        // The protected block ended normally, so its handler is dropped.
        L_POPTRY: handlers.pop_back(); NEXT();
        L_RAISE: {
            // The object's reference moves from the register to the throw; nil cannot be raised.
            Value v = R_A;
            R_A.o = nullptr;
            F->pc = pc;
            if (!v.obj) throw RtError{ErrorCode::NilObject, "Access violation: raise of a nil object"};
            throw Thrown{v.obj};
        }
        L_GETEXC:
            // The pending exception's reference passes to the register, leaving inflight empty.
            setManaged(R_A, inflight);
            inflight.o = nullptr;
            NEXT();
        L_ENDFIN: {
            // The pending register decides how a finally block ends: -1 rethrows the exception
            // saved in the next register, a positive value jumps to that instruction, 0 falls
            // through. It is reset to 0 first so the register is clear again.
            std::int64_t p = R_A.i;
            if (p == -1) {
                Value e = R[pc->a + 1];
                R[pc->a + 1].o = nullptr;
                R_A.i = 0;
                F->pc = pc;
                throw Thrown{e.obj};
            }
            if (p > 0) {
                R_A.i = 0;
                pc = P->code.data() + p;
                DISPATCH();
            }
            NEXT();
        }
        // A nil value is an instance of no class.
        L_ISCLASS: R_A.i = R_B.obj && R_B.obj->cls->inheritsFrom(prog->k.classes[pc->c]); NEXT();
        // The cells are charged before the object is made, so an exhausted budget throws with
        // nothing allocated.
        L_NEWOBJ: {
            Value v;
            takeCells(kObjectCells);
            v.obj = new ObjInst(prog->k.classes[pc->b]);
            setManaged(R_A, v);
            NEXT();
        }
        }
    }
#undef DISPATCH
#undef NEXT
}

// ---------------------------------------------------------------- natives

namespace {

// Gives a native function its arguments straight from the caller's registers; types come from the
// proc's declared parameters, and results set by the native are buffered until store() converts
// them.
class NativeCall final : public CallContext {
public:
    NativeCall(const Proc& p, const std::vector<int>& args, Value* regs) : proc_(p), args_(args), regs_(regs) {}
    std::size_t argCount() const override { return args_.size(); }
    ArgType argType(std::size_t i) const override {
        // Var parameters and kinds without a match report Other, so each typed getter rejects
        // them.
        if (i >= proc_.params.size()) return ArgType::Other;
        Kind k = proc_.params[i].type->kind;
        if (proc_.params[i].byRef) return ArgType::Other;
        if (isOrdinalKind(k)) return ArgType::Integer;
        if (k == Kind::Double) return ArgType::Float;
        if (k == Kind::String) return ArgType::String;
        if (k == Kind::PChar) return ArgType::PChar;
        if (k == Kind::Class) return ArgType::Object;
        return ArgType::Other;
    }
    std::int64_t intArg(std::size_t i) const override { return check(i, ArgType::Integer).i; }
    double floatArg(std::size_t i) const override { return check(i, ArgType::Float).d; }
    // Accepts both String and PChar arguments and returns a copy of the text.
    std::string stringArg(std::size_t i) const override {
        ArgType t = argType(i);
        if (t != ArgType::String && t != ArgType::PChar) throw ScriptError("Argument type mismatch");
        return std::string(strOf(regs_[args_[i]]));
    }
    // Only a PChar or object argument can be nil; an empty String never counts as nil.
    bool isNilArg(std::size_t i) const override {
        if (i >= args_.size()) throw ScriptError("Argument index out of range");
        ArgType t = argType(i);
        return (t == ArgType::PChar || t == ArgType::Object) && regs_[args_[i]].o == nullptr;
    }
    HostObject objectArg(std::size_t i) const override {
        ObjInst* o = check(i, ArgType::Object).obj;
        // Gives the object's host handle; a nil object or one without a handle gives an empty
        // HostObject.
        return HostObject{o ? o->host : nullptr};
    }
    void setResult(std::int64_t v) override {
        result_.i = v;
        has_ = Has::Int;
    }
    void setResult(double v) override {
        result_.d = v;
        has_ = Has::Float;
    }
    void setResult(std::string v) override {
        str_ = std::move(v);
        has_ = Has::String;
    }
    using CallContext::setResult;

    // Converts the buffered result to the declared result type, using zero or empty when nothing
    // matching was set; for example setResult(3) for a Double gives 3.0, and 300 for a Byte gives
    // 44.
    void store(Value& dst) {
        const Type* t = proc_.result;
        if (!t) return;
        Kind k = t->kind;
        if (k == Kind::String || k == Kind::PChar) {
            Value v = makeStr(has_ == Has::String ? std::move(str_) : std::string());
            // A PChar result is never nil: if makeStr gave a nil value, an empty string object is
            // made instead.
            if (k == Kind::PChar && !v.s) v.s = new StrObj(std::string());
            setManaged(dst, v);
        } else if (k == Kind::Double) {
            dst.d = has_ == Has::Float ? result_.d : has_ == Has::Int ? static_cast<double>(result_.i) : 0.0;
        } else if (isOrdinalKind(k)) {
            std::int64_t v = has_ == Has::Int ? result_.i : 0;
            switch (k) {
            case Kind::Boolean: v = v != 0; break;
            case Kind::Integer: case Kind::LongBool: v = static_cast<std::int32_t>(v); break;
            case Kind::Cardinal: v = static_cast<std::uint32_t>(v); break;
            case Kind::Word: v = static_cast<std::uint16_t>(v); break;
            case Kind::Byte: case Kind::Char: v = static_cast<std::uint8_t>(v); break;
            case Kind::SmallInt: v = static_cast<std::int16_t>(v); break;
            case Kind::ShortInt: v = static_cast<std::int8_t>(v); break;
            default: break;
            }
            dst.i = v;
        } else if (isAggregateKind(k)) {
            // records and static arrays always exist; a native gives a blank one
            Value v;
            v.g = newAggregate(t);
            setManaged(dst, v);
        } else if (isManagedKind(k)) {
            setManaged(dst, Value{});
        } else {
            dst.i = has_ == Has::Int ? result_.i : 0;
        }
    }

private:
    // Checks the index and the declared type, then returns the register's value as bits, with no
    // reference added.
    Value check(std::size_t i, ArgType want) const {
        if (i >= args_.size()) throw ScriptError("Argument index out of range");
        if (argType(i) != want) throw ScriptError("Argument type mismatch");
        return regs_[args_[i]];
    }
    enum class Has { None, Int, Float, String };
    const Proc& proc_;
    const std::vector<int>& args_;
    Value* regs_;
    Value result_{};
    std::string str_;
    Has has_ = Has::None;
};

}  // namespace

// The proc index selects both the declared signature and the function load() bound for it.
void Runtime::State::callNative(int procIndex, Value& dst, const std::vector<int>& args, Value* R) {
    const Proc& p = *prog->procs[procIndex];
    NativeCall call(p, args, R);
    natives[procIndex](call);
    call.store(dst);
}

void Runtime::State::callExternal(int procIndex, Value& dst, const std::vector<int>& args, Value* R) {
    const Proc& p = *prog->procs[procIndex];
    // An external is resolved on its first call and the result kept; without a resolver, or when
    // resolving fails, the call raises EExternalError.
    if (!externals[procIndex]) {
        std::string error;
        if (!resolver)
            throw RtError{ErrorCode::ExternalCall, "Cannot call external function '" + p.import.symbol + "' in '" +
                                                       p.import.library + "': external libraries are not available here"};
        externals[procIndex] = resolver->resolve(p.import, error);
        if (!externals[procIndex])
            throw RtError{ErrorCode::ExternalCall, "Cannot call external function '" + p.import.symbol + "' in '" +
                                                       p.import.library + "': " + error};
    }
    std::vector<ExternalArg> xs;
    // Each argument is marshalled by its declared kind: a PChar passes a pointer to the string's
    // own buffer, a Class passes the object's host handle, and Booleans become 0 or 1.
    for (std::size_t i = 0; i < args.size(); ++i) {
        Kind k = p.params[i].type->kind;
        Value v = R[args[i]];
        ExternalArg a;
        if (k == Kind::PChar) {
            a.kind = ExternalArgKind::PChar;
            a.text = v.s ? v.s->s.c_str() : nullptr;
        } else if (isBoolKind(k)) {
            a.kind = ExternalArgKind::Boolean;
            a.value = v.i != 0;
        } else if (k == Kind::Pointer || k == Kind::Class) {
            a.kind = ExternalArgKind::Pointer;
            a.value = k == Kind::Class ? reinterpret_cast<std::intptr_t>(v.obj ? v.obj->host : nullptr) : v.i;
        } else {
            a.kind = ExternalArgKind::Integer;
            a.value = v.i;
        }
        xs.push_back(a);
    }
    // The 64-bit return is narrowed to the declared result type; a Boolean tests only the low 32
    // bits.
    std::int64_t r = externals[procIndex](xs);
    if (p.result) {
        switch (p.result->kind) {
        case Kind::Boolean: r = static_cast<std::int32_t>(r) != 0; break;
        case Kind::Integer: case Kind::LongBool: r = static_cast<std::int32_t>(r); break;
        case Kind::Cardinal: r = static_cast<std::uint32_t>(r); break;
        case Kind::Word: r = static_cast<std::uint16_t>(r); break;
        case Kind::Byte: case Kind::Char: r = static_cast<std::uint8_t>(r); break;
        case Kind::SmallInt: r = static_cast<std::int16_t>(r); break;
        case Kind::ShortInt: r = static_cast<std::int8_t>(r); break;
        default: break;
        }
        dst.i = r;
    }
}

// ---------------------------------------------------------------- classes

void Runtime::State::callMember(MemberId id, bool setter, Value& dst, const std::vector<int>& args, Value* R) {
    // The first argument is always the object the member is called on.
    ObjInst* self = R[args[0]].obj;
    if (!self) {
        if (id == MemberId::ObjFree) return;  // Free on nil does nothing
        throw RtError{ErrorCode::NilObject, "Access violation: nil object reference"};
    }
    auto arg = [&](std::size_t i) -> Value { return R[args[i]]; };
    auto retObj = [&](ObjInst* o) {
        Value v;
        v.obj = o;
        addRef(v);
        setManaged(dst, v);
    };
    auto retStr = [&](std::string s) { setManaged(dst, makeStr(std::move(s))); };
    // Takes the child out of its owner's list and drops the reference the owner held, which may
    // free the child.
    auto detach = [](ObjInst* child) {
        ObjInst* owner = child->owner;
        if (!owner) return;
        auto& v = owner->components;
        auto it = std::find(v.begin(), v.end(), child);
        child->owner = nullptr;
        if (it != v.end()) {
            v.erase(it);
            Value c;
            c.obj = child;
            release(c);
        }
    };
    auto attach = [&](ObjInst* owner, ObjInst* child) {
        if (!child || !owner) return;
        // an owner chain never loops: owners hold their components counted
        // (a child that owns nothing cannot be above its new owner)
        if (child == owner || !child->components.empty())
            for (ObjInst* o = owner; o; o = o->owner)
                if (o == child) throw RtError{ErrorCode::Exception, "A component cannot own itself or its owners"};
        detach(child);
        child->owner = owner;
        // The owner keeps a counted reference, released again by detach, Free or
        // DestroyComponents.
        ++child->refs;
        owner->components.push_back(child);
    };
    switch (id) {
    case MemberId::ObjCreate: break;
    // Free releases what the object owns and unlinks it from its owner; the object itself goes
    // when its last reference does.
    case MemberId::ObjFree: {
        // objects are counted; Free releases what the object owns
        self->destroying = true;
        std::vector<ObjInst*> kids;
        kids.swap(self->components);
        for (auto* c : kids) {
            c->owner = nullptr;
            Value v;
            v.obj = c;
            release(v);
        }
        detach(self);
        break;
    }
    case MemberId::ObjClassName: retStr(self->cls->name); break;
    // Assign always raises a conversion error naming both classes.
    case MemberId::PersAssign: {
        ObjInst* src = arg(1).obj;
        throw RtError{ErrorCode::ConvertError,
                      "Cannot assign a " + (src ? src->cls->name : std::string("nil")) + " to a " + self->cls->name};
    }
    // Create's argument 1 is the owner; a nil owner leaves the new object unowned.
    case MemberId::CompCreate: attach(arg(1).obj, self); break;
    case MemberId::CompFindComponent: {
        std::string name = lowerAscii(strOf(arg(1)));
        ObjInst* found = nullptr;
        if (!name.empty())
            for (auto* c : self->components)
                if (lowerAscii(c->name) == name) found = c;
        retObj(found);
        break;
    }
    case MemberId::CompOwner: retObj(self->owner); break;
    case MemberId::CompDestroyComponents: {
        std::vector<ObjInst*> kids;
        kids.swap(self->components);
        for (auto* c : kids) {
            c->owner = nullptr;
            Value v;
            v.obj = c;
            release(v);
        }
        break;
    }
    case MemberId::CompDestroying: self->destroying = true; break;
    case MemberId::CompFreeNotification: break;
    case MemberId::CompInsertComponent: attach(self, arg(1).obj); break;
    case MemberId::CompRemoveComponent: {
        ObjInst* c = arg(1).obj;
        if (c && c->owner == self) detach(c);
        break;
    }
    case MemberId::CompComponents: {
        std::int64_t i = arg(1).i;
        // Components are numbered from 0.
        if (i < 0 || i >= static_cast<std::int64_t>(self->components.size()))
            throw RtError{ErrorCode::RangeError, "List index out of bounds (" + std::to_string(i) + ")"};
        retObj(self->components[static_cast<std::size_t>(i)]);
        break;
    }
    case MemberId::CompComponentCount: dst.i = static_cast<std::int64_t>(self->components.size()); break;
    case MemberId::CompComponentIndex: {
        if (!self->owner) {
            if (!setter) dst.i = -1;
            break;
        }
        auto& v = self->owner->components;
        auto it = std::find(v.begin(), v.end(), self);
        std::int64_t cur = it - v.begin();
        if (!setter) {
            dst.i = cur;
            break;
        }
        // The setter moves the object within its owner's list, clamping the target; with 5
        // components, index 9 puts it last at 4.
        std::int64_t to = std::clamp<std::int64_t>(arg(1).i, 0, static_cast<std::int64_t>(v.size()) - 1);
        v.erase(it);
        v.insert(v.begin() + to, self);
        break;
    }
    // Nonzero only after Free or Destroying has set the destroying flag.
    case MemberId::CompComponentState: dst.i = self->destroying ? (1 << 3) : 0; break;
    case MemberId::CompDesignInfo:
        if (setter) self->designInfo = arg(1).i;
        else dst.i = self->designInfo;
        break;
    case MemberId::CompName:
        if (setter) self->name = std::string(strOf(arg(1)));
        else retStr(self->name);
        break;
    case MemberId::CompTag:
        if (setter) self->tag = arg(1).i;
        else dst.i = self->tag;
        break;
    case MemberId::ExcCreate: self->message = std::string(strOf(arg(1))); break;
    // Format arguments start at argument 2, and the result obeys the string length limit.
    case MemberId::ExcCreateFmt: self->message = formatText(strOf(arg(1)), R, args, 2, limits.maxStringLength); break;
    case MemberId::ExcMessage:
        if (setter) self->message = std::string(strOf(arg(1)));
        else retStr(self->message);
        break;
    }
}

// ---------------------------------------------------------------- builtins

void Runtime::State::callBuiltin(Builtin b, Value& dst, const std::vector<int>& args, Value* R) {
    // Returns a reference, so var arguments can be read through their .ref pointer.
    auto arg = [&](std::size_t i) -> Value& { return R[args[i]]; };
    // Every string result is checked against the string length limit before it is stored.
    auto retStr = [&](std::string s) {
        checkString(s.size());
        setManaged(dst, makeStr(std::move(s)));
    };
    // Turns NaN or infinite results into a script exception.
    auto checkFloat = [](double d) {
        if (std::isnan(d) || std::isinf(d)) throw RtError{ErrorCode::Exception, "Invalid floating point operation"};
        return d;
    };
    switch (b) {
    case Builtin::IntToStr: retStr(std::to_string(arg(0).i)); break;
    case Builtin::StrToInt: {
        std::int64_t v;
        // Only text within the signed 32-bit range is accepted.
        if (!parseInteger(strOf(arg(0)), INT32_MIN, INT32_MAX, v))
            throw RtError{ErrorCode::ConvertError, "'" + std::string(strOf(arg(0))) + "' is not a valid integer value"};
        dst.i = v;
        break;
    }
    case Builtin::StrToIntDef: {
        std::int64_t v;
        dst.i = parseInteger(strOf(arg(0)), INT32_MIN, INT32_MAX, v) ? v : arg(1).i;
        break;
    }
    case Builtin::IntToHex:
        // The digit count is clamped to 0..64 before formatting.
        retStr(hexDigits(static_cast<std::uint64_t>(arg(0).i), static_cast<int>(std::clamp<std::int64_t>(arg(1).i, 0, 64))));
        break;
    case Builtin::Format: retStr(formatText(strOf(arg(0)), R, args, 1, limits.maxStringLength)); break;
    case Builtin::FloatToStr: retStr(floatToStr(arg(0).d)); break;
    case Builtin::StrToFloat: {
        std::string s = trimmedText(strOf(arg(0)), true, true);
        char* end = nullptr;
        double d = s.empty() ? 0 : std::strtod(s.c_str(), &end);
        // Hex-like text is rejected, since strtod would accept hex floats; trailing characters,
        // infinities and NaN fail too.
        bool hexLike = s.find_first_of("xXpP") != std::string::npos;
        if (s.empty() || hexLike || *end != '\0' || std::isnan(d) || std::isinf(d))
            throw RtError{ErrorCode::ConvertError,
                          "'" + std::string(strOf(arg(0))) + "' is not a valid floating point value"};
        dst.d = d;
        break;
    }
    case Builtin::Copy: {
        std::string_view s = strOf(arg(0));
        std::int64_t i = arg(1).i, n = arg(2).i;
        // A start below 1 counts as 1 and the count is cut at the end: Copy('hello', 2, 10) gives
        // 'ello', while a start past the end or a count of 0 gives ''.
        if (i < 1) i = 1;
        std::int64_t len = static_cast<std::int64_t>(s.size());
        if (i > len || n <= 0) {
            retStr({});
            break;
        }
        n = std::min(n, len - i + 1);
        retStr(std::string(s.substr(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n))));
        break;
    }
    case Builtin::Pos: {
        std::string_view sub = strOf(arg(0)), s = strOf(arg(1));
        // An empty substring is never found and gives 0.
        if (sub.empty()) {
            dst.i = 0;
            break;
        }
        auto p = s.find(sub);
        dst.i = p == std::string_view::npos ? 0 : static_cast<std::int64_t>(p + 1);
        break;
    }
    case Builtin::Delete: {
        Value* ref = arg(0).ref;
        std::int64_t i = arg(1).i, n = arg(2).i;
        std::string s(strOf(*ref));
        std::int64_t len = static_cast<std::int64_t>(s.size());
        // Out-of-range positions or counts leave the string unchanged; Delete(s, 2, 2) on 'hello'
        // gives 'hlo'.
        if (i < 1 || i > len || n <= 0) break;
        n = std::min(n, len - i + 1);
        s.erase(static_cast<std::size_t>(i - 1), static_cast<std::size_t>(n));
        setManaged(*ref, makeStr(std::move(s)));
        break;
    }
    case Builtin::Insert: {
        std::string_view sub = strOf(arg(0));
        Value* ref = arg(1).ref;
        std::int64_t i = arg(2).i;
        std::string s(strOf(*ref));
        // The position is clamped to 1..length+1, so inserting past the end appends.
        if (sub.empty()) break;
        std::int64_t len = static_cast<std::int64_t>(s.size());
        if (i < 1) i = 1;
        if (i > len + 1) i = len + 1;
        checkString(s.size() + sub.size());
        s.insert(static_cast<std::size_t>(i - 1), sub);
        setManaged(*ref, makeStr(std::move(s)));
        break;
    }
    case Builtin::UpperCase: retStr(upperAscii(strOf(arg(0)))); break;
    case Builtin::LowerCase: retStr(lowerAscii(strOf(arg(0)))); break;
    case Builtin::Trim: retStr(trimmedText(strOf(arg(0)), true, true)); break;
    case Builtin::TrimLeft: retStr(trimmedText(strOf(arg(0)), true, false)); break;
    case Builtin::TrimRight: retStr(trimmedText(strOf(arg(0)), false, true)); break;
    case Builtin::QuotedStr: {
        std::string r = "'";
        for (char c : strOf(arg(0))) {
            r.push_back(c);
            // Each quote is doubled: it's becomes 'it''s'.
            if (c == '\'') r.push_back(c);
        }
        retStr(r + "'");
        break;
    }
    case Builtin::Sleep: {
        // With realSleep off, Sleep returns at once.
        if (!limits.realSleep) break;
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<std::int64_t>(arg(0).i, 0));
        // sleep in slices so that a stop request ends the wait, and the host
        // (whose window may be waiting on this thread) gets each slice's end
        while (std::chrono::steady_clock::now() < until) {
            if (waitCallback) waitCallback();
            if (stop->load(std::memory_order_relaxed)) limitReached();
            auto left = until - std::chrono::steady_clock::now();
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(20)));
        }
        break;
    }
    case Builtin::GetTickCount: {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count();
        // Milliseconds since the steady clock's epoch, wrapped to 32 bits.
        dst.i = static_cast<std::uint32_t>(ms);
        break;
    }
    case Builtin::SetLengthStr: {
        Value* ref = arg(0).ref;
        // A negative length counts as 0; growth pads with NUL bytes.
        std::int64_t n = std::max<std::int64_t>(arg(1).i, 0);
        checkString(static_cast<std::size_t>(n));
        std::string s(strOf(*ref));
        s.resize(static_cast<std::size_t>(n), '\0');
        setManaged(*ref, makeStr(std::move(s)));
        break;
    }
    case Builtin::SetLengthArr: {
        Value* ref = arg(0).ref;
        std::int64_t n = std::max<std::int64_t>(arg(1).i, 0);
        if (static_cast<std::uint64_t>(n) > limits.maxArrayLength) throw RtError{ErrorCode::OutOfMemory, "Out of memory"};
        // The third operand is an index into the constant type table, not a register.
        const Type* t = prog->k.types[static_cast<std::size_t>(args[2])];
        AggObj* old = ref->g;
        Value nv{};
        if (n > 0) {
            AggObj* g = newAggregate(t, static_cast<std::size_t>(n));
            if (old) {
                std::size_t keep = std::min<std::size_t>(old->count, static_cast<std::size_t>(n));
                // Kept elements are copied by value into the new array; the blank records or
                // arrays newAggregate made for those slots are released first.
                for (std::size_t i = 0; i < keep; ++i) {
                    release(g->elems()[i]);
                    g->elems()[i] = copyValue(old->elems()[i], t->elem);
                }
            }
            nv.g = g;
        }
        setManaged(*ref, nv);
        break;
    }
    case Builtin::Round: case Builtin::Trunc: {
        double d = arg(0).d;
        // nearbyint follows the current rounding mode, which by default rounds halves to even: 2.5
        // gives 2 and 3.5 gives 4.
        double r = b == Builtin::Round ? std::nearbyint(d) : std::trunc(d);
        // Written so that NaN, which fails both comparisons, is rejected along with values outside
        // the bounds before the conversion to int64.
        if (!(r >= -9.2233720368547758e18 && r < 9.2233720368547758e18))
            throw RtError{ErrorCode::Exception, "Invalid floating point operation"};
        dst.i = static_cast<std::int64_t>(r);
        break;
    }
    case Builtin::Sqrt:
        if (arg(0).d < 0) throw RtError{ErrorCode::Exception, "Invalid floating point operation"};
        dst.d = std::sqrt(arg(0).d);
        break;
    case Builtin::Sin: dst.d = checkFloat(std::sin(arg(0).d)); break;
    case Builtin::Cos: dst.d = checkFloat(std::cos(arg(0).d)); break;
    case Builtin::Exp: dst.d = checkFloat(std::exp(arg(0).d)); break;
    case Builtin::Ln:
        if (arg(0).d <= 0) throw RtError{ErrorCode::Exception, "Invalid floating point operation"};
        dst.d = std::log(arg(0).d);
        break;
    // The sign is kept: Frac(-2.75) gives -0.75.
    case Builtin::Frac: dst.d = arg(0).d - std::trunc(arg(0).d); break;
    case Builtin::Int: dst.d = std::trunc(arg(0).d); break;
    case Builtin::Abs: dst.d = std::fabs(arg(0).d); break;
    case Builtin::StringOfChar: {
        std::int64_t n = std::max<std::int64_t>(arg(1).i, 0);
        checkString(static_cast<std::size_t>(n));
        retStr(std::string(static_cast<std::size_t>(n), static_cast<char>(arg(0).i)));
        break;
    }
    case Builtin::CompareText: case Builtin::SameText: case Builtin::CompareStr: {
        // Delphi returns the difference of the first unequal bytes (or lengths)
        std::string x(strOf(arg(0))), y(strOf(arg(1)));
        if (b != Builtin::CompareStr) {
            x = upperAscii(x);
            y = upperAscii(y);
        }
        std::int64_t c = 0;
        std::size_t n = std::min(x.size(), y.size()), i = 0;
        while (i < n && x[i] == y[i]) ++i;
        // CompareText('abc', 'abd') gives 'C' - 'D' = -1 after upper-casing; CompareStr('ab',
        // 'abc') compares lengths and gives -1.
        if (i < n) c = static_cast<unsigned char>(x[i]) - static_cast<unsigned char>(y[i]);
        else c = static_cast<std::int64_t>(x.size()) - static_cast<std::int64_t>(y.size());
        if (b == Builtin::SameText) dst.i = c == 0;
        else dst.i = c;
        break;
    }
    case Builtin::BoolToStr:
        // Argument 1 chooses text ('True'/'False') or numeric ('-1'/'0') output.
        retStr(arg(1).i ? (arg(0).i ? "True" : "False") : (arg(0).i ? "-1" : "0"));
        break;
    case Builtin::IntPower: dst.d = checkFloat(std::pow(arg(0).d, static_cast<double>(arg(1).i))); break;
    // Builtins without a case here raise a generic exception at run time.
    default: throw RtError{ErrorCode::Exception, "Unsupported built-in"};
    }
}

}  // namespace quilbo::pascal
