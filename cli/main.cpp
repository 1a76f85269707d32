// quilbo-cli: the program's window model for scripts, CI and tests.
#include <windows.h>

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "cli/accessibility_commands.h"
#include "cli/action_commands.h"
#include "cli/commands.h"
#include "cli/facts_commands.h"
#include "cli/find_command.h"
#include "cli/image_commands.h"
#include "cli/message_commands.h"
#include "cli/output.h"
#include "cli/read_command.h"
#include "cli/script_commands.h"
#include "cli/system_list_commands.h"
#include "cli/tree_commands.h"
#include "cli/watch_command.h"
#include "portable/language.h"
#include "win/unicode.h"

namespace {

using Command = int (*)(const quilbo::cli::Arguments&, bool);

// One row per command: its name, its work, its usage and what it does, and the
// options it takes ("NAME=" takes the next argument as its value). The help,
// the list of commands and the check for unknown options all read this table.
struct CommandRow {
  const char* name;
  Command run;
  const char* synopsis;     // after "quilbo-cli "
  const char* description;  // lines indented by six spaces
  std::vector<std::string_view> options;
};

const std::vector<CommandRow>& Commands() {
  using namespace quilbo::cli;
  static const std::vector<CommandRow> rows = {
      {"accessible",
       &Accessible,
       "accessible HANDLE [--children] [--default-action] | accessible --point X Y",
       "      what the window's accessible object says: name, role, states, value,\n"
       "      ...; --children: its children too (at most 100); --default-action:\n"
       "      performs its default action first; --point X Y: the object at a\n"
       "      screen point\n",
       {"--children", "--default-action", "--point="}},
      {"act",
       &Act,
       "act close|closecontrol|hide|show|toggle-enabled|topmost|flash HANDLE [--kill]",
       "      close asks the window to close and ends its process when it is still\n"
       "      there after a second (--kill: also for a child control); closecontrol\n"
       "      only asks; the others hide, show, enable or disable, make topmost or\n"
       "      not, or flash the window\n",
       {"--kill"}},
      {"contrast",
       &Contrast,
       "contrast COLOUR COLOUR",
       "      the WCAG 2 contrast ratio of two colours (#RRGGBB, $00BBGGRR or a name\n"
       "      such as clRed) and the levels it passes\n",
       {}},
      {"drivers",
       &Drivers,
       "drivers",
       "      the loaded drivers: path and load address, in the order of their paths\n",
       {}},
      {"find",
       &Find,
       "find [--title TEXT] [--class CLASS]",
       "      top-level windows whose text and class contain TEXT and CLASS (ASCII\n"
       "      letters in any case; hidden windows too): class, text and \"$\" with\n"
       "      eight hex digits per line\n",
       {"--title=", "--class="}},
      {"gencode",
       &GenerateCode,
       "gencode HANDLE [--getdlgitem]",
       "      the script that finds the window again; --getdlgitem: controls with a\n"
       "      usable ID by GetDlgItem\n",
       {"--getdlgitem"}},
      {"icons",
       &Icons,
       "icons HANDLE DIR",
       "      each icon the window has (big, small, class, class-small) as a 32-bit\n"
       "      ICO file HANDLE-SOURCE.ico in DIR; prints the files written\n",
       {}},
      {"inspect",
       &Inspect,
       "inspect HANDLE [--all]",
       "      the object inspector's values for a window; --all: also its styles,\n"
       "      class and process\n",
       {"--all"}},
      {"kill", &Kill, "kill NAME", "      ends every process with that executable file name\n", {}},
      {"messages",
       &Messages,
       "messages HANDLE [--children|--thread|--process] [--only NAMES] [--skip NAMES]\n"
       "       [--quiet-noise] [--count N] [--seconds S] [--ring RECORDS]",
       "      logs the messages the window receives, decoded, for --seconds S (10) or\n"
       "      --count N records; --children, --thread, --process: also its children,\n"
       "      its thread's or its process's windows; --only/--skip NAMES (comma-\n"
       "      separated names or numbers); --quiet-noise hides timers, mouse moves,\n"
       "      hit tests and cursor messages\n",
       {"--children", "--thread", "--process", "--only=", "--skip=", "--quiet-noise", "--count=",
        "--seconds=", "--ring="}},
      {"path",
       &Path,
       "path HANDLE [--columns] [--html FILE]",
       "      the chain from the window's outermost ancestor down to it; --columns\n"
       "      and --html as for tree\n",
       {"--columns", "--html="}},
      {"pixel",
       &Pixel,
       "pixel X Y",
       "      the screen pixel's colour: HTML and constant notation and its red,\n"
       "      green and blue bytes\n",
       {}},
      {"processes",
       &Processes,
       "processes",
       "      the running processes: path and priority\n",
       {}},
      {"read",
       &Read,
       "read HANDLE [--as auto|text|listbox|listview|treeview|statusbar] [--max-items N]\n"
       "       [--max-depth N] [--timeout S]",
       "      what a control holds: list views as tab-separated rows under a header\n"
       "      of column captions, trees indented two spaces per level, the rest as\n"
       "      text lines; --as chooses the reader, --max-items how many items at\n"
       "      most, --max-depth how many tree levels (256 unless given, 4096 at\n"
       "      most), --timeout how many seconds at most (no cap unless given)\n",
       {"--as=", "--max-items=", "--max-depth=", "--timeout="}},
      {"run",
       &RunScript,
       "run FILE.pas",
       "      compiles and runs a script against the live windows; the output pane's\n"
       "      lines on stdout; exit 1 when it does not compile, 2 on a run-time error\n",
       {}},
      {"screenshot",
       &Screenshot,
       "screenshot HANDLE FILE",
       "      the window as the screen shows it (with frame when it has a caption,\n"
       "      else its client area), written as .bmp, .png or .jpg after FILE's\n"
       "      extension\n",
       {}},
      {"send",
       &Send,
       "send HANDLE MESSAGE [WPARAM] [LPARAM] [--post] [--timeout MS]",
       "      sends a message (name or number) and prints the result; --post posts\n"
       "      it; --timeout MS (2000): a program that does not answer by then is\n"
       "      \"not answering\" (exit 2)\n",
       {"--post", "--timeout="}},
      {"service",
       &Service,
       "service start|stop NAME",
       "      starts or stops a service and waits (10 s at most) until it runs or has\n"
       "      stopped; exit 2 with the reason when not\n",
       {}},
      {"services",
       &Services,
       "services",
       "      the services: display name, service name, state\n",
       {}},
      {"settext", &SetText, "settext HANDLE TEXT", "      sets a window's text\n", {}},
      {"style",
       &Style,
       "style HANDLE (+|-)NAME...",
       "      sets or clears style flags by name (WS_DISABLED, BS_AUTOCHECKBOX,\n"
       "      WS_EX_TOPMOST, LVS_EX_GRIDLINES, ...)\n",
       {}},
      {"sysinfo",
       &SystemInfo,
       "sysinfo [--html]",
       "      the system information; --html: as an HTML document\n",
       {"--html"}},
      {"tree",
       &Tree,
       "tree [HANDLE] [--columns] [--html FILE] [--by-process]",
       "      the tree of all windows and controls, or of one window; --columns: a\n"
       "      header line and class, text, handle columns; --html FILE: the tree as\n"
       "      an HTML document in FILE; --by-process: the top-level windows under\n"
       "      their process and thread, each with its children\n",
       {"--columns", "--html=", "--by-process"}},
      {"version",
       &Version,
       "version",
       "      the program's file version and the Windows version\n",
       {}},
      {"watch",
       &Watch,
       "watch [HANDLE] [--seconds S]",
       "      prints the changes under the window (default: the desktop's top-level\n"
       "      windows) as they happen: created, destroyed, renamed, shown, hidden,\n"
       "      moved; for S seconds (default 10)\n",
       {"--seconds="}},
      {"windows",
       &Windows,
       "windows [--invisible]",
       "      the top-level window list; --invisible: the hidden ones\n",
       {"--invisible"}},
  };
  return rows;
}

constexpr char kOptionsUsage[] =
    "options of every command:\n"
    "  --json           JSON instead of text: one compact line per document\n"
    "  --pretty         JSON indented by two spaces per level (implies --json)\n"
    "  --lang de|en     names in German or English (default English)\n"
    "  --help, -h       this text; after a command, that command's usage\n";

constexpr char kSeeHelp[] = " (quilbo-cli --help lists the commands)\n";

std::string CommandUsage(const CommandRow& row) {
  return std::string("  ") + row.synopsis + "\n" + row.description;
}

std::string FullUsage() {
  std::string text =
      "usage: quilbo-cli COMMAND [ARGS] [--json] [--lang de|en]\n"
      "       quilbo-cli COMMAND --help\n"
      "commands:\n";
  for (const CommandRow& row : Commands()) text += CommandUsage(row);
  return text + kOptionsUsage;
}

const CommandRow* FindCommand(std::string_view name) {
  for (const CommandRow& row : Commands())
    if (name == row.name) return &row;
  return nullptr;
}

bool IsHelp(std::string_view arg) { return arg == "--help" || arg == "-h"; }

// The first argument that looks like an option ("--" and a name) but is none
// of the command's; empty when every one is known. A value-taking option's
// value is never taken for an option itself.
std::string UnknownOption(const CommandRow& row, const quilbo::cli::Arguments& args) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg.size() < 3 || !arg.starts_with("--")) continue;
    bool known = false;
    for (std::string_view option : row.options) {
      const bool takesValue = option.ends_with('=');
      if (takesValue) option.remove_suffix(1);
      if (arg != option) continue;
      known = true;
      if (takesValue) ++i;
      break;
    }
    if (!known) return arg;
  }
  return {};
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  using namespace quilbo::cli;
  try {
    Arguments args;
    bool json = false;
    quilbo::SetCurrentLanguage(quilbo::Language::English);
    for (int i = 1; i < argc; ++i) {
      std::string arg = quilbo::win::Narrow(argv[i]);
      if (arg == "--json") {
        json = true;
      } else if (arg == "--pretty") {
        json = true;
        SetPrettyJson(true);
      } else if (arg == "--lang") {
        std::string lang = i + 1 < argc ? quilbo::win::Narrow(argv[++i]) : "";
        if (lang != "de" && lang != "en") {
          Err("quilbo-cli: --lang takes de or en\n");
          return 1;
        }
        quilbo::SetCurrentLanguage(lang == "de" ? quilbo::Language::German
                                                : quilbo::Language::English);
      } else {
        args.push_back(arg);
      }
    }
    if (args.empty()) {
      Err(std::string("usage: quilbo-cli COMMAND [ARGS] [--json]") + kSeeHelp);
      return 1;
    }
    const std::string command = args.front();
    args.erase(args.begin());
    // "--help" or "help" alone: every command; "help COMMAND" or "COMMAND
    // --help": that command's usage.
    const bool help = command == "help" || IsHelp(command);
    if (help && args.empty()) {
      Out(FullUsage());
      return 0;
    }
    const std::string name = help ? args.front() : command;
    const CommandRow* found = FindCommand(name);
    if (!found) {
      Err("quilbo-cli: unknown " + std::string(name.starts_with("-") ? "option" : "command") +
          " '" + name + "'" + kSeeHelp);
      return 1;
    }
    if (help ||
        std::any_of(args.begin(), args.end(), [](const std::string& a) { return IsHelp(a); })) {
      Out("usage: quilbo-cli " + std::string(found->synopsis) + " [--json]\n" + found->description);
      return 0;
    }
    if (const std::string unknown = UnknownOption(*found, args); !unknown.empty()) {
      Err("quilbo-cli: unknown option '" + unknown + "' for " + command + " (quilbo-cli " +
          command + " --help shows its usage)\n");
      return 1;
    }
    return found->run(args, json);
  } catch (const std::exception& e) {
    Err(std::string("quilbo-cli: ") + e.what() + "\n");
    return 2;
  }
}
