/*
 * Runs ReadControl with a progress callback. On its first call the callback opens a small window
 * over the owner; after that it updates the count and answers the messages that are waiting. The
 * owner stays disabled for the whole call through an OwnerDisabled guard. The callback's return
 * value reports whether the user has cancelled with the button, Escape or the close box.
 */
#include "readers/read_progress.h"

#include <memory>
#include <string>

#include "portable/texts/texts.h"
#include "win/modal_loop.h"
#include "win/screen_placement.h"
#include "win/unicode.h"
#include "win/window_base.h"

namespace quilbo::readers {

namespace {

// The control readers' text for the key, as UTF-16.
std::wstring Text(const char* key) { return win::Widen(texts::kControlReaders.Text(key)); }

// The reading text with its first "%d" replaced by the count: 42 items put "42" where the mark
// was. A text without the mark is shown unchanged.
std::wstring ReadingText(size_t items) {
  std::wstring text = Text("strREADING");
  const size_t mark = text.find(L"%d");
  if (mark != std::wstring::npos) text.replace(mark, 2, std::to_wstring(items));
  return text;
}

class ReadProgressWindow : public win::Window {
 public:
  explicit ReadProgressWindow(HWND owner) {
    // The function-local static registers the class only once per process, when the first window
    // is created.
    static const ATOM registered = RegisterWindowClass(kReadProgressClass, nullptr, nullptr,
                                                       reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
    (void)registered;
    RECT ownerRect{};
    ::GetWindowRect(owner, &ownerRect);
    constexpr int kWidth = 320, kHeight = 120;
    // Centred over the owner: an owner spanning x 100 to 900 gives x = (100 + 900 - 320) / 2 =
    // 340.
    const int x = (ownerRect.left + ownerRect.right - kWidth) / 2;
    const int y = (ownerRect.top + ownerRect.bottom - kHeight) / 2;
    CreateWindowObject(WS_EX_DLGMODALFRAME, kReadProgressClass, L"Quilbo",
                       WS_POPUP | WS_CAPTION | WS_SYSMENU, x, y, kWidth, kHeight, owner, nullptr);
    // A window centred over an owner near a screen edge can end up partly off screen; this pulls
    // it back.
    win::KeepOnScreen(hwnd());
    const HFONT font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
    label_ = ::CreateWindowExW(0, L"STATIC", ReadingText(0).c_str(), WS_CHILD | WS_VISIBLE, 12, 12,
                               290, 20, hwnd(), nullptr, nullptr, nullptr);
    cancel_ = ::CreateWindowExW(
        0, L"BUTTON", Text("strCANCEL").c_str(),
        WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 110, 44, 90, 26, hwnd(),
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kReadProgressCancelId)), nullptr, nullptr);
    // Child controls start with the system font; both get the dialog font instead.
    for (HWND control : {label_, cancel_})
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    ::ShowWindow(hwnd(), SW_SHOW);
    ::SetFocus(cancel_);
  }
  // Called for every progress report, so the label shows the latest count.
  void Show(size_t items) { ::SetWindowTextW(label_, ReadingText(items).c_str()); }
  bool Cancelled() const { return cancelled_; }

  // Answers what waits in the queue: the owner repaints, the Cancel button
  // and Escape are heard. The owner is disabled, so no command of its starts.
  void PumpMessages() {
    // The filter sees each waiting message first. An Escape key-down sets the flag and is reported
    // to the pump as handled.
    const bool quitting = !win::PumpWaitingMessages([this](MSG& message) {
      if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE) return false;
      cancelled_ = true;
      return true;
    });
    // A false result from the pump also cancels the read.
    if (quitting) cancelled_ = true;
  }

 protected:
  // Neither a click nor a close request destroys the window; both only set the flag. The window
  // lives until the unique_ptr in ReadControlWithProgress releases it.
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == kReadProgressCancelId) cancelled_ = true;
        return 0;
      case WM_CLOSE:
        cancelled_ = true;
        return 0;
      default:
        return Default(message, wParam, lParam);
    }
  }

 private:
  HWND label_ = nullptr;
  HWND cancel_ = nullptr;
  bool cancelled_ = false;
};

// Disables the owner for the time of the read and gives it back its input
// (and the foreground) afterwards.
class OwnerDisabled {
 public:
  // EnableWindow returns nonzero when the window was already disabled. So wasEnabled_ is true only
  // for an owner this guard really disabled, and a null owner or one disabled beforehand is left
  // alone on exit.
  explicit OwnerDisabled(HWND owner)
      : owner_(owner), wasEnabled_(owner && !::EnableWindow(owner, FALSE)) {}
  ~OwnerDisabled() {
    if (!wasEnabled_) return;
    ::EnableWindow(owner_, TRUE);
    ::SetForegroundWindow(owner_);
  }
  OwnerDisabled(const OwnerDisabled&) = delete;
  OwnerDisabled& operator=(const OwnerDisabled&) = delete;

 private:
  HWND owner_;
  bool wasEnabled_;
};

}  // namespace

ControlContent ReadControlWithProgress(HWND owner, HWND window, ReadAs as,
                                       const std::wstring& className, ReadLimits limits) {
  // The owner gets its input back before the progress window goes, so the
  // system does not hand the activation to another program meanwhile.
  std::unique_ptr<ReadProgressWindow> progress;
  OwnerDisabled disabled(owner);
  // The lambda holds progress by reference. progress lives until this function returns, which
  // comes after ReadControl and so after the last callback.
  limits.Progress = [&progress, owner](size_t items) {
    // Created lazily, so a read that never reports progress never shows a window.
    if (!progress) progress = std::make_unique<ReadProgressWindow>(owner);
    progress->Show(items);
    progress->PumpMessages();
    // The answer handed back to the read: false once the user has cancelled.
    return !progress->Cancelled();
  };
  return ReadControl(window, as, className, limits);
}

}  // namespace quilbo::readers
