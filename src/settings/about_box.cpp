#include "settings/about_box.h"

#include <cstdio>
#include <cwchar>

#include "core/system_facts.h"
#include "portable/text_forms.h"
#include "portable/texts/texts.h"
#include "win/dpi.h"
#include "win/modal_loop.h"
#include "win/screen_placement.h"
#include "win/unicode.h"

namespace quilbo::settings {

namespace {

constexpr wchar_t kClassName[] = L"TfrmAbout";
constexpr int kClientWidth = 358;
constexpr int kClientHeight = 302;

std::wstring Text(const char* key) { return win::Widen(texts::kAboutBox.Text(key)); }

}  // namespace

namespace {

std::string LocaleText(LCTYPE what, const char* fallback) {
  wchar_t text[16] = {};
  if (!::GetLocaleInfoW(LOCALE_USER_DEFAULT, what, text, static_cast<int>(std::size(text))))
    return fallback;
  return win::Narrow(text);
}

}  // namespace

std::wstring FormatKilobytes(double kilobytes) {
  NumberStyle style;
  style.decimal = LocaleText(LOCALE_SDECIMAL, ".");
  style.thousands = LocaleText(LOCALE_STHOUSAND, ",");
  style.grouping = LocaleText(LOCALE_SGROUPING, "3;0");
  return win::Widen(FormatGroupedNumber(kilobytes, 2, style));
}

std::unique_ptr<AboutBox> AboutBox::Create(HWND owner, HICON programIcon) {
  static const ATOM atom =
      RegisterWindowClass(kClassName, nullptr, nullptr, nullptr, CS_HREDRAW | CS_VREDRAW);
  (void)atom;
  std::unique_ptr<AboutBox> box(new AboutBox());
  box->icon_ = programIcon;
  box->CreateWindowObject(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST | WS_EX_CONTROLPARENT, kClassName,
                          L"", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN, 0, 0, 100, 100,
                          owner, nullptr);
  if (!box->hwnd()) return nullptr;
  box->FillTexts();
  box->Layout();
  box->ApplySkin();
  ::SetTimer(box->hwnd(), kScrollTimer, kScrollIntervalMs, nullptr);
  return box;
}

int AboutBox::Scale(int pixels) const {
  return ::MulDiv(pixels, static_cast<int>(win::WindowDpi(hwnd())), 96);
}

void AboutBox::FillTexts() {
  ::SetWindowTextW(hwnd(), Text("TfrmAbout").c_str());
  FileVersion version;
  GetFileVersion(GetOwnExePath(), version);
  wchar_t line[128];
  std::swprintf(line, std::size(line), L"Version %u.%u.%u.%u", version.Major, version.Minor,
                version.Release, version.Build);
  title_ = line;
  freeware_ = Text("FreewareLabel");
  purpose_ = Text("lblPurpose");
  osVersion_ = Text("WinVer") + win::Widen(GetOSVersionName().name);
  MEMORYSTATUSEX memory{};
  memory.dwLength = sizeof memory;
  ::GlobalMemoryStatusEx(&memory);
  const std::wstring memoryFormat = Text("FreeMem");
  const size_t placeholder = memoryFormat.find(L"%s");
  memory_ = memoryFormat.substr(0, placeholder) +
            FormatKilobytes(static_cast<double>(memory.ullTotalPhys) / 1024.0) +
            (placeholder == std::wstring::npos ? L"" : memoryFormat.substr(placeholder + 2));
  names_ = {Text("lstHeading"), L""};
  const char* lines[] = {"lstLine1", "lstLine2", "lstLine3", "lstLine4", "lstLine5"};
  for (size_t i = 0; i < std::size(lines); ++i) {
    if (i > 0) names_.push_back(L"*");
    names_.push_back(Text(lines[i]));
  }
}

void AboutBox::Layout() {
  LOGFONTW lf{};
  ::SystemParametersInfoW(SPI_GETICONTITLELOGFONT, sizeof lf, &lf, 0);
  lf.lfHeight = -Scale(12);
  font_.reset(::CreateFontIndirectW(&lf));
  lf.lfWeight = FW_BOLD;
  lf.lfHeight = -Scale(14);
  titleFont_.reset(::CreateFontIndirectW(&lf));

  RECT frame{0, 0, Scale(kClientWidth), Scale(kClientHeight)};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongW(hwnd(), GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongW(hwnd(), GWL_EXSTYLE)));
  ::SetWindowPos(hwnd(), nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  HWND owner = ::GetWindow(hwnd(), GW_OWNER);
  win::CentreOn(hwnd(), owner && ::IsWindowVisible(owner) ? owner : nullptr);

  listRect_ = {Scale(16), Scale(132), Scale(kClientWidth - 16), Scale(254)};
  okButton_ = ::CreateWindowExW(0, L"BUTTON", Text("btnOK").c_str(),
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, Scale(139),
                                Scale(264), Scale(80), Scale(26), hwnd(),
                                reinterpret_cast<HMENU>(IDOK), nullptr, nullptr);
  ::SendMessageW(okButton_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
}

void AboutBox::ApplySkin() {
  win::ApplySkinToFrame(hwnd(), win::CurrentSkin());
  ::InvalidateRect(hwnd(), nullptr, TRUE);
  if (okButton_) ::InvalidateRect(okButton_, nullptr, TRUE);
}

void AboutBox::PaintContent(HDC target) {
  const SkinColors& c = win::CurrentSkin().colors;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  // Drawn off screen and copied in one step, so the scrolling does not flicker.
  win::UniqueMemoryDc memory(::CreateCompatibleDC(target));
  win::UniqueBitmap bitmap(::CreateCompatibleBitmap(target, client.right, client.bottom));
  HDC dc = memory.get();
  {
    win::SelectGuard selectBitmap(dc, bitmap.get());
    ::FillRect(dc, &client, win::SkinBrush(c.face));
    ::SetBkMode(dc, TRANSPARENT);

    RECT iconFrame{Scale(14), Scale(14), Scale(54), Scale(54)};
    ::FillRect(dc, &iconFrame, win::SkinBrush(c.window));
    ::FrameRect(dc, &iconFrame, win::SkinBrush(c.border));
    if (icon_)
      ::DrawIconEx(dc, iconFrame.left + Scale(4), iconFrame.top + Scale(4), icon_, Scale(32),
                   Scale(32), 0, nullptr, DI_NORMAL);

    ::SetTextColor(dc, win::ToColorRef(c.faceText));
    auto line = [&](const std::wstring& text, int x, int y) {
      RECT r{Scale(x), Scale(y), client.right - Scale(8), Scale(y + 20)};
      ::DrawTextW(dc, text.c_str(), -1, &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    };
    {
      win::SelectGuard selectTitle(dc, titleFont_.get());
      line(title_, 66, 14);
    }
    win::SelectGuard selectFont(dc, font_.get());
    line(freeware_, 66, 36);
    line(purpose_, 66, 56);
    line(osVersion_, 16, 84);
    line(memory_, 16, 104);

    // The list: centred lines moving up, starting again below once all have passed.
    ::FillRect(dc, &listRect_, win::SkinBrush(c.window));
    ::FrameRect(dc, &listRect_, win::SkinBrush(c.border));
    const int lineHeight = Scale(18);
    const int listHeight = listRect_.bottom - listRect_.top;
    const int cycle = listHeight + lineHeight * static_cast<int>(names_.size());
    const int shift = cycle > 0 ? scrollOffset_ % cycle : 0;
    ::IntersectClipRect(dc, listRect_.left + 1, listRect_.top + 1, listRect_.right - 1,
                        listRect_.bottom - 1);
    ::SetTextColor(dc, win::ToColorRef(c.text));
    for (size_t i = 0; i < names_.size(); ++i) {
      const int top = listRect_.bottom - shift + lineHeight * static_cast<int>(i);
      RECT r{listRect_.left, top, listRect_.right, top + lineHeight};
      ::DrawTextW(dc, names_[i].c_str(), -1, &r, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX);
    }
    ::SelectClipRgn(dc, nullptr);
    ::BitBlt(target, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
  }
}

void AboutBox::OnTimer() {
  scrollOffset_ += Scale(kScrollStep);
  ::InvalidateRect(hwnd(), &listRect_, FALSE);
}

LRESULT AboutBox::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      win::PaintGuard paint(hwnd());
      PaintContent(paint.dc());
      return 0;
    }
    case WM_PRINTCLIENT:
      PaintContent(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_TIMER:
      if (wParam == kScrollTimer) OnTimer();
      return 0;
    case WM_DRAWITEM:
      win::DrawSkinnedButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam), win::CurrentSkin());
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) ::ShowWindow(hwnd(), SW_HIDE);
      return 0;
    case WM_CLOSE:
      ::ShowWindow(hwnd(), SW_HIDE);
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd(), kScrollTimer);
      return 0;
  }
  return Default(message, wParam, lParam);
}

void ShowAboutBox(HWND owner, HICON programIcon) {
  std::unique_ptr<AboutBox> box = AboutBox::Create(owner, programIcon);
  if (!box) return;
  const bool ownerWasEnabled = owner && ::IsWindowEnabled(owner);
  if (ownerWasEnabled) ::EnableWindow(owner, FALSE);
  ::ShowWindow(box->hwnd(), SW_SHOW);
  ::SetFocus(::GetDlgItem(box->hwnd(), IDOK));
  win::RunModalLoop(box->hwnd());
  if (ownerWasEnabled) ::EnableWindow(owner, TRUE);
  if (owner) ::SetActiveWindow(owner);
}

}  // namespace quilbo::settings
