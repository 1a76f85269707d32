// Calls into DLL functions declared `external` in a script (Windows only).
#include <windows.h>

#include "engine.h"  // after windows.h: it removes windows.h's `pascal` macro

#include <cstdint>
#include <string>
#include <vector>

namespace quilbo::pascal {

namespace {

// The call switch handles 0 to 11 words explicitly and 12 in its default branch. The lambda in
// resolve rejects longer argument lists before it fills its fixed array of this size, so the array
// is never overrun.
constexpr std::size_t kMaxArgs = 12;

// Converts UTF-8 to UTF-16 for LoadLibraryW in two passes: the first call only measures the wide
// length, the second converts into a string of exactly that size. An empty string returns early,
// so the conversion is never asked to handle zero bytes.
std::wstring widen(const std::string& s) {
    if (s.empty()) return {};
    int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}

// Turns each script argument into one pointer-sized word. PChar passes the text pointer itself,
// Boolean collapses any nonzero value to 1 (5 becomes 1), and every other kind is cast from its
// value.
std::intptr_t machineWord(const ExternalArg& a) {
    if (a.kind == ExternalArgKind::PChar) return reinterpret_cast<std::intptr_t>(a.text);
    if (a.kind == ExternalArgKind::Boolean) return a.value != 0;
    return static_cast<std::intptr_t>(a.value);
}

using W = std::intptr_t;

// One switch per calling convention: the argument count picks the
// function-pointer type. Every argument is one machine word.
#define QUILBO_CALL_BY_ARITY(CC)                                                                              \
    switch (n) {                                                                                              \
    case 0: return reinterpret_cast<W(CC*)()>(g)();                                                           \
    case 1: return reinterpret_cast<W(CC*)(W)>(g)(w[0]);                                                      \
    case 2: return reinterpret_cast<W(CC*)(W, W)>(g)(w[0], w[1]);                                             \
    case 3: return reinterpret_cast<W(CC*)(W, W, W)>(g)(w[0], w[1], w[2]);                                    \
    case 4: return reinterpret_cast<W(CC*)(W, W, W, W)>(g)(w[0], w[1], w[2], w[3]);                           \
    case 5: return reinterpret_cast<W(CC*)(W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4]);                  \
    case 6: return reinterpret_cast<W(CC*)(W, W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4], w[5]);         \
    case 7:                                                                                                   \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4], w[5], w[6]);    \
    case 8:                                                                                                   \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4], w[5], w[6], \
                                                                   w[7]);                                     \
    case 9:                                                                                                   \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4], w[5],    \
                                                                      w[6], w[7], w[8]);                      \
    case 10:                                                                                                  \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W, W, W, W)>(g)(w[0], w[1], w[2], w[3], w[4], w[5], \
                                                                         w[6], w[7], w[8], w[9]);             \
    case 11:                                                                                                  \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W, W, W, W, W)>(g)(                                 \
            w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10]);                               \
    default:                                                                                                  \
        return reinterpret_cast<W(CC*)(W, W, W, W, W, W, W, W, W, W, W, W)>(g)(                              \
            w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], w[9], w[10], w[11]);                        \
    }

// `void (*)()` converts to any function-pointer type without a warning.
W callStdcall(FARPROC f, std::size_t n, const W* w) {
    auto g = reinterpret_cast<void (*)()>(f);
#if defined(__i386__) || defined(_M_IX86)
    // Only 32-bit x86 has a separate stdcall convention, in which the callee pops the arguments.
    // On other targets the macro gets an empty convention, so both entry points make the same
    // platform-default call.
    QUILBO_CALL_BY_ARITY(__stdcall)
#else
    QUILBO_CALL_BY_ARITY()
#endif
}

// Always uses the default convention. The default branch reads 12 words, which is in bounds
// because the lambda passes at most kMaxArgs arguments and a 12-word array.
W callCdecl(FARPROC f, std::size_t n, const W* w) {
    auto g = reinterpret_cast<void (*)()>(f);
    QUILBO_CALL_BY_ARITY()
}

#undef QUILBO_CALL_BY_ARITY

// Loads a library for each import and keeps every handle until destruction, so a routine pointer
// it handed out stays valid only while the resolver lives. A library named by several imports is
// loaded once per import and freed just as often.
class Win32ExternalResolver final : public ExternalResolver {
public:
    ~Win32ExternalResolver() override {
        // Each successful LoadLibraryW is matched by exactly one FreeLibrary here, including loads
        // whose symbol lookup later failed.
        for (HMODULE m : modules_) FreeLibrary(m);
    }

    ExternalCall resolve(const ExternalImport& import, std::string& error) override {
        HMODULE module = LoadLibraryW(widen(import.library).c_str());
        if (!module) {
            // GetLastError is read immediately after the failed load, before any other call can
            // overwrite it.
            error = "cannot load the library (error " + std::to_string(GetLastError()) + ")";
            return {};
        }
        // The handle is recorded before the symbol lookup so that a failed lookup still gets its
        // library freed in the destructor.
        modules_.push_back(module);
        FARPROC f = GetProcAddress(module, import.symbol.c_str());
        if (!f) {
            error = "the library has no routine of that name";
            return {};
        }
        // Copies the flag out of `import`, so the returned callable does not depend on `import`
        // outliving this call.
        bool stdcall = import.stdcall;
        return [f, stdcall](const std::vector<ExternalArg>& args) -> std::int64_t {
            if (args.size() > kMaxArgs) throw ScriptError("External routines take at most 12 arguments");
            // Zero-initialized, so unused trailing words are 0. With 3 arguments, w[0..2] are set
            // and the switch takes case 3, passing exactly three words.
            W w[kMaxArgs] = {};
            for (std::size_t i = 0; i < args.size(); ++i) w[i] = machineWord(args[i]);
            // The raw word result is widened to 64 bits for the script. On 32-bit targets this is
            // a sign-extended 32-bit value.
            W r = stdcall ? callStdcall(f, args.size(), w) : callCdecl(f, args.size(), w);
            return static_cast<std::int64_t>(r);
        };
    }

private:
    std::vector<HMODULE> modules_;
};

}  // namespace

// Hands the engine a resolver it owns; destroying that resolver unloads every library it loaded.
std::unique_ptr<ExternalResolver> makeWin32ExternalResolver() { return std::make_unique<Win32ExternalResolver>(); }

}  // namespace quilbo::pascal
