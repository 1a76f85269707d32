/*
 * Runs Pascal source through the compiler and runtime in-process, keeping what it produces in a
 * ScriptRun. runScript offers only the SYSTEM unit, through declareHostUnit, and returns right
 * after compiling when compilation fails. Otherwise it registers collectors for Writeln and
 * ShowMessage, zero-returning stubs for the other host functions and an empty-string GetWinText,
 * then calls the caller's setup hook and runs the program.
 */
#include "test_host.h"

#include "host_unit.h"

namespace quilbo::pascal::test {

std::string ScriptRun::output() const {
    std::string s;
    // Each line gets its own trailing newline, so two lines give "a\nb\n" and no lines give an
    // empty string.
    for (auto& l : lines) s += l + "\n";
    return s;
}

std::string ScriptRun::messageText() const {
    std::string s;
    for (auto& m : messages) s += m.format() + "\n";
    return s;
}

ScriptRun runScript(const std::string& source, const RunOptions& options) {
    ScriptRun run;
    CompileOptions co;
    co.mainFileName = options.fileName;
    co.include = options.include;
    co.units = [](const std::string& unit, UnitBuilder& b) {
        // Any unit other than SYSTEM is reported as unknown by returning false.
        if (unit != "SYSTEM") return false;
        declareHostUnit(b);
        return true;
    };
    auto compiled = compile(options.rewriteNil ? rewriteNilArguments(source) : source, co);
    run.messages = compiled.messages;
    run.compiled = compiled.ok();
    if (!run.compiled) return run;
    Runtime rt(compiled.program);
    rt.setLimits(options.limits);
    auto collect = [&run](CallContext& c) { run.lines.push_back(c.stringArg(0)); };
    rt.registerFunction("Writeln", collect);
    rt.registerFunction("ShowMessage", collect);
    auto zero = [](CallContext& c) { c.setResult(std::int64_t{0}); };
    for (auto& name : hostFunctionNames())
        if (name != "Writeln" && name != "ShowMessage") rt.registerFunction(name, zero);
    rt.registerFunction("GetWinText", [](CallContext& c) { c.setResult(std::string()); });
    // Called after every default, so registrations made here replace them.
    if (options.setup) options.setup(rt);
    run.result = rt.run();
    return run;
}

}  // namespace quilbo::pascal::test
