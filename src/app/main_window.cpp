#include "app/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "app/commands.h"
#include "app/main_window_ids.h"
#include "app/single_instance.h"
#include "app/window_views.h"
#include "core/system_facts.h"
#include "core/window_actions.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "inspector/object_inspector.h"
#include "portable/texts/texts.h"
#include "script/script_editor_frame.h"
#include "settings/app_icon.h"
#include "settings/tray_icon.h"
#include "tools/icon_bar.h"
#include "win/button_menu.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/screen_placement.h"
#include "win/splitter.h"
#include "win/subclass.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

constexpr int kDesignClientWidth = 450;
constexpr int kDesignClientHeight = 395;
constexpr wchar_t kPageClass[] = L"QuilboPage";
// How long the pointer rests on a button before its hint shows.
constexpr int kHintPauseMs = 150;

void SetHintPause(HWND tooltip) {
  wchar_t className[32] = {};
  ::GetClassNameW(tooltip, className, 32);
  if (_wcsicmp(className, TOOLTIPS_CLASSW) == 0)
    ::SendMessageW(tooltip, TTM_SETDELAYTIME, TTDT_INITIAL, kHintPauseMs);
}

// EnumThreadWindows over the three bars (`context`): a window one of them owns.
BOOL CALLBACK SetHintPauseIfABarsTooltip(HWND window, LPARAM context) {
  const HWND* bars = reinterpret_cast<const HWND*>(context);
  const HWND owner = ::GetWindow(window, GW_OWNER);
  if (owner && std::find(bars, bars + 3, owner) != bars + 3) SetHintPause(window);
  return TRUE;
}

std::wstring MainText(const char* key) { return win::Widen(texts::kMainWindow.Text(key)); }

// Pages forward what their controls report to the main window, which serves them.
LRESULT CALLBACK PageProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_NOTIFY:
    case WM_COMMAND:
    case WM_CONTEXTMENU:
      return ::SendMessageW(::GetParent(hwnd), message, wParam, lParam);
    default:
      return ::DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

HWND CreateToolbar(HWND parent, unsigned id, DWORD extraStyle) {
  HWND tb = ::CreateWindowExW(0, TOOLBARCLASSNAMEW, nullptr,
                              WS_CHILD | WS_VISIBLE | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER |
                                  CCS_NORESIZE | CCS_NOPARENTALIGN | extraStyle,
                              0, 0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                              ::GetModuleHandleW(nullptr), nullptr);
  ::SendMessageW(tb, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  // Mixed buttons show text only where BTNS_SHOWTEXT asks for it (the list bar);
  // elsewhere captions sit under the glyph.
  DWORD ex = TBSTYLE_EX_DRAWDDARROWS | ((extraStyle & TBSTYLE_LIST) ? TBSTYLE_EX_MIXEDBUTTONS : 0);
  ::SendMessageW(tb, TB_SETEXTENDEDSTYLE, 0, ex);
  return tb;
}

void AddButtons(HWND toolbar, BarId bar) {
  const std::vector<const Command*> commands = BarCommands(bar);
  // All in one message: the bar lays itself out again after each.
  std::vector<std::wstring> captions(commands.size());
  std::vector<TBBUTTON> buttons(commands.size());
  int image = 0;
  for (size_t k = 0; k < commands.size(); ++k) {
    const ButtonPlace& place = commands[k]->button;
    TBBUTTON& b = buttons[k];
    b.iBitmap = place.hasImage ? image++ : I_IMAGENONE;
    b.idCommand = static_cast<int>(commands[k]->id);
    b.fsStyle = static_cast<BYTE>(place.style | BTNS_AUTOSIZE);
    // Enabled and checked by UpdateCommandStates; absent ones stay hidden.
    b.fsState = (commands[k]->present && !commands[k]->present()) ? TBSTATE_HIDDEN : 0;
    if (place.captionKey) captions[k] = MainText(place.captionKey);
    b.iString = place.captionKey ? reinterpret_cast<INT_PTR>(captions[k].c_str()) : -1;
  }
  if (!buttons.empty())
    ::SendMessageW(toolbar, TB_ADDBUTTONSW, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
}

void RelabelButtons(HWND toolbar, BarId bar) {
  for (const Command* command : BarCommands(bar)) {
    if (!command->button.captionKey) continue;
    std::wstring caption = MainText(command->button.captionKey);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = caption.data();
    ::SendMessageW(toolbar, TB_SETBUTTONINFOW, command->id, reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
}

std::vector<Glyph> GlyphsOf(BarId bar) {
  std::vector<Glyph> glyphs;
  for (const Command* command : BarCommands(bar))
    if (command->button.hasImage) glyphs.push_back(command->button.glyph);
  return glyphs;
}

// What a bar's buttons take up: the band is sized by it.
SIZE ButtonsExtent(HWND toolbar) {
  SIZE size{};
  const int count = static_cast<int>(::SendMessageW(toolbar, TB_BUTTONCOUNT, 0, 0));
  RECT last{};
  if (count > 0 &&
      ::SendMessageW(toolbar, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last))) {
    size.cx = last.right;
    size.cy = last.bottom;
  }
  const DWORD buttonSize = static_cast<DWORD>(::SendMessageW(toolbar, TB_GETBUTTONSIZE, 0, 0));
  if (size.cy < HIWORD(buttonSize)) size.cy = HIWORD(buttonSize);
  return size;
}

// The pick bar's buttons at 96 dpi: narrow without captions beside small
// icons, wide with captions beside large ones; the bar as high as they are.
constexpr SIZE kSmallPickButton{45, 23};
constexpr SIZE kLargePickButton{108, 45};

// A child's own visibility: while the main window's redraw is off, Windows
// takes WS_VISIBLE from the main window itself, so IsWindowVisible would say
// every bar is hidden.
bool ShownStyle(HWND child) { return child && (::GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE); }

}  // namespace

LRESULT TfrmQuilbo::PickToolbarProc(HWND toolbar, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = static_cast<int>(::SendMessageW(toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
    TBBUTTON button{};
    if (index >= 0 && ::SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) &&
        button.idCommand == static_cast<int>(PickWindowCommand)) {
      EnterPickMode(PickWindowCommand, true);
      return 0;
    }
  }
  return ::DefSubclassProc(toolbar, message, wParam, lParam);
}

LRESULT TfrmQuilbo::StatusBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
  // The status bar does not pass its check boxes' clicks on; the main window serves them.
  if (message == WM_COMMAND) return ::SendMessageW(hwnd(), message, wParam, lParam);
  return ::DefSubclassProc(bar, message, wParam, lParam);
}

TfrmQuilbo::TfrmQuilbo() = default;

TfrmQuilbo::~TfrmQuilbo() = default;

bool TfrmQuilbo::RegisterClass() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HICON icon = ::LoadIconW(instance, L"MAINICON");
  WNDCLASSW page{};
  page.lpfnWndProc = &PageProc;
  page.hInstance = instance;
  page.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  page.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  page.lpszClassName = kPageClass;
  ::RegisterClassW(&page);
  return RegisterWindowClass(kMainWindowClass, icon, icon,
                             reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)) != 0;
}

int TfrmQuilbo::Scale(int pixels) const { return ::MulDiv(pixels, static_cast<int>(dpi_), 96); }

bool TfrmQuilbo::Create() {
  dpi_ = win::WindowDpi(nullptr);
  DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
  DWORD exStyle = WS_EX_TOPMOST;
  win::UniqueMenu menu(BuildMenu(MenuId::Main));
  RECT r{0, 0, Scale(kDesignClientWidth), Scale(kDesignClientHeight)};
  ::AdjustWindowRectEx(&r, style, TRUE, exStyle);
  int width = r.right - r.left;
  int height = r.bottom - r.top;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  int x = work.left + ((work.right - work.left) - width) / 2;
  int y = work.top + ((work.bottom - work.top) - height) / 2;
  HWND hwnd = CreateWindowObject(exStyle, kMainWindowClass, MainText("TfrmQuilbo").c_str(), style,
                                 x, y, width, height, nullptr, menu.get());
  if (!hwnd) return false;
  menu_ = menu.release();  // the window owns its menu now
  // The menu bar takes height of its own: give the client area its design size.
  RECT client{};
  ::GetClientRect(hwnd, &client);
  int missing = Scale(kDesignClientHeight) - (client.bottom - client.top);
  if (missing > 0) {
    RECT outer{};
    ::GetWindowRect(hwnd, &outer);
    ::SetWindowPos(hwnd, nullptr, outer.left, outer.top - missing / 2, outer.right - outer.left,
                   outer.bottom - outer.top + missing, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  win::KeepOnScreen(hwnd);
  accelerators_.reset(BuildAccelerators());
  return true;
}

bool TfrmQuilbo::TranslateAccelerator(MSG* msg) {
  return hwnd() && accelerators_ && ::TranslateAcceleratorW(hwnd(), accelerators_.get(), msg) != 0;
}

bool TfrmQuilbo::PreTranslateMessage(MSG* msg) {
  // The find dialog is modeless: its keys (Tab, Enter, Esc) are its own.
  if (HWND find = FindDialogWindow(); find && ::IsDialogMessageW(find, msg)) return true;
  if (!hwnd() || (msg->hwnd != hwnd() && !::IsChild(hwnd(), msg->hwnd))) return false;
  const bool altKey = msg->wParam == VK_MENU || msg->wParam == VK_LMENU || msg->wParam == VK_RMENU;
  if (altKey && msg->message == WM_SYSKEYUP && altKeyUsed_) {
    altKeyUsed_ = false;
    return true;
  }
  if (altKey && (msg->message == WM_SYSKEYDOWN || msg->message == WM_KEYDOWN) &&
      !(HIWORD(msg->lParam) & KF_REPEAT))
    altKeyUsed_ = false;
  if (!TranslateAccelerator(msg)) return false;
  if (msg->message == WM_SYSKEYDOWN) altKeyUsed_ = true;
  return true;
}

void TfrmQuilbo::OnParameter(const std::wstring&) {}

void TfrmQuilbo::OnCreate() {
  menu_ = ::GetMenu(hwnd());
  dpi_ = win::WindowDpi(hwnd());
  ApplyFont();
  CreateBars();
  CreateStatusBar();
  CreatePages();
  views_ = std::make_unique<WindowViews>(*this);
  views_->SetFont(font_.get());
  views_->onToggleInspector = [this] { ToggleInspector(); };
  views_->onContextMenu = [this](int page, int) { ShowContextMenu(page); };
  treeMenu_.reset(BuildMenu(MenuId::Tree));
  windowListMenu_.reset(BuildMenu(MenuId::WindowList));
  screenshotMenu_.reset(BuildMenu(MenuId::Screenshot));
  processListMenu_.reset(BuildMenu(MenuId::ProcessList));
  driverListMenu_.reset(BuildMenu(MenuId::DriverList));
  serviceListMenu_.reset(BuildMenu(MenuId::ServiceList));
  refreshProcessList_ = [this] { ShowSystemList(TViewMode::vmProcesses); };
  state_.onChange = [this](MainWindowState::Change change) { OnStateChange(change); };
  // Creation order of the main window; steps served by later work are marked.
  // 1. Window tree node data, skin adapter: with the window tree.
  // 2.
  SetUpIconAndTray();
  // 3. FSkinName cleared; the menus and buttons were built with the current
  //    language's texts.
  // 4.
  state_.SetOwnProcessId(GetWindowProcessID(hwnd()));
  // 5.
  ProcessCommandLineParameters([this](const std::wstring& p) { OnParameter(p); });
  // 6. The state starts with no window chosen, the last handle 1 and the
  //    mouse position (-1, -1).
  // 8. The hint pause.
  SetHintPauseOfMadeTooltips();
  // 9. The page control shows no tabs (our page host has none).
  // 10.-13. Tray, skins and settings: with appearance, tray and settings.
  // 14. The program starts on the top-level window list, read once the window
  //     shows, with its invisible-windows check box; the pick timer runs on.
  views_->ShowWindowList(false, false);
  UpdatePickTimer();
  ApplySkin();
  UpdateCommandStates();
  // 15.
  ::PostMessageW(hwnd(), WM_AFTERCREATE, 0, 0);
}

TfrmOI* TfrmQuilbo::MadeInspector() {
  if (!inspector_ && makeInspector_) {
    inspector_ = makeInspector_();
    makeInspector_ = nullptr;
    if (inspector_ && state_.Opacity() < 100) ApplyOpacity(inspector_->hwnd(), state_.Opacity());
  }
  return inspector_;
}

void TfrmQuilbo::OnStateChange(MainWindowState::Change change) {
  UpdatePickTimer();
  if (change == MainWindowState::Change::CurrentWindow && inspector_ && !inspectorBusy_) {
    inspectorBusy_ = true;
    inspector_->InspectWindow(state_.CurrentHandle());
    inspectorBusy_ = false;
  }
  if (!commandStatesDeferred_) UpdateCommandStates();
}

void TfrmQuilbo::OnInspectorChoseWindow(HWND window) {
  inspectorBusy_ = true;
  state_.SetCurrentHandle(window);
  inspectorBusy_ = false;
}

HWND TfrmQuilbo::BarWindow(BarId bar) const {
  switch (bar) {
    case BarId::Standard: return toolbarStandard_;
    case BarId::Lists: return toolbarLists_;
    case BarId::Pick: return toolbarPick_;
    default: return nullptr;
  }
}

HMENU TfrmQuilbo::MenuWindow(MenuId menu) const {
  switch (menu) {
    case MenuId::Main: return menu_;
    case MenuId::Tree: return treeMenu_.get();
    case MenuId::WindowList: return windowListMenu_.get();
    case MenuId::Screenshot: return screenshotMenu_.get();
    case MenuId::ProcessList: return processListMenu_.get();
    case MenuId::DriverList: return driverListMenu_.get();
    case MenuId::ServiceList: return serviceListMenu_.get();
    default: return nullptr;
  }
}

void TfrmQuilbo::UpdateCommandStates() {
  if (!hwnd()) return;
  for (std::span<const Command> table : CommandTables())
    for (const Command& command : table) {
      const bool enabled = command.handler && (!command.enabled || command.enabled(*this));
      const bool checked = command.checked && command.checked(*this);
      if (HMENU menu = MenuWindow(command.menu.menu)) {
        ::EnableMenuItem(menu, command.id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
        if (command.menu.flags & (kCheckMark | kRadio))
          ::CheckMenuItem(menu, command.id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
      }
      if (HWND bar = BarWindow(command.button.bar)) {
        ::SendMessageW(bar, TB_ENABLEBUTTON, command.id, MAKELPARAM(enabled, 0));
        ::SendMessageW(bar, TB_CHECKBUTTON, command.id, MAKELPARAM(checked, 0));
      }
    }
}

void TfrmQuilbo::ApplyFont() {
  LOGFONTW lf{};
  lf.lfHeight = -::MulDiv(8, static_cast<int>(dpi_), 72);
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcscpy_s(lf.lfFaceName, L"Arial");
  font_.reset(::CreateFontIndirectW(&lf));
}

void TfrmQuilbo::CreateBars() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  rebar_ = ::CreateWindowExW(WS_EX_TOOLWINDOW, REBARCLASSNAMEW, nullptr,
                             WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                 RBS_VARHEIGHT | RBS_BANDBORDERS | CCS_NODIVIDER,
                             0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(RebarControl)),
                             instance, nullptr);
  toolbarStandard_ = CreateToolbar(rebar_, StandardBarControl, 0);
  toolbarLists_ = CreateToolbar(rebar_, ListBarControl, TBSTYLE_LIST);
  toolbarPick_ = CreateToolbar(rebar_, PickBarControl, 0);
  for (HWND tb : {toolbarStandard_, toolbarLists_, toolbarPick_}) {
    ::SendMessageW(tb, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // Commands and notifications go straight to the main window, not through
    // the rebar, which need not pass them on.
    ::SendMessageW(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(hwnd()), 0);
  }
  // The finder is dragged from its button: the press itself starts the pick.
  win::Subclass<&TfrmQuilbo::PickToolbarProc>(toolbarPick_, this);
  RebuildImages();
  AddButtons(toolbarStandard_, BarId::Standard);
  AddButtons(toolbarLists_, BarId::Lists);
  AddButtons(toolbarPick_, BarId::Pick);
  SizePickButtons();

  // The rebar lays its bands out again after each insert unless told to wait.
  ::SendMessageW(rebar_, WM_SETREDRAW, FALSE, 0);
  HWND bars[] = {toolbarStandard_, toolbarLists_, toolbarPick_};
  for (UINT band = 0; band < 3; ++band) {
    HWND tb = bars[band];
    ::SendMessageW(tb, TB_AUTOSIZE, 0, 0);
    // The band takes the size of the buttons themselves: the bar has no
    // size of its own yet.
    const SIZE size = ButtonsExtent(tb);
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    // The list toolbar is hidden at start: made so, not hidden after.
    info.fStyle = RBBS_BREAK | RBBS_NOGRIPPER | RBBS_CHILDEDGE | (tb == toolbarLists_ ? RBBS_HIDDEN : 0);
    info.hwndChild = tb;
    info.cxMinChild = size.cx;
    info.cyMinChild = size.cy;
    info.cx = size.cx;
    info.wID = band;
    ::SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(rebar_, WM_SETREDRAW, TRUE, 0);
}

void TfrmQuilbo::SizePickButtons() {
  const bool small = state_.Option(ViewOption::SmallToolbarIcons);
  const SIZE button = small ? kSmallPickButton : kLargePickButton;
  // Without text rows the bar shows no captions (they stay the buttons' hints).
  ::SendMessageW(toolbarPick_, TB_SETMAXTEXTROWS, small ? 0 : 1, 0);
  // A captioned button is at least that wide, and wider where its caption
  // (bold while its mode is on) needs the room: a cut caption reads worse.
  ::SendMessageW(toolbarPick_, TB_SETBUTTONWIDTH, 0,
                 MAKELPARAM(Scale(button.cx), Scale(small ? button.cx : 2 * button.cx)));
  // A captioned button is as high as its glyph and its caption need, so the
  // caption is never cut at the bottom.
  int height = Scale(button.cy);
  if (!small) {
    HDC dc = ::GetDC(toolbarPick_);
    TEXTMETRICW metrics{};
    {
      const win::SelectGuard select(dc, BoldCaptionFont());
      ::GetTextMetricsW(dc, &metrics);
    }
    ::ReleaseDC(toolbarPick_, dc);
    height = std::max<int>(height, win::GlyphSizeForDpi(32, dpi_) + metrics.tmHeight + Scale(10));
  }
  ::SendMessageW(toolbarPick_, TB_SETBUTTONSIZE, 0, MAKELPARAM(Scale(button.cx), height));
  // A narrow button takes the width itself; a captioned one the bar's width
  // for its captions (0).
  for (const Command* command : BarCommands(BarId::Pick)) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE | TBIF_SIZE;
    info.fsStyle = command->button.style;
    info.cx = static_cast<WORD>(small ? Scale(button.cx) : 0);
    ::SendMessageW(toolbarPick_, TB_SETBUTTONINFOW, command->id, reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(toolbarPick_, TB_AUTOSIZE, 0, 0);
}

void TfrmQuilbo::FitPickBand() {
  const int band = static_cast<int>(::SendMessageW(rebar_, RB_IDTOINDEX, 2, 0));
  if (band < 0) return;
  const SIZE size = ButtonsExtent(toolbarPick_);
  REBARBANDINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = RBBIM_CHILDSIZE | RBBIM_SIZE;
  info.cxMinChild = size.cx;
  info.cyMinChild = info.cyChild = info.cyMaxChild = size.cy;
  info.cx = size.cx;
  ::SendMessageW(rebar_, RB_SETBANDINFOW, static_cast<WPARAM>(band), reinterpret_cast<LPARAM>(&info));
}

void TfrmQuilbo::RebuildImages() {
  // Drawn at the window's DPI, so the bars stay sharp at any scaling; a bar
  // keeps pictures already drawn at its size. (Drawing them on another
  // thread while the window is made was tried: under Wine the thread's start
  // and the contention cost more than the 6 ms of drawing.)
  const int small = win::GlyphSizeForDpi(16, dpi_);
  const int large =
      win::GlyphSizeForDpi(state_.Option(ViewOption::SmallToolbarIcons) ? 16 : 32, dpi_);
  auto give = [](HWND bar, const win::GlyphImageLists& images) {
    ::SendMessageW(bar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(images.normal.get()));
    ::SendMessageW(bar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(images.disabled.get()));
  };
  if (small != standardGlyphSize_) {
    imagesStandard_ = win::MakeGlyphImageLists(GlyphsOf(BarId::Standard), small);
    standardGlyphSize_ = small;
    give(toolbarStandard_, imagesStandard_);
  }
  if (large != pickGlyphSize_) {
    imagesPick_ = win::MakeGlyphImageLists(GlyphsOf(BarId::Pick), large);
    pickGlyphSize_ = large;
    give(toolbarPick_, imagesPick_);
  }
}

void TfrmQuilbo::CreateStatusBar() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  statusBar_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                                 0, 0, 0, 0, hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids::StatusBarControl)), instance,
                                 nullptr);
  ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  win::Subclass<&TfrmQuilbo::StatusBarProc>(statusBar_, this);
}

void TfrmQuilbo::CreatePages() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const unsigned ids[] = {TreePage, ListPage, WindowListPage};
  for (int i = 0; i < 3; ++i)
    pages_[i] = ::CreateWindowExW(0, kPageClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | (i == 2 ? WS_VISIBLE : 0),
                                  0, 0, 0, 0, hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids[i])), instance,
                                  nullptr);
}

void TfrmQuilbo::LayOutAtFirstShow() {
  if (shownOnce_) return;
  shownOnce_ = true;
  OnSize();
}

void TfrmQuilbo::OnSize() {
  if (!shownOnce_) return;
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  int top = 0;
  if (ShownStyle(rebar_)) {
    ::SendMessageW(rebar_, WM_SIZE, 0, 0);
    RECT rb{};
    ::GetWindowRect(rebar_, &rb);
    ::MoveWindow(rebar_, 0, 0, client.right, rb.bottom - rb.top, TRUE);
    top = rb.bottom - rb.top;
  }
  int bottom = client.bottom;
  if (ShownStyle(statusBar_)) {
    ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT sb{};
    ::GetWindowRect(statusBar_, &sb);
    bottom -= sb.bottom - sb.top;
    int widths[] = {Scale(90), Scale(90 + 140), Scale(90 + 140 + 120), -1};
    ::SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(widths));
    RECT invisiblePart{}, expandAllPart{};
    ::SendMessageW(statusBar_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&invisiblePart));
    ::SendMessageW(statusBar_, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&expandAllPart));
    if (views_) views_->PlaceStatusChecks(invisiblePart, expandAllPart);
  }
  const int right = PlaceIconBar(client.right, top, bottom);
  for (HWND page : pages_) ::MoveWindow(page, 0, top, right, bottom - top, TRUE);
}

void TfrmQuilbo::ApplyLanguage() { ApplyLanguageTexts(); }

void TfrmQuilbo::ApplyLanguageTexts() {
  // The views re-label their own columns (IDS_174-176) as LanguageAware windows.
  ::SetWindowTextW(hwnd(), MainText("TfrmQuilbo").c_str());
  for (MenuId menu : {MenuId::Main, MenuId::Tree, MenuId::WindowList, MenuId::Screenshot,
                      MenuId::ProcessList, MenuId::DriverList, MenuId::ServiceList})
    if (HMENU built = MenuWindow(menu)) ApplyMenuTexts(built);
  ::DrawMenuBar(hwnd());
  RelabelButtons(toolbarLists_, BarId::Lists);
  RelabelButtons(toolbarPick_, BarId::Pick);
  UpdateCommandStates();
  OnSize();
}

void TfrmQuilbo::ResetViewState() {
  // The window list's small image list is cleared with its next fill.
  state_.StartView();
  // A header the finder put away comes back with the next view.
  ShowTreeHeaderAgain();
}

void TfrmQuilbo::ShowHourglass(bool on) {
  hourglass_ = on;
  if (on) {
    savedCursor_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  } else {
    ::SetCursor(savedCursor_ ? savedCursor_ : ::LoadCursorW(nullptr, IDC_ARROW));
    savedCursor_ = nullptr;
  }
}

void TfrmQuilbo::ShowToolbar(HWND toolbar, bool visible) {
  UINT band = toolbar == toolbarStandard_ ? 0 : toolbar == toolbarLists_ ? 1 : 2;
  ::SendMessageW(rebar_, RB_SHOWBAND, band, visible);
  OnSize();
}

void TfrmQuilbo::ApplyOption(ViewOption option) {
  const bool on = state_.Option(option);
  switch (option) {
    case ViewOption::StandardToolbar: ShowToolbar(toolbarStandard_, on); break;
    case ViewOption::ListToolbar: ShowToolbar(toolbarLists_, on); break;
    case ViewOption::StatusBar:
      ::ShowWindow(statusBar_, on ? SW_SHOW : SW_HIDE);
      OnSize();
      break;
    case ViewOption::MouseCoordinates:
      if (!on) ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
      break;
    case ViewOption::SmallToolbarIcons:
      RebuildImages();
      SizePickButtons();
      FitPickBand();
      OnSize();
      break;
    case ViewOption::TreeInColumns: views_->SetTreeInColumns(on); break;
    case ViewOption::InfoInCaption: break;  // read when a drag starts
    case ViewOption::IconBar: ShowIconBar(on); break;
    case ViewOption::LiveDesktop: views_->SetLive(on); break;
  }
}

void TfrmQuilbo::OnCommand(unsigned id) {
  if (views_ && views_->OnCommand(id)) return;
  RunCommand(id);
}

bool TfrmQuilbo::CommandEnabled(unsigned id) const {
  const Command* command = CommandRow(id);
  return command && command->handler && (!command->enabled || command->enabled(*this));
}

bool TfrmQuilbo::RunCommand(unsigned id) {
  // A disabled command does nothing, whether it came from a key, an entry or a button.
  if (!CommandEnabled(id)) return false;
  CommandRow(id)->handler(*this, id);
  UpdateCommandStates();
  return true;
}

void TfrmQuilbo::StartListCommand(TViewMode mode) {
  // The mode stops what the pick timer follows.
  state_.SetViewMode(mode);
  ResetViewState();
  views_->ShowListPage(1);
}

void TfrmQuilbo::ShowContextMenu(int page) {
  // The tree has its menu in every view that shows it, however the view was reached.
  HMENU menu = page == 0 ? treeMenu_.get() : windowListMenu_.get();
  // The general list's menu is its list's; the browser's element rows have none.
  if (page == 1) {
    const TViewMode mode = state_.ViewMode();
    menu = MenuWindow(mode == TViewMode::vmProcesses ? MenuId::ProcessList
                      : mode == TViewMode::vmDrivers ? MenuId::DriverList
                      : mode == TViewMode::vmServices ? MenuId::ServiceList
                                                      : MenuId::None);
  }
  if (!menu) return;
  UpdateCommandStates();
  POINT cursor{};
  ::GetCursorPos(&cursor);
  // Opened from the keyboard with the pointer elsewhere: at the view's corner.
  RECT view{};
  if (::GetWindowRect(pages_[page], &view) && !::PtInRect(&view, cursor))
    cursor = POINT{view.left + Scale(16), view.top + Scale(16)};
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd(), nullptr);
  if (page == 1) views_->HoldHoverSelection();
}

void TfrmQuilbo::SetHintPauseOfMadeTooltips() {
  // A tool bar may make its tooltip when it is made, or only when first
  // asked for it (Wine does, at 3 ms a bar); those made later get the pause
  // with NM_TOOLTIPSCREATED. Asking a bar for its tooltip would make it, so
  // the made ones are found as the thread's windows the bars own.
  HWND bars[] = {toolbarStandard_, toolbarLists_, toolbarPick_};
  ::EnumThreadWindows(::GetCurrentThreadId(), &SetHintPauseIfABarsTooltip,
                      reinterpret_cast<LPARAM>(bars));
}

LRESULT TfrmQuilbo::OnNotify(NMHDR* header) {
  if (header->code == NM_TOOLTIPSCREATED &&
      (header->hwndFrom == toolbarStandard_ || header->hwndFrom == toolbarLists_ ||
       header->hwndFrom == toolbarPick_)) {
    SetHintPause(reinterpret_cast<NMTOOLTIPSCREATED*>(header)->hwndToolTips);
    return 0;
  }
  LRESULT viewResult = 0;
  if (views_ && views_->OnNotify(header, &viewResult)) return viewResult;
  if (header->code == TBN_DROPDOWN) return OnDropDown(*reinterpret_cast<NMTOOLBARW*>(header));
  if (header->code == NM_CUSTOMDRAW && header->hwndFrom == toolbarPick_)
    return OnPickBarCustomDraw(reinterpret_cast<NMTBCUSTOMDRAW*>(header));
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    const Command* command = CommandRow(static_cast<unsigned>(header->idFrom));
    if (const char* key = command ? command->button.hintKey : nullptr) {
      static std::wstring hint;  // must outlive the call; one tooltip shows at a time
      hint = MainText(key);
      info->lpszText = hint.data();
      info->hinst = nullptr;
    }
    return 0;
  }
  return 0;
}

LRESULT TfrmQuilbo::OnDropDown(const NMTOOLBARW& button) {
  const Command* command = CommandRow(static_cast<unsigned>(button.iItem));
  HMENU menu = command ? MenuWindow(command->button.dropDown) : nullptr;
  if (!menu) return TBDDRET_NODEFAULT;
  UpdateCommandStates();
  // The menu opens under the button; its entries come back as WM_COMMAND.
  win::TrackMenuUnderButton(menu, button.hdr.hwndFrom, button.iItem, hwnd(), TPM_RIGHTBUTTON);
  return TBDDRET_DEFAULT;
}

LRESULT TfrmQuilbo::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  ProcessCopyDataParameters(*data, [this](const std::wstring& p) { OnParameter(p); });
  return TRUE;
}

void TfrmQuilbo::OnMoving(RECT* proposed) {
  if (!inspector_ || !inspector_->hwnd() || !inspector_->IsSticky()) return;
  inspector_->DockBeside(*proposed);
}

void TfrmQuilbo::OnDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  ApplyFont();
  for (HWND w : {toolbarStandard_, toolbarLists_, toolbarPick_, statusBar_})
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  if (views_) views_->SetFont(font_.get());
  RebuildImages();
  SizePickButtons();
  FitPickBand();
  ::SetWindowPos(hwnd(), nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                 suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
  OnSize();
}

LRESULT TfrmQuilbo::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      OnCreate();
      return 0;
    case WM_SIZE:
      // A window manager minimises the inspector with its owner but does not
      // always give it back: the main window's return brings it along.
      if (wParam != SIZE_MINIMIZED && inspector_ && inspector_->hwnd() &&
          ::IsIconic(inspector_->hwnd()))
        ::ShowWindow(inspector_->hwnd(), SW_SHOWNOACTIVATE);
      OnSize();
      return 0;
    case WM_COMMAND:
      OnCommand(LOWORD(wParam));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(lParam));
    case WM_COPYDATA:
      return OnCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    case WM_MOVING:
      OnMoving(reinterpret_cast<RECT*>(lParam));
      return Default(message, wParam, lParam);
    case WM_ACTIVATE:
      // Keep the inspector's caption painted active beside the main window.
      if (inspector_ && inspector_->hwnd()) ::SendMessageW(inspector_->hwnd(), WM_NCACTIVATE, TRUE, 0);
      // Wine raises the window once more after the activation: the dialog goes up after that.
      if (LOWORD(wParam) != WA_INACTIVE && findDialog_ && findDialog_->Visible())
        ::PostMessageW(hwnd(), WM_KEEPFINDINFRONT, 0, 0);
      return Default(message, wParam, lParam);
    case WM_TIMER:
      if (wParam == kPickTimer) OnTimer();
      return 0;
    case WM_STARTPICK:
      OnStartPick();
      return 0;
    case WM_ENDPICK:
      OnEndPick();
      return 0;
    case WM_MOUSEMOVE:
      if (state_.Dragging()) OnDragMove();
      return 0;
    case WM_LBUTTONUP:
      if (state_.Dragging()) ::PostMessageW(hwnd(), WM_ENDPICK, 0, 0);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      return 0;
    case WM_SETCURSOR:
      // Messages still flow while something waits: the hourglass stays.
      if (hourglass_) {
        ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      if (state_.Dragging() && finderCursor_) {
        ::SetCursor(finderCursor_.get());
        return TRUE;
      }
      if (HIWORD(lParam) == WM_MOUSEMOVE) ShowTreeHeaderAgain();
      return Default(message, wParam, lParam);
    case WM_CONTEXTMENU:
      // From the keyboard only: a right-click has opened its view's menu already.
      if (GET_X_LPARAM(lParam) == -1 && GET_Y_LPARAM(lParam) == -1 && views_ &&
          views_->OnMenuKey(reinterpret_cast<HWND>(wParam)))
        return 0;
      return Default(message, wParam, lParam);
    case WM_INITMENUPOPUP:
      UpdateCommandStates();
      return Default(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED:
      // A Find Next gives the list the focus and so brings this window up.
      if (!(reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_NOZORDER) && findDialog_)
        findDialog_->KeepInFront();
      return Default(message, wParam, lParam);
    case WM_KEEPFINDINFRONT:
      if (findDialog_) findDialog_->KeepInFront();
      return 0;
    case WM_WINDOWPOSCHANGING:
      // SetWindowPos shows a window without WM_SHOWWINDOW.
      if (reinterpret_cast<const WINDOWPOS*>(lParam)->flags & SWP_SHOWWINDOW) LayOutAtFirstShow();
      return Default(message, wParam, lParam);
    case WM_SHOWWINDOW:
      if (wParam) LayOutAtFirstShow();
      // Shown in the second language: its texts are applied once more.
      if (wParam && CurrentLanguage() == Language::English) ApplyLanguageTexts();
      return Default(message, wParam, lParam);
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_MINIMIZE && MinimizeToTray()) return 0;
      return Default(message, wParam, lParam);
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_AFTERCREATE:
      OnSize();
      if (views_) views_->StartHeldWindowListFill();
      ReopenInspectorAtStart();
      return 0;
    case WM_CLOSE:
      // Closing is allowed unless the user keeps unsaved script edits; the
      // pick timer stops first.
      if (!script::ConfirmScriptEditsBeforeQuit()) return 0;
      PausePickTimer(true);
      SaveSettingsAtClose();
      ::DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      PausePickTimer(true);
      ::PostQuitMessage(0);
      return 0;
    default:
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo
