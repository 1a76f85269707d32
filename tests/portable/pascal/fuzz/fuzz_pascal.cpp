// libFuzzer target: arbitrary text is compiled with the host's unit and, when
// it compiles, run with a step budget. Every outcome must be a message or a
// run result: no crash, no hang, no leak.
#include "engine.h"
#include "host_unit.h"

#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void compileAndRun(const std::string& source) {
    using namespace quilbo::pascal;
    CompileOptions options;
    options.include = [](const std::string&, const std::string& name) -> std::optional<std::string> {
        if (name == "lib.inc") return std::string("function Twice(x: Integer): Integer; begin Result := 2 * x; end;");
        if (name == "self.inc") return std::string("{$I self.inc}");
        return std::nullopt;
    };
    options.units = [](const std::string& unit, UnitBuilder& b) {
        if (unit != "SYSTEM") return false;
        declareHostUnit(b, false);  // message constants are tested elsewhere and slow each input down
        return true;
    };
    CompileResult compiled = compile(source, options);
    for (auto& m : compiled.messages) (void)m.format();
    if (!compiled.ok()) return;

    Runtime runtime(compiled.program);
    RunLimits limits;
    limits.maxSteps = 5000;
    limits.maxStringLength = 4096;
    limits.maxArrayLength = 4096;
    limits.maxCells = 1 << 18;
    limits.realSleep = false;
    runtime.setLimits(limits);
    for (auto& name : hostFunctionNames()) {
        runtime.registerFunction(name, [](CallContext& c) {
            for (std::size_t i = 0; i < c.argCount(); ++i) {
                switch (c.argType(i)) {
                case ArgType::Integer: (void)c.intArg(i); break;
                case ArgType::String: case ArgType::PChar: (void)c.stringArg(i); (void)c.isNilArg(i); break;
                default: break;
                }
            }
            if (c.argCount() > 1 && c.argType(1) == ArgType::Integer && c.intArg(1) < 0) c.fail("Range check error");
            c.setResult(std::int64_t{1});
        });
    }
    // the host's side of a run: bound objects, a line callback that stops
    // long runs, and external routines answered in-process
    static int objects[4];
    runtime.bindGlobal("Memo1", HostObject{&objects[0]});
    runtime.bindGlobal("Memo2", HostObject{&objects[1]});
    runtime.bindGlobal("Self", HostObject{&objects[2]});
    runtime.bindGlobal("Application", HostObject{&objects[3]});
    int lines = 0;
    runtime.setLineCallback([&](const SourceLocation&) {
        if (++lines == 3000) runtime.requestStop();
    });
    struct SumResolver : ExternalResolver {
        ExternalCall resolve(const ExternalImport& imp, std::string& error) override {
            if (imp.symbol.size() % 2) {
                error = "not found";
                return {};
            }
            return [](const std::vector<ExternalArg>& args) {
                std::int64_t sum = 0;
                for (auto& a : args) sum += a.kind == ExternalArgKind::PChar ? (a.text ? 1 : 0) : a.value;
                return sum;
            };
        }
    } resolver;
    runtime.setExternalResolver(&resolver);
    RunResult r = runtime.run();
    if (r.status == RunStatus::Error) (void)r.error.format();
}

void* compileAndRunOnThread(void* source) {
    compileAndRun(*static_cast<const std::string*>(source));
    return nullptr;
}

}  // namespace

// Each input runs on a thread with the 1 MB of stack a Windows thread gets by
// default, so that input nesting deep enough to overflow it is found here.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 64 * 1024) return 0;
    std::string source(reinterpret_cast<const char*>(data), size);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 1u << 20);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, compileAndRunOnThread, &source) != 0) std::abort();
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    return 0;
}
