// Runs each benchmark script in our engine and the equivalent Lua 5.4 script
// (lua5.4 as a child process) side by side, several times, and prints the
// median times and the ratio ours / Lua. Not a pass/fail test.
#include "engine.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Compiles and runs in-process; returns seconds and the printed text.
double runOurs(const std::string& source, std::string& output) {
    using namespace quilbo::pascal;
    auto start = Clock::now();
    CompileOptions options;
    options.units = [](const std::string& unit, UnitBuilder& b) {
        if (unit != "SYSTEM") return false;
        b.addFunction("procedure Writeln(s: string);");
        return true;
    };
    CompileResult compiled = compile(source, options);
    if (!compiled.ok()) {
        for (auto& m : compiled.messages) std::cerr << m.format() << "\n";
        output = "<compile error>";
        return 0;
    }
    Runtime runtime(compiled.program);
    output.clear();
    runtime.registerFunction("Writeln", [&output](CallContext& c) { output += c.stringArg(0) + "\n"; });
    RunResult r = runtime.run();
    if (r.status != RunStatus::Finished) output = "<" + r.error.format() + ">";
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double runLua(const std::string& path, std::string& output) {
    auto start = Clock::now();
    std::string cmd = "lua5.4 '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    int rc = pclose(p);
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    return rc == 0 ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
    int reps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::string dir = QUILBO_BENCH_DIR;
    const char* names[] = {"fib", "sieve", "strings", "records"};
    std::printf("%-10s %12s %12s %10s   (medians of %d runs; ours includes compiling)\n", "program", "ours ms",
                "lua5.4 ms", "ours/lua", reps);
    for (const char* name : names) {
        std::string source = readFile(dir + "/" + name + ".pas");
        std::string luaPath = dir + "/" + name + ".lua";
        std::vector<double> ours, lua;
        std::string outOurs, outLua;
        bool luaOk = true;
        for (int i = 0; i < reps; ++i) {
            ours.push_back(runOurs(source, outOurs));
            double t = runLua(luaPath, outLua);
            if (t < 0) luaOk = false;
            else lua.push_back(t);
        }
        double mo = median(ours) * 1000;
        if (!luaOk || lua.empty()) {
            std::printf("%-10s %12.1f %12s %10s   (lua5.4 did not run: %s)\n", name, mo, "-", "-", outLua.c_str());
            continue;
        }
        double ml = median(lua) * 1000;
        std::printf("%-10s %12.1f %12.1f %10.2f%s\n", name, mo, ml, mo / ml,
                    outOurs == outLua ? "" : "   OUTPUT DIFFERS");
        if (outOurs != outLua) std::printf("  ours: %s  lua:  %s", outOurs.c_str(), outLua.c_str());
    }
    return 0;
}
