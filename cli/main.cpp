// quilbo-cli: the program's window model for scripts, CI and tests.
#include <windows.h>

#include <exception>
#include <map>
#include <string>

#include "cli/action_commands.h"
#include "cli/commands.h"
#include "cli/find_command.h"
#include "cli/facts_commands.h"
#include "cli/image_commands.h"
#include "cli/output.h"
#include "cli/read_command.h"
#include "cli/script_commands.h"
#include "cli/system_list_commands.h"
#include "cli/tree_commands.h"
#include "cli/watch_command.h"
#include "portable/language.h"
#include "win/unicode.h"

namespace {

constexpr char kUsage[] =
    "usage: quilbo-cli COMMAND [ARGS] [--json]\n"
    "commands:\n"
    "  act ACTION HANDLE  close, closecontrol, hide, show, toggle-enabled, topmost\n"
    "                   or flash; close ends the window's process when the window\n"
    "                   does not close within a second\n"
    "  drivers          the loaded drivers: path and load address\n"
    "  find             top-level windows whose text and class contain --title TEXT\n"
    "                   and --class CLASS (ASCII letters in any case; hidden windows\n"
    "                   too): class, text and \"$\" with eight hex digits per line\n"
    "  gencode HANDLE   the script that finds the window again; --getdlgitem:\n"
    "                   controls with a usable ID by GetDlgItem\n"
    "  icons HANDLE DIR each icon the window has (big, small, class, class-small)\n"
    "                   as a 32-bit ICO file HANDLE-SOURCE.ico in DIR; prints\n"
    "                   the files written\n"
    "  inspect HANDLE   the object inspector's values for a window; --all: also its\n"
    "                   styles, class and process\n"
    "  kill NAME        ends every process with that executable file name\n"
    "  path HANDLE      the chain from the window's outermost ancestor down to it\n"
    "  pixel X Y        the screen pixel's colour: HTML and constant notation\n"
    "                   and its red, green and blue bytes\n"
    "  processes        the running processes: path and priority\n"
    "  read HANDLE      what a control holds: list views as tab-separated rows under\n"
    "                   a header of column captions, trees indented two spaces per\n"
    "                   level, the rest as text lines; --as auto|text|listbox|\n"
    "                   listview|treeview|statusbar chooses the reader\n"
    "  run FILE.pas     compiles and runs a script against the live windows; the\n"
    "                   output pane's lines on stdout; exit 1 when it does not\n"
    "                   compile, 2 on a run-time error\n"
    "  screenshot HANDLE FILE  the window as the screen shows it (with frame\n"
    "                   when it has a caption, else its client area), written\n"
    "                   as .bmp, .png or .jpg after FILE's extension\n"
    "  service start|stop NAME  starts or stops a service and waits (10 s at most)\n"
    "                   until it runs or has stopped; exit 2 with the reason when not\n"
    "  services         the services: display name, service name, state\n"
    "  settext HANDLE TEXT  sets a window's text\n"
    "  style HANDLE (+|-)NAME...  sets or clears style flags by name (WS_DISABLED,\n"
    "                   BS_AUTOCHECKBOX, WS_EX_TOPMOST, LVS_EX_GRIDLINES, ...)\n"
    "  sysinfo          the system information; --html: as an HTML document\n"
    "  tree [HANDLE]    the tree of all windows and controls, or of one window;\n"
    "                   --columns: a header line and class, text, handle columns;\n"
    "                   --html FILE: the tree as an HTML document in FILE;\n"
    "                   --by-process: the top-level windows under their process\n"
    "                   and thread, each with its children\n"
    "  version          the program's file version and the Windows version\n"
    "  watch [HANDLE]   prints the changes under the window (default: the desktop's\n"
    "                   top-level windows) as they happen: created, destroyed,\n"
    "                   renamed, shown, hidden, moved; --seconds S (default 10)\n"
    "  windows          the top-level window list; --invisible: the hidden ones\n"
    "options:\n"
    "  --json           JSON instead of text\n"
    "  --lang de|en     names in German or English (default English)\n";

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
      Err(kUsage);
      return 1;
    }
    std::string command = args.front();
    args.erase(args.begin());
    using Command = int (*)(const Arguments&, bool);
    static const std::map<std::string, Command> commands = {
        {"act", &Act},
        {"drivers", &Drivers},
        {"find", &Find},
        {"gencode", &GenerateCode},
        {"icons", &Icons},
        {"inspect", &Inspect},
        {"kill", &Kill},
        {"path", &Path},
        {"pixel", &Pixel},
        {"processes", &Processes},
        {"read", &Read},
        {"run", &RunScript},
        {"screenshot", &Screenshot},
        {"service", &Service},
        {"services", &Services},
        {"settext", &SetText},
        {"style", &Style},
        {"sysinfo", &SystemInfo},
        {"tree", &Tree},
        {"version", &Version},
        {"watch", &Watch},
        {"windows", &Windows},
    };
    auto found = commands.find(command);
    if (found == commands.end()) {
      Err("quilbo-cli: unknown command '" + command + "'\n" + kUsage);
      return 1;
    }
    return found->second(args, json);
  } catch (const std::exception& e) {
    Err(std::string("quilbo-cli: ") + e.what() + "\n");
    return 2;
  }
}
