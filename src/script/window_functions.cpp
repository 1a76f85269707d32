#include "script/window_functions.h"

#include <cstdint>
#include <optional>
#include <string>

#include "core/window_actions.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "win/unicode.h"

namespace quilbo::script {

namespace {

using pascal::CallContext;
using pascal::direct;

// Scripts hold handles as signed 32-bit values, as 32-bit Windows did.
HWND ToHandle(std::int32_t value) { return HandleFromValue(static_cast<uint32_t>(value)); }
std::int32_t FromHandle(HWND hwnd) { return static_cast<std::int32_t>(HandleValue(hwnd)); }

// An empty text for a class or window name means "any", like nil: scripts
// write nil, the host's rewrite turns it into the empty `_n_`.
std::optional<std::wstring> NameArgument(CallContext& call, std::size_t i) {
  if (call.isNilArg(i)) return std::nullopt;
  std::string text = call.stringArg(i);
  if (text.empty()) return std::nullopt;
  return win::Widen(text);
}

const wchar_t* OrNull(const std::optional<std::wstring>& text) {
  return text ? text->c_str() : nullptr;
}

// A 32-bit program's word parameter arrives zero-extended, its long parameter sign-extended.
WPARAM WordParameter(std::int32_t w) { return static_cast<WPARAM>(static_cast<std::uint32_t>(w)); }

// A script's sends wait for the answer, as scripts expect, but a hung program
// must not freeze Quilbo with them: a target that stops answering gives 0.
constexpr UINT kScriptSendTimeoutMs = 5000;

LRESULT ScriptSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DWORD_PTR result = 0;
  SendWithTimeout(hwnd, message, wParam, lParam, kScriptSendTimeoutMs, &result);
  return static_cast<LRESULT>(result);
}

void RefuseNegativeMessage(std::int32_t message) {
  if (message < 0) throw pascal::ScriptError("Range check error", pascal::ErrorCode::RangeError);
}

}  // namespace

void RegisterWindowFunctions(pascal::Runtime& runtime, const ScriptConsole& console) {
  auto addLine = [console](std::string text) { console.addLine(win::Widen(text)); };
  runtime.registerFunction("Writeln", direct(addLine));
  runtime.registerFunction("ShowMessage", direct(addLine));
  runtime.registerFunction("Readln", direct([console](std::string question) {
                             std::optional<std::wstring> answer =
                                 console.readLine ? console.readLine(win::Widen(question))
                                                  : std::nullopt;
                             return answer ? win::Narrow(*answer) : std::string();
                           }));
  runtime.registerFunction("SetForegroundWindow", direct([](std::int32_t wnd) {
                             return ForceForegroundWindow(ToHandle(wnd));
                           }));
  runtime.registerFunction("ClickButton", direct([](std::int32_t wnd) {
                             HWND button = ToHandle(wnd);
                             HWND parent = ::GetParent(button);
                             if (!::IsWindow(button) || !parent) return false;
                             const WORD id = LOWORD(::GetDlgCtrlID(button));
                             // True when the message went out, even if the
                             // click's handler is still busy (a modal dialog).
                             return SendWithTimeout(parent, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                                                    reinterpret_cast<LPARAM>(button),
                                                    kScriptSendTimeoutMs,
                                                    nullptr) != SendOutcome::Failed;
                           }));
  runtime.registerFunction("GetWinText", direct([](std::int32_t wnd) {
                             return win::Narrow(ReadWindowText(ToHandle(wnd)));
                           }));
  runtime.registerFunction("SetWinText", direct([](std::int32_t wnd, std::string text) {
                             const std::wstring wide = win::Widen(text);
                             return ScriptSend(ToHandle(wnd), WM_SETTEXT, 0,
                                               reinterpret_cast<LPARAM>(wide.c_str())) != 0;
                           }));
  runtime.registerFunction("FindWindowEx", [](CallContext& call) {
    const auto className = NameArgument(call, 2);
    const auto windowName = NameArgument(call, 3);
    HWND found = ::FindWindowExW(ToHandle(static_cast<std::int32_t>(call.intArg(0))),
                                 ToHandle(static_cast<std::int32_t>(call.intArg(1))),
                                 OrNull(className), OrNull(windowName));
    call.setResult(FromHandle(found));
  });
  runtime.registerFunction("FindWindow", [](CallContext& call) {
    const auto className = NameArgument(call, 0);
    const auto windowName = NameArgument(call, 1);
    call.setResult(FromHandle(::FindWindowW(OrNull(className), OrNull(windowName))));
  });
  runtime.registerFunction(
      "SendMessage",
      direct([](std::int32_t wnd, std::int32_t message, std::int32_t w, std::int32_t l) {
        RefuseNegativeMessage(message);
        return static_cast<std::int32_t>(ScriptSend(ToHandle(wnd), static_cast<UINT>(message),
                                                    WordParameter(w), static_cast<LPARAM>(l)));
      }));
  runtime.registerFunction("SendNotifyMessage", direct([](std::int32_t wnd, std::uint32_t message,
                                                          std::int32_t w, std::int32_t l) {
                             return ::SendNotifyMessageW(ToHandle(wnd), message, WordParameter(w),
                                                         static_cast<LPARAM>(l)) != FALSE;
                           }));
  runtime.registerFunction("PostMessage", direct([](std::int32_t wnd, std::int32_t message,
                                                    std::int32_t w, std::int32_t l) {
                             RefuseNegativeMessage(message);
                             return ::PostMessageW(ToHandle(wnd), static_cast<UINT>(message),
                                                   WordParameter(w), static_cast<LPARAM>(l))
                                        ? 1
                                        : 0;
                           }));
  runtime.registerFunction("FlashControl",
                           direct([](std::int32_t wnd) { FlashWindowPosition(ToHandle(wnd)); }));
  runtime.registerFunction("GetDlgItem", direct([](std::int32_t dialog, std::int32_t id) {
                             return FromHandle(::GetDlgItem(ToHandle(dialog), id));
                           }));
}

}  // namespace quilbo::script
