#include "cli/find_command.h"

#include <nlohmann/json.hpp>

#include "cli/output.h"
#include "tools/window_search.h"

namespace quilbo::cli {

int Find(const Arguments& args, bool json) {
  WindowSearchCriteria criteria;
  for (size_t i = 0; i < args.size(); ++i) {
    const bool hasValue = i + 1 < args.size();
    if (args[i] == "--title" && hasValue) {
      criteria.title = args[++i];
    } else if (args[i] == "--class" && hasValue) {
      criteria.className = args[++i];
    } else {
      Err("usage: quilbo-cli find [--title TEXT] [--class CLASS] [--json]\n");
      return 1;
    }
  }
  const tools::WindowSearchResult result = tools::SearchTopLevelWindows(criteria);
  if (json) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const WindowSearchRow& row : result.rows) {
      nlohmann::ordered_json o;
      o["class"] = row.className;
      o["text"] = row.text;
      o["handle"] = row.handle;
      out.push_back(o);
    }
    OutJson(out);
    return 0;
  }
  // The search dialog's rows: class, text, "$" and eight hex digits, tab-separated.
  std::string text;
  for (const WindowSearchRow& row : result.rows)
    text += row.className + "\t" + row.text + "\t" + FormatSearchHandle(row.handle) + "\r\n";
  Out(text);
  return 0;
}

}  // namespace quilbo::cli
