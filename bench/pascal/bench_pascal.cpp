// Runs each benchmark script in our engine and the equivalent Lua 5.4 script
// (lua5.4 as a child process) side by side, several times, and prints the
// median times and the ratio ours / Lua; then the median time our compiler
// takes for a long generated script. Not a pass/fail test.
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

// Takes the upper middle for an even count, so {4,1,3,2} sorts to {1,2,3,4} and gives v[2] = 3. An
// empty vector must not be passed in.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Compiles and runs in-process; returns seconds and the printed text.
double runOurs(const std::string& source, std::string& output) {
    using namespace quilbo::pascal;
    // The clock starts before compile, so the time includes compiling as well as running.
    auto start = Clock::now();
    CompileOptions options;
    // Only SYSTEM is resolved; any other unit name returns false.
    options.units = [](const std::string& unit, UnitBuilder& b) {
        if (unit != "SYSTEM") return false;
        b.addFunction("procedure Writeln(s: string);");
        return true;
    };
    CompileResult compiled = compile(source, options);
    if (!compiled.ok()) {
        for (auto& m : compiled.messages) std::cerr << m.format() << "\n";
        // The 0 seconds returned here still goes into the caller's median.
        output = "<compile error>";
        return 0;
    }
    Runtime runtime(compiled.program);
    output.clear();
    // Each call appends its argument and a newline to the caller's string, captured by reference.
    runtime.registerFunction("Writeln", [&output](CallContext& c) { output += c.stringArg(0) + "\n"; });
    RunResult r = runtime.run();
    // A run that does not finish replaces the printed text with the error, so the comparison with
    // Lua reports a difference.
    if (r.status != RunStatus::Finished) output = "<" + r.error.format() + ">";
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// A long script that uses every kind of declaration, statement and built-in
// routine, so that the compiler's own speed shows apart from the run.
std::string generatedScript(int routines) {
    // The record, enum and globals are declared once, and every Work routine uses them.
    std::string s = "type TPoint = record X, Y: Integer; end;\n"
                    "  TColour = (Red, Green, Blue);\n"
                    "var total: Int64; text: string; points: array[0..9] of TPoint;\n";
    for (int i = 0; i < routines; ++i) {
        std::string n = std::to_string(i);
        s += "function Work" + n + "(a: Integer; const b: string; var c: Int64): string;\n"
             "var i, j: Integer; d: Double; p: TPoint; list: array of Integer; colour: TColour;\n"
             "begin\n"
             "  Result := '';\n"
             "  SetLength(list, a mod 7 + 1);\n"
             "  for i := Low(list) to High(list) do list[i] := i * " + n + " + a shl 2;\n"
             "  j := 0;\n"
             "  while j < Length(list) do begin Inc(c, list[j] div 3); Inc(j); end;\n"
             "  repeat Dec(j) until (j <= 0) or Odd(j);\n"
             "  d := Sqrt(Abs(a) + 1.5) * 2 / 3 - Frac(0.25);\n"
             "  p.X := Round(d) + Ord('A'); p.Y := Trunc(d) - Succ(a) + Pred(2);\n"
             "  points[a mod 10] := p;\n"
             "  colour := TColour(a mod 3);\n"
             "  case colour of Red: Result := 'red'; Green: Result := UpperCase(b); else Result := Copy(b, 2, 3); end;\n"
             "  case a mod 5 of 0..1: Inc(c); 2, 3: Dec(c, 2); end;\n"
             "  if (Pos('x', b) > 0) and not (a in [1, 3, 5]) then Result := Result + Chr(65 + a mod 26)\n"
             "  else if SameText(b, 'abc') then Result := Format('%d-%s', [a, b])\n"
             "  else Result := Result + IntToStr(c) + IntToHex(a, 4) + FloatToStr(d);\n"
             "  try\n"
             "    if a = -1 then raise Exception.Create('never');\n"
             "    Result := Trim(Result) + StringOfChar('-', a mod 4);\n"
             "  except\n"
             "    on E: Exception do Result := E.Message;\n"
             "  end;\n"
             "end;\n";
    }
    // The main block calls each Work routine once and passes total as the var argument, so every
    // routine adds to it.
    s += "begin\n  total := 0;\n";
    for (int i = 0; i < routines; ++i) {
        std::string n = std::to_string(i);
        s += "  text := Work" + n + "(" + n + ", 'abc', total);\n";
    }
    s += "  Writeln(IntToStr(total));\nend.\n";
    return s;
}

// Seconds for one compile of `source` (no run).
double compileOnly(const std::string& source) {
    using namespace quilbo::pascal;
    CompileOptions options;
    options.units = [](const std::string& unit, UnitBuilder& b) {
        if (unit != "SYSTEM") return false;
        b.addFunction("procedure Writeln(s: string);");
        return true;
    };
    // The options are built before the clock starts, so only compile is timed.
    auto start = Clock::now();
    CompileResult compiled = compile(source, options);
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    if (!compiled.ok()) {
        for (auto& m : compiled.messages) std::cerr << m.format() << "\n";
        // The -1 returned on failure still enters the median of compiles.
        return -1;
    }
    return t;
}

double runLua(const std::string& path, std::string& output) {
    auto start = Clock::now();
    // The quotes keep the path as one shell word, and 2>&1 puts Lua's errors into output, where
    // the "did not run" line shows them.
    std::string cmd = "lua5.4 '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    output.clear();
    if (!p) return -1;
    std::array<char, 4096> buf;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) output.append(buf.data(), n);
    int rc = pclose(p);
    double t = std::chrono::duration<double>(Clock::now() - start).count();
    // A nonzero exit status returns -1. A successful time includes starting the process.
    return rc == 0 ? t : -1;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-numeric argument makes atoi return 0, which is raised to 1; with no argument there are
    // 5 runs.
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
            // A single failed Lua run marks the whole program as not run, even if other runs
            // succeeded.
            if (t < 0) luaOk = false;
            else lua.push_back(t);
        }
        double mo = median(ours) * 1000;
        if (!luaOk || lua.empty()) {
            std::printf("%-10s %12.1f %12s %10s   (lua5.4 did not run: %s)\n", name, mo, "-", "-", outLua.c_str());
            continue;
        }
        double ml = median(lua) * 1000;
        // Only the outputs of the last repetition are compared.
        std::printf("%-10s %12.1f %12.1f %10.2f%s\n", name, mo, ml, mo / ml,
                    outOurs == outLua ? "" : "   OUTPUT DIFFERS");
        if (outOurs != outLua) std::printf("  ours: %s  lua:  %s", outOurs.c_str(), outLua.c_str());
    }
    const int routines = 400;
    std::string big = generatedScript(routines);
    std::vector<double> compiles;
    // Runs reps × 4 compiles, so 20 with the default of 5.
    for (int i = 0; i < reps * 4; ++i) compiles.push_back(compileOnly(big));
    std::printf("%-10s %12.2f ms for %d routines, %zu KB of text (median of %d compiles)\n", "compile",
                median(compiles) * 1000, routines, big.size() / 1024, reps * 4);
    return 0;
}
