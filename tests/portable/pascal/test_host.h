// A stand-in for the script host: the host's SYSTEM unit with Writeln and
// ShowMessage collected into lines, window functions answered by stubs.
#pragma once

#include "engine.h"

#include <functional>
#include <string>
#include <vector>

namespace quilbo::pascal::test {

struct ScriptRun {
    bool compiled = false;
    std::vector<Message> messages;
    std::vector<std::string> lines;  // Writeln / ShowMessage output
    RunResult result;
    std::string output() const;            // lines joined with '\n', each ended by '\n'
    std::string messageText() const;       // formatted messages, one per line
};

struct RunOptions {
    std::string fileName = "main";
    IncludeCallback include;
    RunLimits limits;
    bool rewriteNil = true;
    // Runs after the default stubs are registered: override them here.
    std::function<void(Runtime&)> setup;
};

// Compiles with the host unit and runs with stubbed window functions:
// FindWindow/FindWindowEx/GetDlgItem return 0, GetWinText returns ''.
ScriptRun runScript(const std::string& source, const RunOptions& options = {});

}  // namespace quilbo::pascal::test
