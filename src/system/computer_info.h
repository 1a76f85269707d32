#pragma once
// The computer-information provider behind the viewer's system-information
// page and `quilbo-cli sysinfo`: fourteen categories, each read live when asked.
#include <functional>
#include <string>
#include <vector>

namespace quilbo::system {

struct InfoEntry {
  std::wstring Name;
  std::wstring Value;     // empty for an entry that stands for a sub-object
  bool IsObject = false;  // shows no value of its own, only its members
  std::vector<InfoEntry> Members;
};

// The category names, sorted by name without regard to case.
std::vector<std::wstring> ComputerInfoCategories();

// The members of one category, read now. An unknown name gives no members.
std::vector<InfoEntry> ReadComputerInfoCategory(const std::wstring& category);

// The system information as lines: per category its name (bold in HTML),
// then its members depth-first down to four levels, each "name:value" after
// a level marker ("--" for a category's members, "---", "----", "-----").
// As HTML the lines are framed by "<html>", "<pre>" and "</pre>", "</html>";
// names and values are escaped (& < > " as entities). onCategory, when given, hears each
// category's name before it is read (reading some is slow).
std::vector<std::wstring> ExportSystemInfoLines(
    bool asHtml, const std::function<void(const std::wstring&)>& onCategory = {});

// The same lines from any categories and reader (the export's rules apart
// from the system, so they can be checked on made-up entries).
std::vector<std::wstring> SystemInfoLines(
    bool asHtml, const std::vector<std::wstring>& categories,
    const std::function<std::vector<InfoEntry>(const std::wstring&)>& read,
    const std::function<void(const std::wstring&)>& onCategory = {});

}  // namespace quilbo::system
