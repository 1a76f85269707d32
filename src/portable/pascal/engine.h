// Public interface of Quilbo's Pascal-dialect script engine: compile a script
// to bytecode, then run it in a Runtime that the host fills with its native
// functions and objects. Portable; no platform headers.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

// <windows.h> defines `pascal` as a calling-convention macro, which would
// break this namespace's name; nothing in our code uses that macro.
#ifdef pascal
#undef pascal
#endif

namespace quilbo::pascal {

enum class MessageKind { Error, Warning, Hint };

struct SourceLocation {
    std::string file;
    int line = 0;
    int col = 0;
};

// One compiler message; format() gives the single line the host shows,
// e.g. "[Error] main(12:5): Unknown identifier 'Foo'".
struct Message {
    MessageKind kind = MessageKind::Error;
    SourceLocation where;
    std::string text;
    std::string format() const;
};

class Program;        // compiled code plus debug information (opaque)
class CallContext;    // what a native function sees of its call

// A native implementation. It reads its arguments and sets its result through
// the context; throwing ScriptError (or calling ctx.fail) raises a script
// exception at the call site.
using NativeFunction = std::function<void(CallContext&)>;

enum class ErrorCode {
    None = 0,
    Exception,        // raised by the script or a native function
    DivisionByZero,
    RangeError,
    ConvertError,
    OutOfMemory,
    StackOverflow,
    NilObject,
    ExternalCall,
    StepLimit,
    MissingFunction,
};

// Thrown by a native function: becomes a script exception of the class that
// matches `code` (ERangeError for RangeError, ...), catchable by the script.
struct ScriptError : std::runtime_error {
    explicit ScriptError(const std::string& text, ErrorCode c = ErrorCode::Exception)
        : std::runtime_error(text), code(c) {}
    ErrorCode code;
};

// Opaque host object bound to a global variable of class type.
struct HostObject {
    void* handle = nullptr;
};

// Declarations the host offers for one unit (the engine asks for "SYSTEM").
// Texts are ordinary Pascal declarations.
class UnitBuilder {
public:
    // Any mix of const/type sections, e.g. "type HWND = Integer; const X = 1;".
    void addDeclarations(std::string text);
    // One routine header, e.g. "function GetWinText(wnd: HWND): string;".
    // The implementation may be given here or later to Runtime::registerFunction.
    void addFunction(std::string header, NativeFunction implementation = {});
    void addConstant(std::string name, std::int64_t value, std::string typeName = "Integer");
    void addConstant(std::string name, std::string value);

    struct Entry {
        enum class Kind { Declarations, Function } kind;
        std::string text;
        NativeFunction implementation;
    };
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
};

// Asked for each {$I name}: `includingFile` is the main file name, or for a
// nested include the included file's name joined to its includer's folder.
// Returns the file's text, or nothing when there is no such file.
using IncludeCallback = std::function<std::optional<std::string>(const std::string& includingFile,
                                                                 const std::string& name)>;
// Return false when the unit is unknown; the compiler then reports it.
using UnitCallback = std::function<bool(const std::string& unitName, UnitBuilder& unit)>;

// Depth alone does not bound a compile: each file may include several others.
// No real script comes near these; a file tree that fans out stops here. A
// host reads at most kMaxIncludedBytes + 1 bytes of one file.
inline constexpr std::size_t kMaxIncludedFiles = 256;
inline constexpr std::size_t kMaxIncludedBytes = 16u << 20;

struct CompileOptions {
    std::string mainFileName = "main";
    IncludeCallback include;  // without it, {$I} reports the file as missing
    UnitCallback units;       // asked for "SYSTEM" first, then for each unit in uses
    // Asked before each unit and each routine; false ends the compile with
    // an error. A host compiling on its window's thread answers its messages
    // here, so a huge script's compile can be stopped like its run.
    std::function<bool()> keepGoing;
};

struct CompileResult {
    std::shared_ptr<const Program> program;  // null when an error was reported
    std::vector<Message> messages;
    bool ok() const { return program != nullptr; }
};

CompileResult compile(std::string_view source, const CompileOptions& options);

// ---------------------------------------------------------------- externals

// How an argument of an external DLL routine travels.
enum class ExternalArgKind { Integer, Pointer, PChar, Boolean };

struct ExternalArg {
    ExternalArgKind kind = ExternalArgKind::Integer;
    std::int64_t value = 0;      // Integer, Pointer, Boolean
    const char* text = nullptr;  // PChar: null for nil, else NUL-terminated bytes
};

struct ExternalImport {
    std::string routine;   // name the script uses
    std::string library;   // e.g. "user32.dll"
    std::string symbol;    // exported name
    bool stdcall = false;
};

using ExternalCall = std::function<std::int64_t(const std::vector<ExternalArg>&)>;

class ExternalResolver {
public:
    virtual ~ExternalResolver() = default;
    // Returns an empty function and sets error when the routine cannot be had.
    virtual ExternalCall resolve(const ExternalImport& import, std::string& error) = 0;
};

#ifdef _WIN32
// LoadLibrary/GetProcAddress based resolver (win32_external.cpp).
std::unique_ptr<ExternalResolver> makeWin32ExternalResolver();
#endif

// ---------------------------------------------------------------- runtime

struct RuntimeError {
    ErrorCode code = ErrorCode::None;
    std::string text;
    int procedure = 0;  // routine number; 0 is the main program
    int position = 0;   // bytecode position inside that routine
    SourceLocation where;
    // "[Runtime Error] main(3:7): Division by zero (routine 0, position 12)"
    std::string format() const;
};

enum class RunStatus { Finished, Error, Stopped };

struct RunResult {
    RunStatus status = RunStatus::Finished;
    RuntimeError error;  // set when status == Error
};

struct RunLimits {
    std::uint64_t maxSteps = 0;                 // 0: unlimited (lines + loop turns)
    std::size_t maxStringLength = 256u << 20;   // bytes
    std::size_t maxArrayLength = 64u << 20;     // elements of one dynamic array
    std::size_t maxCells = 64u << 20;           // slots of all live records and arrays
    bool realSleep = true;                      // false: Sleep returns at once
};

class Runtime {
public:
    explicit Runtime(std::shared_ptr<const Program> program);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // Implementation of a function declared to the compiler (case-insensitive).
    void registerFunction(const std::string& name, NativeFunction implementation);
    // Binds a global variable of class type to a host object; false when the
    // script declares no such variable.
    bool bindGlobal(const std::string& name, HostObject object);
    void setLineCallback(std::function<void(const SourceLocation&)> callback);
    // Called every few milliseconds while the script waits in Sleep, so that
    // a host running the script on its window's thread can keep that window
    // answering (and take a stop request) meanwhile.
    void setWaitCallback(std::function<void()> callback);
    void setExternalResolver(ExternalResolver* resolver);
    void setLimits(const RunLimits& limits);

    // Checks that every declared native function has an implementation.
    // Empty on success, otherwise the reason the code cannot be loaded.
    std::string load();

    // Runs the main program (again on each call; globals start fresh).
    RunResult run();
    // Thread-safe; the current run ends at its next line or loop turn with
    // RunStatus::Stopped. run() clears a request made before it started.
    void requestStop() { stop_.store(true, std::memory_order_relaxed); }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::atomic<bool> stop_{false};
};

// ---------------------------------------------------------------- natives

enum class ArgType { Integer, Float, String, PChar, Object, Other };

class CallContext {
public:
    virtual ~CallContext() = default;
    virtual std::size_t argCount() const = 0;
    virtual ArgType argType(std::size_t i) const = 0;
    virtual std::int64_t intArg(std::size_t i) const = 0;
    virtual double floatArg(std::size_t i) const = 0;
    virtual std::string stringArg(std::size_t i) const = 0;  // PChar nil gives ""
    virtual bool isNilArg(std::size_t i) const = 0;          // PChar or object nil
    virtual HostObject objectArg(std::size_t i) const = 0;
    virtual void setResult(std::int64_t v) = 0;
    virtual void setResult(double v) = 0;
    virtual void setResult(std::string v) = 0;
    void setResult(bool v) { setResult(static_cast<std::int64_t>(v ? 1 : 0)); }
    void setResult(int v) { setResult(static_cast<std::int64_t>(v)); }
    void setResult(const char* v) { setResult(std::string(v)); }
    [[noreturn]] void fail(const std::string& text, ErrorCode code = ErrorCode::Exception) {
        throw ScriptError(text, code);
    }
};

// Adapts a plain C++ callable to a NativeFunction: each parameter is read as
// its C++ type (integers, bool, double, std::string, std::optional<std::string>
// for a PChar that may be nil, HostObject), the return value becomes the result.
//   runtime.registerFunction("SetWinText", direct([](std::int32_t wnd, std::string text) { ... return true; }));
namespace detail {
template <class T>
inline constexpr bool kUnsupported = false;

template <class T>
T argAs(CallContext& c, std::size_t i) {
    if constexpr (std::is_same_v<T, bool>) return c.intArg(i) != 0;
    else if constexpr (std::is_integral_v<T>) return static_cast<T>(c.intArg(i));
    else if constexpr (std::is_floating_point_v<T>) return static_cast<T>(c.floatArg(i));
    else if constexpr (std::is_same_v<T, std::string>) return c.stringArg(i);
    else if constexpr (std::is_same_v<T, std::optional<std::string>>)
        return c.isNilArg(i) ? std::optional<std::string>() : std::optional<std::string>(c.stringArg(i));
    else if constexpr (std::is_same_v<T, HostObject>) return c.objectArg(i);
    else static_assert(kUnsupported<T>, "parameter type has no script equivalent");
}

template <class R>
void setResultFrom(CallContext& c, R&& r) {
    using T = std::decay_t<R>;
    if constexpr (std::is_same_v<T, bool>) c.setResult(r);
    else if constexpr (std::is_integral_v<T>) c.setResult(static_cast<std::int64_t>(r));
    else if constexpr (std::is_floating_point_v<T>) c.setResult(static_cast<double>(r));
    else c.setResult(std::string(std::forward<R>(r)));
}

template <class R, class... A, std::size_t... I>
void invoke(const std::function<R(A...)>& f, CallContext& c, std::index_sequence<I...>) {
    if (c.argCount() != sizeof...(A)) c.fail("Native function called with the wrong number of arguments");
    if constexpr (std::is_void_v<R>) f(argAs<std::decay_t<A>>(c, I)...);
    else setResultFrom(c, f(argAs<std::decay_t<A>>(c, I)...));
}

template <class R, class... A>
NativeFunction wrap(std::function<R(A...)> f) {
    return [f = std::move(f)](CallContext& c) { invoke(f, c, std::index_sequence_for<A...>{}); };
}
}  // namespace detail

template <class F>
NativeFunction direct(F f) {
    return detail::wrap(std::function(std::move(f)));
}

}  // namespace quilbo::pascal
