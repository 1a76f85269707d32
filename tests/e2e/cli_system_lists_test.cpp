// quilbo-cli processes, drivers, services and service start|stop, run as a
// user runs them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "portable/system_lists.h"
#include "support/fixture_process.h"
#include "support/test_service.h"
#include "win/unicode.h"

namespace quilbo {
namespace {

using test::RunProgram;

// Lowercases ASCII through unsigned char, so bytes above 127 never reach tolower as negative
// values.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

class CliSystemLists : public test::SharedFixtureTest<CliSystemLists> {};

TEST_F(CliSystemLists, ProcessesShowTheFixtureAsTextAndJson) {
  // Paths are compared in lower case, so a difference in case alone does not fail the match.
  const std::string path = Lower(win::Narrow(fixture_->ExePath()));
  auto text = RunProgram(test::CliExe(), L"processes");
  ASSERT_EQ(text.exitCode, 0u) << text.err;
  const std::vector<std::string> lines = test::CrLfLines(text.out);
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
    // rfind at position 0 is a prefix test: the line must start with the fixture's path followed
    // by a tab.
    return Lower(line).rfind(path + "\t", 0) == 0;
  })) << text.out;

  auto json = RunProgram(test::CliExe(), L"processes --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  const auto rows = nlohmann::json::parse(json.out);
  const auto fixture = std::find_if(rows.begin(), rows.end(), [&](const auto& row) {
    return row["processId"].template get<DWORD>() == fixture_->ProcessId();
  });
  ASSERT_NE(fixture, rows.end());
  EXPECT_EQ(Lower((*fixture)["path"].get<std::string>()), path);
  EXPECT_EQ((*fixture)["priority"], "Normal");
}

TEST_F(CliSystemLists, DriversHaveAddressesOfTheBuildsWidth) {
  auto json = RunProgram(test::CliExe(), L"drivers --json");
  ASSERT_EQ(json.exitCode, 0u) << json.err;
  const auto rows = nlohmann::json::parse(json.out);
  ASSERT_FALSE(rows.empty());
  for (const auto& row : rows) {
    const std::string address = row["address"];
    // The width is fixed by the check: every address is a "$" and 16 digits.
    EXPECT_EQ(address.size(), 17u) << address;  // "$" and 16 digits in the 64-bit build
    EXPECT_EQ(address[0], '$');
    EXPECT_FALSE(row["path"].get<std::string>().empty());
  }
  auto text = RunProgram(test::CliExe(), L"drivers");
  EXPECT_EQ(test::CrLfLines(text.out).size(), rows.size()) << text.out;
  // As the main window lists them: plain paths in the order of the paths.
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string path = rows[i]["path"];
    EXPECT_NE(path.front(), '"') << path;
    EXPECT_EQ(path.find("\\??\\"), std::string::npos) << path;
    if (i > 0) {
      // Neighbouring paths must be in CompareListText order, with no pair out of order.
      EXPECT_LE(CompareListText<char>(rows[i - 1]["path"].get<std::string>(), path), 0) << path;
    }
  }
}

TEST_F(CliSystemLists, ServiceStartAndStopWithTheListBetween) {
  test::InstalledTestService service(L"QuilboCliSvc");
  ASSERT_TRUE(service.installed());
  auto stateOf = [&]() -> std::string {
    auto run = RunProgram(test::CliExe(), L"services --json");
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    for (const auto& row : nlohmann::json::parse(run.out))
      if (row["serviceName"] == "QuilboCliSvc") {
        EXPECT_EQ(row["displayName"], "QuilboCliSvc | Quilbo");
        return std::to_string(row["state"].get<int>()) + " " + row["stateText"].get<std::string>();
      }
    return "missing";
  };
  // An installed service starts stopped: state 1 with empty state text.
  EXPECT_EQ(stateOf(), "1 ");

  struct Step {
    std::wstring args;
    DWORD exitCode;
    std::string state;
  } steps[] = {
      {L"service stop QuilboCliSvc", 0, "1 "},  // already stopped: nothing to do
      {L"service start QuilboCliSvc", 0, "4 Gestartet"},
      {L"service start QuilboCliSvc", 0, "4 Gestartet"},
      {L"service stop QuilboCliSvc", 0, "1 "},
  };
  // After each command the list is read again. Stopping a stopped service and starting a started
  // one both exit 0 and leave the state as it was.
  for (const Step& step : steps) {
    auto run = RunProgram(test::CliExe(), step.args);
    EXPECT_EQ(run.exitCode, step.exitCode) << win::Narrow(step.args) << run.err;
    EXPECT_EQ(stateOf(), step.state) << win::Narrow(step.args);
  }
  // The text form of the list keeps the display name's "|" in its column.
  auto text = RunProgram(test::CliExe(), L"services");
  // Text row: display name, service name and an empty state text, separated by tabs and ending in
  // CRLF.
  EXPECT_NE(text.out.find("QuilboCliSvc | Quilbo\tQuilboCliSvc\t\r\n"), std::string::npos);
}

TEST_F(CliSystemLists, RefusalsAndBadUsage) {
  struct Case {
    std::wstring args;
    DWORD exitCode;
    std::string errStart;
  } cases[] = {
      {L"service start NoSuchServiceAtAll", 2, "quilbo-cli: Unable to Start this Service("},
      {L"--lang de service stop NoSuchServiceAtAll", 2,
       "quilbo-cli: Der Dienst konnte nicht gestoppt werden ("},
      {L"service pause QuilboCliSvc", 1, "usage: quilbo-cli service"},
      {L"service start", 1, "usage: quilbo-cli service"},
      {L"processes extra", 1, "usage: quilbo-cli processes"},
      {L"drivers extra", 1, "usage: quilbo-cli drivers"},
      {L"services extra", 1, "usage: quilbo-cli services"},
  };
  for (const Case& c : cases) {
    auto run = RunProgram(test::CliExe(), c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << win::Narrow(c.args);
    EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << win::Narrow(c.args) << ": " << run.err;
  }
  // The reason is the system's text, not an empty pair of brackets.
  auto run = RunProgram(test::CliExe(), L"service start NoSuchServiceAtAll --json");
  EXPECT_EQ(run.err.find("()"), std::string::npos) << run.err;
  const auto outcome = nlohmann::json::parse(run.out);
  EXPECT_EQ(outcome["reached"], false);
  EXPECT_EQ(outcome["state"], 0);
}

}  // namespace
}  // namespace quilbo
