// Runs the programs in cases/*.cases and compares what they print with the
// expected output stored beside each program. A case file holds several
// programs:
//   === name
//   <program text>
//   --- output
//   <expected lines>
#include "test_host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quilbo::pascal::test {
namespace {

// One program from a case file: file is the case file's stem, line is the line of its === header,
// and both serve only to name and place failures.
struct Case {
    std::string file, name, program, expected;
    int line = 0;
};

std::vector<Case> loadCases() {
    std::vector<Case> cases;
    std::vector<std::filesystem::path> files;
    for (auto& e : std::filesystem::directory_iterator(QUILBO_PASCAL_CASES))
        if (e.path().extension() == ".cases") files.push_back(e.path());
    // Sorted so the order and names of the instantiated tests do not depend on directory iteration
    // order.
    std::sort(files.begin(), files.end());
    for (auto& path : files) {
        std::ifstream in(path);
        std::string line;
        Case* cur = nullptr;
        bool inOutput = false;
        int n = 0;
        // Lines before the first === header are dropped because cur is still null; every kept line
        // gets its newline back, so expected text ends in \n.
        while (std::getline(in, line)) {
            ++n;
            if (line.rfind("=== ", 0) == 0) {
                cases.push_back(Case{path.stem().string(), line.substr(4), {}, {}, n});
                // cur is retaken after every push_back, which may move earlier cases; between
                // headers it points at the newest case.
                cur = &cases.back();
                inOutput = false;
            } else if (cur && line == "--- output") {
                inOutput = true;
            } else if (cur) {
                (inOutput ? cur->expected : cur->program) += line + "\n";
            }
        }
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.file << ".cases:" << c.line << " " << c.name; }

class Conformance : public ::testing::TestWithParam<Case> {};

TEST_P(Conformance, PrintsExpectedOutput) {
    const Case& c = GetParam();
    ScriptRun run = runScript(c.program);
    ASSERT_TRUE(run.compiled) << c.file << ":" << c.line << "\n" << run.messageText();
    EXPECT_EQ(run.result.status, RunStatus::Finished) << c.file << ":" << c.line << " " << run.result.error.format();
    EXPECT_EQ(run.output(), c.expected) << c.file << ":" << c.line;
}

INSTANTIATE_TEST_SUITE_P(Cases, Conformance, ::testing::ValuesIn(loadCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // Test names may hold only letters, digits and underscores, so file
                             // basic with case for loop becomes basic_for_loop.
                             std::string n = info.param.file + "_" + info.param.name;
                             for (auto& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace quilbo::pascal::test
