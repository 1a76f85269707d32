#include "cli/image_commands.h"

#include <windows.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "cli/output.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/colours.h"
#include "tools/colour_picker.h"
#include "tools/icon_writer.h"
#include "tools/screenshot.h"
#include "tools/window_icons.h"
#include "viewer/image_files.h"
#include "win/unicode.h"

namespace quilbo::cli {

namespace {

constexpr char kScreenshotUsage[] =
    "usage: quilbo-cli screenshot HANDLE FILE.bmp|.png|.jpg [--json]\n";
constexpr char kIconsUsage[] = "usage: quilbo-cli icons HANDLE DIR [--json]\n";
constexpr char kPixelUsage[] = "usage: quilbo-cli pixel X Y [--json]\n";

// The time the target gets to come to the front and paint.
constexpr DWORD kSettleMs = 200;

std::optional<viewer::ImageFileType> TypeFromExtension(const std::string& fileName) {
  const size_t dot = fileName.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string extension = fileName.substr(dot + 1);
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "bmp") return viewer::ImageFileType::Bmp;
  if (extension == "png") return viewer::ImageFileType::Png;
  if (extension == "jpg" || extension == "jpeg") return viewer::ImageFileType::Jpeg;
  return std::nullopt;
}

std::optional<int> ParseCoordinate(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int Screenshot(const Arguments& args, bool json) {
  if (args.size() != 2 || !TypeFromExtension(args[1])) {
    Err(kScreenshotUsage);
    return 1;
  }
  int exitCode = 0;
  const HWND target = TargetWindow(args[0], kScreenshotUsage, exitCode);
  if (!target) return exitCode;
  const bool inFront = tools::BringScreenshotTargetToFront(target) == FrontResult::InFront;
  ::Sleep(kSettleMs);
  const RECT area = tools::ScreenshotRect(target);
  const int width = area.right - area.left, height = area.bottom - area.top;
  win::UniqueBitmap picture = tools::CaptureScreenArea(area.left, area.top, width, height);
  if (!::IsWindow(target)) {
    Err("quilbo-cli: " + win::Narrow(tools::WindowGoneMessage()) + "\n");
    return 2;
  }
  if (!picture) {
    Err("quilbo-cli: the window's area (" + std::to_string(width) + " x " + std::to_string(height) +
        ") cannot be captured\n");
    return 2;
  }
  const std::wstring fileName = win::Widen(args[1]);
  const FileWriteResult written =
      viewer::SaveBitmapToFile(picture.get(), fileName, *TypeFromExtension(args[1]));
  if (!written.Ok) {
    Err("quilbo-cli: " + written.Error + "\n");
    return 1;
  }
  if (!inFront) Err("quilbo-cli: " + win::Narrow(tools::NotInFrontMessage()) + "\n");
  if (json) {
    nlohmann::ordered_json o{{"file", args[1]}, {"left", area.left}, {"top", area.top},
                             {"width", width},  {"height", height},  {"inFront", inFront}};
    OutJson(o);
  } else {
    Out(args[1] + " " + std::to_string(width) + " x " + std::to_string(height) + " at (" +
        std::to_string(area.left) + ", " + std::to_string(area.top) + ")\n");
  }
  return 0;
}

int Icons(const Arguments& args, bool json) {
  if (args.size() != 2) {
    Err(kIconsUsage);
    return 1;
  }
  int exitCode = 0;
  const HWND target = TargetWindow(args[0], kIconsUsage, exitCode);
  if (!target) return exitCode;
  const std::wstring folder = win::Widen(args[1]);
  if (!IsFolder(folder)) {
    Err("quilbo-cli: " + args[1] + " is no folder\n");
    return 1;
  }
  const std::vector<tools::WindowIcon> icons = tools::ReadWindowIcons(target);
  nlohmann::ordered_json written = nlohmann::ordered_json::array();
  int failures = 0;
  for (const tools::WindowIcon& icon : icons) {
    const std::string file =
        args[1] + "\\" + std::to_string(HandleValue(target)) + "-" + icon.source + ".ico";
    int result = 0;
    try {
      result = tools::SaveIconToFile(win::Widen(file), icon.icon, 4);
    } catch (const std::length_error& error) {
      Err("quilbo-cli: the " + std::string(icon.source) + " icon: " + error.what() + "\n");
      ++failures;
      continue;
    }
    if (result <= 0) {
      Err("quilbo-cli: the " + std::string(icon.source) + " icon cannot be read (" +
          std::to_string(result) + ")\n");
      ++failures;
      continue;
    }
    if (json)
      written.push_back({{"source", icon.source}, {"file", file}, {"bytes", result}});
    else
      Out(file + "\n");
  }
  if (json) OutJson(written);
  // Icons that are there but cannot be read count as an unreadable window.
  return failures > 0 && written.empty() && failures == static_cast<int>(icons.size()) ? 2 : 0;
}

int Pixel(const Arguments& args, bool json) {
  const std::optional<int> x = args.size() == 2 ? ParseCoordinate(args[0]) : std::nullopt;
  const std::optional<int> y = args.size() == 2 ? ParseCoordinate(args[1]) : std::nullopt;
  if (!x || !y) {
    Err(kPixelUsage);
    return 1;
  }
  const std::optional<Colour> colour = tools::GetScreenPixel(POINT{*x, *y});
  if (!colour) {
    Err("quilbo-cli: the screen has no pixel at (" + args[0] + ", " + args[1] + ")\n");
    return 2;
  }
  if (json) {
    nlohmann::ordered_json o{{"x", *x},
                             {"y", *y},
                             {"html", HtmlNotation(*colour)},
                             {"constant", ConstantNotation(*colour)},
                             {"red", ByteText(RedOf(*colour))},
                             {"green", ByteText(GreenOf(*colour))},
                             {"blue", ByteText(BlueOf(*colour))}};
    OutJson(o);
  } else {
    Out("html: " + HtmlNotation(*colour) + "\nconstant: " + ConstantNotation(*colour) +
        "\nbytes: " + ByteText(RedOf(*colour)) + " " + ByteText(GreenOf(*colour)) + " " +
        ByteText(BlueOf(*colour)) + "\n");
  }
  return 0;
}

}  // namespace quilbo::cli
