// quilbo-script FILE.pas: compiles and runs a script with the portable engine.
// Output lines go to stdout, compile messages to stderr (exit 1), a runtime
// error to stderr (exit 2). The window functions exist but fail: they need
// the Windows program.
#include "engine.h"
#include "host_unit.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace {

// Reads the whole file as raw bytes, so line endings and encoding reach the compiler unchanged; it
// gives nullopt only when the stream cannot be opened.
std::optional<std::string> readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace quilbo::pascal;
    // Exactly one argument, the script path, is accepted; any other count prints the usage line
    // and exits with status 1.
    if (argc != 2) {
        std::cerr << "usage: quilbo-script FILE.pas\n";
        return 1;
    }
    std::string mainFile = argv[1];
    auto text = readFile(mainFile);
    if (!text) {
        std::cerr << "quilbo-script: cannot read " << mainFile << "\n";
        return 1;
    }
    CompileOptions options;
    options.mainFileName = mainFile;
    // includes resolve against the folder of the including file
    options.include = [](const std::string& including, const std::string& name) {
        std::filesystem::path p(name);
        // A relative include name is joined to the folder of the including file's name, and an
        // absolute one is used as given; for example "scripts/main.pas" including "lib/a.inc"
        // reads "scripts/lib/a.inc".
        if (p.is_relative()) p = std::filesystem::path(including).parent_path() / p;
        return readFile(p);
    };
    // The unit name is compared lower-cased, so "System" and "SYSTEM" also get the host
    // declarations; returning false for any other name leaves that unit undeclared.
    options.units = [](const std::string& unit, UnitBuilder& b) {
        std::string lower;
        for (char ch : unit) lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(ch))));
        if (lower != "system") return false;
        declareHostUnit(b);
        return true;
    };
    CompileResult compiled = compile(rewriteNilArguments(*text), options);
    // Messages are printed before the ok() check, so they appear whether or not compilation
    // succeeded.
    for (auto& m : compiled.messages) std::cerr << m.format() << "\n";
    if (!compiled.ok()) return 1;

    Runtime runtime(compiled.program);
    // Writeln and ShowMessage share one printer that writes the first argument as a string and
    // then a newline.
    auto print = [](CallContext& c) { std::cout << c.stringArg(0) << "\n"; };
    runtime.registerFunction("Writeln", print);
    runtime.registerFunction("ShowMessage", print);
    runtime.registerFunction("Readln", [](CallContext& c) {
        std::string line;
        std::getline(std::cin, line);
        c.setResult(line);
    });
    // Each other host function gets a stub, so load() finds an implementation for every declared
    // native and the script still loads; the failure comes only when the script calls one.
    for (auto& name : hostFunctionNames()) {
        if (name == "Writeln" || name == "ShowMessage" || name == "Readln") continue;
        runtime.registerFunction(name, [name](CallContext& c) {
            c.fail(name + " is not available in quilbo-script: window functions need Quilbo on Windows");
        });
    }
    std::string loadError = runtime.load();
    if (!loadError.empty()) {
        std::cerr << "[Error] : Could not load data: " << loadError << "\n";
        return 1;
    }
    RunResult r = runtime.run();
    // Flushing stdout first keeps the script's earlier output ahead of the error text written to
    // stderr.
    std::cout.flush();
    if (r.status == RunStatus::Error) {
        std::cerr << r.error.format() << "\n";
        return 2;
    }
    return 0;
}
