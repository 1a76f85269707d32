// "Send Message...": a message by name or number and two numbers, sent to the
// chosen window with a time-out (a hung window costs the time-out, no more)
// or posted; the answer shows under the fields.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <charconv>

#include "message_log/message_log_window.h"
#include "portable/message_names.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/unicode.h"

namespace quilbo::message_log {

namespace {

constexpr wchar_t kClassName[] = L"TfrmSendMessage";
constexpr UINT kSendTimeoutMs = 2000;

std::wstring Text(const char* key) { return win::Widen(texts::kSendMessage.Text(key)); }

// "12", "-3", "0x1F": the numbers a parameter may be.
bool ParseParameter(const std::string& text, uint64_t& value) {
  if (text.empty()) {
    value = 0;
    return true;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  bool negative = *begin == '-';
  if (negative) ++begin;
  int base = 10;
  if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
    begin += 2;
    base = 16;
  }
  uint64_t magnitude = 0;
  auto [at, error] = std::from_chars(begin, end, magnitude, base);
  if (error != std::errc() || at != end || begin == end) return false;
  value = negative ? 0 - magnitude : magnitude;
  return true;
}

class SendMessageDialog : public win::Window, public win::LanguageAware, public win::SkinAware {
 public:
  static constexpr int kMessageId = 301, kWParamId = 302, kLParamId = 303, kPostId = 304,
                       kSendId = IDOK, kResultId = 306;

  static SendMessageDialog* Create(HWND owner, HWND target) {
    static const ATOM atom = RegisterWindowClass(kClassName, nullptr, nullptr, nullptr);
    (void)atom;
    auto* dialog = new SendMessageDialog();
    dialog->target_ = target;
    dialog->CreateWindowObject(WS_EX_TOOLWINDOW | WS_EX_CONTROLPARENT, kClassName, L"",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                               dialog->Scale(340), dialog->Scale(190), owner, nullptr);
    if (!dialog->hwnd()) {
      delete dialog;
      return nullptr;
    }
    dialog->CreateControls();
    dialog->ApplyLanguage();
    dialog->ApplySkin();
    return dialog;
  }

  void ApplyLanguage() override {
    ::SetWindowTextW(
        hwnd(),
        (Text("TfrmSendMessage") + L" - " + std::to_wstring(HandleToUlong(target_))).c_str());
    const char* keys[] = {"lblMessage", "lblWParam", "lblLParam"};
    for (int i = 0; i < 3; ++i) ::SetWindowTextW(labels_[i], Text(keys[i]).c_str());
    ::SetWindowTextW(::GetDlgItem(hwnd(), kPostId), Text("chkPost").c_str());
    ::SetWindowTextW(::GetDlgItem(hwnd(), kSendId), Text("btnSend").c_str());
  }
  void ApplySkin() override {
    win::ApplySkinToFrame(hwnd(), win::CurrentSkin());
    ::InvalidateRect(hwnd(), nullptr, TRUE);
  }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override {
    switch (message) {
      case WM_COMMAND:
        if (LOWORD(wParam) == kSendId) Send();
        if (LOWORD(wParam) == IDCANCEL) ::DestroyWindow(hwnd());
        return 0;
      case WM_ERASEBKGND:
        win::EraseWithSkin(hwnd(), reinterpret_cast<HDC>(wParam), win::CurrentSkin().colors.face);
        return 1;
      case WM_CTLCOLORSTATIC:
      case WM_CTLCOLORBTN:
        return reinterpret_cast<LRESULT>(win::PrepareSkinnedDc(reinterpret_cast<HDC>(wParam),
                                                               win::CurrentSkin().colors.face,
                                                               win::CurrentSkin().colors.faceText));
      case WM_CLOSE:
        ::DestroyWindow(hwnd());
        return 0;
      case WM_NCDESTROY:
        // The base clears its link after this handler; the object goes with
        // the next dialog (a window cannot delete its own object here).
        closed_ = true;
        return Default(message, wParam, lParam);
      default:
        return Default(message, wParam, lParam);
    }
  }

 public:
  bool Closed() const { return closed_; }

 private:
  SendMessageDialog() = default;
  int Scale(int pixels) const {
    return ::MulDiv(pixels, static_cast<int>(win::WindowDpi(hwnd())), 96);
  }

  void CreateControls() {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    metrics.lfMessageFont.lfHeight = -Scale(12);
    font_.reset(::CreateFontIndirectW(&metrics.lfMessageFont));
    auto create = [&](const wchar_t* cls, DWORD style, DWORD exStyle, int id, int x, int y, int w,
                      int h) {
      HWND control = ::CreateWindowExW(
          exStyle, cls, L"", WS_CHILD | WS_VISIBLE | style, Scale(x), Scale(y), Scale(w), Scale(h),
          hwnd(), reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
      ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
      return control;
    };
    const int ids[] = {kMessageId, kWParamId, kLParamId};
    for (int i = 0; i < 3; ++i) {
      labels_[i] = create(WC_STATICW, 0, 0, 0, 8, 10 + i * 28, 90, 20);
      create(WC_EDITW, ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE, ids[i], 100, 8 + i * 28, 220,
             22);
    }
    create(WC_BUTTONW, BS_AUTOCHECKBOX | WS_TABSTOP, 0, kPostId, 100, 92, 220, 20);
    create(WC_BUTTONW, BS_DEFPUSHBUTTON | WS_TABSTOP, 0, kSendId, 100, 118, 100, 26);
    create(WC_STATICW, SS_LEFTNOWORDWRAP, 0, kResultId, 8, 150, 312, 20);
  }

  std::string Field(int id) {
    wchar_t text[128] = {};
    ::GetDlgItemTextW(hwnd(), id, text, 128);
    return win::Narrow(text);
  }

  void Send() {
    auto message = messages::MessageNumber(Field(kMessageId));
    uint64_t wParam = 0, lParam = 0;
    if (!message || *message > 0xFFFF || !ParseParameter(Field(kWParamId), wParam) ||
        !ParseParameter(Field(kLParamId), lParam)) {
      ::SetDlgItemTextW(hwnd(), kResultId, Text("strBadInput").c_str());
      return;
    }
    std::wstring result;
    if (::IsDlgButtonChecked(hwnd(), kPostId) == BST_CHECKED) {
      result = ::PostMessageW(target_, *message, static_cast<WPARAM>(wParam),
                              static_cast<LPARAM>(lParam))
                   ? Text("strPosted")
                   : Text("strNotAnswering");
    } else {
      DWORD_PTR answer = 0;
      if (::SendMessageTimeoutW(target_, *message, static_cast<WPARAM>(wParam),
                                static_cast<LPARAM>(lParam), SMTO_ABORTIFHUNG | SMTO_BLOCK,
                                kSendTimeoutMs, &answer))
        result = Text("strResult") + std::to_wstring(static_cast<LRESULT>(answer));
      else
        result = Text("strNotAnswering");
    }
    ::SetDlgItemTextW(hwnd(), kResultId, result.c_str());
  }

  HWND target_ = nullptr;
  HWND labels_[3] = {};
  win::UniqueFont font_;
  bool closed_ = false;
};

std::vector<std::unique_ptr<SendMessageDialog>>& OpenDialogs() {
  static std::vector<std::unique_ptr<SendMessageDialog>> dialogs;
  return dialogs;
}

}  // namespace

void OpenSendMessage(HWND owner, HWND target) {
  if (!target || !::IsWindow(target)) return;
  auto& dialogs = OpenDialogs();
  std::erase_if(dialogs, [](const auto& dialog) { return dialog->Closed(); });
  SendMessageDialog* dialog = SendMessageDialog::Create(owner, target);
  if (!dialog) return;
  dialogs.emplace_back(dialog);
  ::ShowWindow(dialog->hwnd(), SW_SHOW);
}

}  // namespace quilbo::message_log
