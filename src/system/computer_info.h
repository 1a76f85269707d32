#pragma once
// The computer-information provider behind the viewer's system-information
// page and `quilbo-cli sysinfo`: fourteen categories, each read live when asked.
#include <string>
#include <vector>

namespace quilbo::system {

struct InfoEntry {
  std::wstring Name;
  std::wstring Value;              // empty for an entry that stands for a sub-object
  bool IsObject = false;           // shows no value of its own, only its members
  std::vector<InfoEntry> Members;
};

// The category names, sorted by name without regard to case.
std::vector<std::wstring> ComputerInfoCategories();

// The members of one category, read now. An unknown name gives no members.
std::vector<InfoEntry> ReadComputerInfoCategory(const std::wstring& category);

}  // namespace quilbo::system
