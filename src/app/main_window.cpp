#include "app/main_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_menu.h"
#include "app/main_window_ids.h"
#include "app/single_instance.h"
#include "app/window_views.h"
#include "core/system_facts.h"
#include "core/window_actions.h"
#include "core/window_data.h"
#include "core/window_system.h"
#include "inspector/object_inspector.h"
#include "portable/texts/texts.h"
#include "win/clipboard.h"
#include "win/dpi.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

constexpr int kDesignClientWidth = 450;
constexpr int kDesignClientHeight = 395;
constexpr wchar_t kPageClass[] = L"QuilboPage";

struct ButtonSpec {
  unsigned id;
  const char* captionKey;  // nullptr: glyph only
  const char* hintKey;
  BYTE style;
  BYTE state;
  Glyph glyph;
};

// Left to right, as on screen.
constexpr ButtonSpec kStandardButtons[] = {
    {tbMenuSave, nullptr, "acSave.Hint", BTNS_BUTTON, 0, Glyph::Save},
    {tbMenuCopyToClipBoard, nullptr, "tbMenuCopyToClipBoard.Hint", BTNS_BUTTON, 0, Glyph::CopyToClipboard},
    {tbMenuSearch, nullptr, "tbMenuSearch.Hint", BTNS_BUTTON, 0, Glyph::Search},
    {TbRefresh, nullptr, "acRefresh", BTNS_BUTTON, 0, Glyph::Refresh},
    {tbScreenShot, nullptr, "tbScreenShot.Hint", BTNS_DROPDOWN, 0, Glyph::Screenshot},
    {tbTopMost, nullptr, "tbTopMost.Hint", BTNS_BUTTON, 0, Glyph::TopMost},
    {tbGenCode, nullptr, "acCodeGenerator.Hint", BTNS_BUTTON, 0, Glyph::GenerateCode},
    {tbShowObjInsp, nullptr, "tbShowObjInsp.Hint", BTNS_BUTTON, TBSTATE_ENABLED, Glyph::ObjectInspector},
};

constexpr ButtonSpec kListButtons[] = {
    {tbWindows, "tbWindows", "tbWindows.Hint", BTNS_CHECKGROUP | BTNS_SHOWTEXT, TBSTATE_ENABLED, Glyph::Windows},
    {tbProcesses, "tbProcesses", "tbProcesses.Hint", BTNS_CHECKGROUP | BTNS_SHOWTEXT, 0, Glyph::Processes},
    {tbDrivers, "tbDrivers", "tbDrivers.Hint", BTNS_CHECKGROUP | BTNS_SHOWTEXT, 0, Glyph::Drivers},
    {TbServices, "TbServices", "TbServices.Hint", BTNS_CHECKGROUP | BTNS_SHOWTEXT, 0, Glyph::Services},
    {tbTrayIcons, "tbTrayIcons", nullptr, BTNS_BUTTON | BTNS_SHOWTEXT, 0, Glyph::Services},
};

constexpr ButtonSpec kPickButtons[] = {
    {btnPickWin, "btnPickWin", "btnPickWin.Hint", BTNS_CHECKGROUP, TBSTATE_ENABLED, Glyph::PickWindow},
    {btnVordergrund, "btnVordergrund", "btnVordergrund.Hint", BTNS_CHECKGROUP, TBSTATE_ENABLED, Glyph::ForegroundWindow},
    {btnFollowFocus, "btnFollowFocus", "btnFollowFocus.Hint", BTNS_CHECKGROUP, TBSTATE_ENABLED, Glyph::FollowFocus},
    {btnUnterMaus, "btnUnterMaus", "btnUnterMaus.Hint", BTNS_CHECKGROUP, TBSTATE_ENABLED, Glyph::UnderMouse},
};

const char* HintKeyFor(unsigned id) {
  for (std::span<const ButtonSpec> table : {std::span<const ButtonSpec>(kStandardButtons),
                                            std::span<const ButtonSpec>(kListButtons),
                                            std::span<const ButtonSpec>(kPickButtons)})
    for (const auto& b : table)
      if (b.id == id) return b.hintKey;
  return nullptr;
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

void AddButtons(HWND toolbar, std::span<const ButtonSpec> specs, bool withImages) {
  int image = 0;
  for (const auto& button : specs) {
    TBBUTTON b{};
    b.iBitmap = withImages ? image++ : I_IMAGENONE;
    b.idCommand = static_cast<int>(button.id);
    b.fsState = button.state;
    b.fsStyle = button.style | BTNS_AUTOSIZE;
    std::wstring caption = button.captionKey ? MainText(button.captionKey) : std::wstring();
    b.iString = button.captionKey ? reinterpret_cast<INT_PTR>(caption.c_str()) : -1;
    ::SendMessageW(toolbar, TB_ADDBUTTONSW, 1, reinterpret_cast<LPARAM>(&b));
  }
}

void RelabelButtons(HWND toolbar, std::span<const ButtonSpec> specs) {
  for (const auto& button : specs) {
    if (!button.captionKey) continue;
    std::wstring caption = MainText(button.captionKey);
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_TEXT;
    info.pszText = caption.data();
    ::SendMessageW(toolbar, TB_SETBUTTONINFOW, button.id, reinterpret_cast<LPARAM>(&info));
  }
  ::SendMessageW(toolbar, TB_AUTOSIZE, 0, 0);
}

}  // namespace

LRESULT CALLBACK TfrmQuilbo::PickToolbarProc(HWND toolbar, UINT message, WPARAM wParam,
                                             LPARAM lParam, UINT_PTR, DWORD_PTR self) {
  if (message == WM_LBUTTONDOWN) {
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    int index = static_cast<int>(::SendMessageW(toolbar, TB_HITTEST, 0, reinterpret_cast<LPARAM>(&p)));
    TBBUTTON button{};
    if (index >= 0 && ::SendMessageW(toolbar, TB_GETBUTTON, index, reinterpret_cast<LPARAM>(&button)) &&
        button.idCommand == static_cast<int>(btnPickWin)) {
      reinterpret_cast<TfrmQuilbo*>(self)->EnterPickMode(btnPickWin, true);
      return 0;
    }
  }
  return ::DefSubclassProc(toolbar, message, wParam, lParam);
}

LRESULT CALLBACK TfrmQuilbo::StatusBarProc(HWND bar, UINT message, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR, DWORD_PTR self) {
  // The status bar does not pass its check boxes' clicks on; the main window serves them.
  if (message == WM_COMMAND)
    return ::SendMessageW(reinterpret_cast<TfrmQuilbo*>(self)->hwnd(), message, wParam, lParam);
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
  win::UniqueMenu menu = BuildMainMenu();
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
  accelerators_.reset(CreateMainAccelerators());
  return true;
}

bool TfrmQuilbo::TranslateAccelerator(MSG* msg) {
  return hwnd() && accelerators_ && ::TranslateAcceleratorW(hwnd(), accelerators_.get(), msg) != 0;
}

void TfrmQuilbo::OnParameter(const std::wstring&) {}

void TfrmQuilbo::OnCreate() {
  dpi_ = win::WindowDpi(hwnd());
  ApplyFont();
  CreateBars();
  CreateStatusBar();
  CreatePages();
  views_ = std::make_unique<WindowViews>(*this);
  views_->onCurrentWindow = [this](HWND window) {
    if (inspector_) inspector_->InspectWindow(window);
    UpdateCodeGeneratorState();
    // The topmost toggle acts on top-level windows only.
    bool topLevel = window && !(::GetWindowLongW(window, GWL_STYLE) & WS_CHILD);
    ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbTopMost, topLevel);
    if (ActivePage() == 2) {
      // A row of the window list: the Actions menu follows the pressed list button.
      bool windows = ::SendMessageW(toolbarLists_, TB_ISBUTTONCHECKED, tbWindows, 0) != 0;
      bool processes = ::SendMessageW(toolbarLists_, TB_ISBUTTONCHECKED, tbProcesses, 0) != 0;
      ::EnableMenuItem(menu_, MenFensterSchliessen, MF_BYCOMMAND | (windows ? MF_ENABLED : MF_GRAYED));
      ::EnableMenuItem(menu_, MenProzessbeenden, MF_BYCOMMAND | (processes ? MF_ENABLED : MF_GRAYED));
    }
  };
  views_->onToggleInspector = [this] { ToggleInspector(); };
  views_->onContextMenu = [this](int page, int) { ShowContextMenu(page); };
  treeMenu_ = BuildPopupMenu(TreeMenuRows());
  windowListMenu_ = BuildPopupMenu(WindowListMenuRows());
  // Creation order of the main window; steps served by later work are marked.
  // 1. Window tree node data, skin adapter: with the window tree.
  // 2. LoadCustomAppIcon and the tray icon: with appearance and tray.
  // 3. FSkinName cleared; language texts applied.
  ApplyLanguageTexts();
  // 4.
  FOwnProcessID = GetWindowProcessID(hwnd());
  // 5.
  ProcessCommandLineParameters([this](const std::wstring& p) { OnParameter(p); });
  // 6.
  FTimerBusy = false;
  FDragging = false;
  FLastHandle = reinterpret_cast<HWND>(1);
  FLastMousePos = POINT{-1, -1};
  FCurrentHandle = nullptr;
  // 7. The drivers and services lists exist on Windows 2000 and every later
  //    NT; they are hidden only on older systems.
  if (!IsWin2000OrLater(CurrentOsVersion())) {
    ::SendMessageW(toolbarLists_, TB_HIDEBUTTON, tbDrivers, TRUE);
    ::SendMessageW(toolbarLists_, TB_HIDEBUTTON, TbServices, TRUE);
  }
  // 8.-9. Hint pause; the page control shows no tabs (our page host has none).
  // 10.-13. Tray, skins and settings: with appearance, tray and settings.
  // 14. The program starts on the top-level window list; the pick timer runs on.
  FViewMode = TViewMode::vmWindowList;
  views_->ShowWindowList(false);
  ::ShowWindow(chkInvisible_, SW_HIDE);
  ::SetTimer(hwnd(), kPickTimer, kPickTimerMs, nullptr);
  // 15.
  ::PostMessageW(hwnd(), WM_AFTERCREATE, 0, 0);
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
                             0, 0, 0, 0, hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(Rebar)),
                             instance, nullptr);
  toolbarStandard_ = CreateToolbar(rebar_, ToolbarStandardMenu, 0);
  toolbarLists_ = CreateToolbar(rebar_, ToolbarLists, TBSTYLE_LIST);
  toolbarPick_ = CreateToolbar(rebar_, ToolBar3, 0);
  for (HWND tb : {toolbarStandard_, toolbarLists_, toolbarPick_}) {
    ::SendMessageW(tb, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    // Commands and notifications go straight to the main window, not through
    // the rebar, which need not pass them on.
    ::SendMessageW(tb, TB_SETPARENT, reinterpret_cast<WPARAM>(hwnd()), 0);
  }
  // The finder is dragged from its button: the press itself starts the pick.
  ::SetWindowSubclass(toolbarPick_, &PickToolbarProc, 0, reinterpret_cast<DWORD_PTR>(this));
  RebuildImages();
  AddButtons(toolbarStandard_, kStandardButtons, true);
  AddButtons(toolbarLists_, kListButtons, false);
  // The tray entries show only where a notification area exists.
  const bool tray = IsTrayPresent();
  ::SendMessageW(toolbarLists_, TB_HIDEBUTTON, tbTrayIcons, !tray);
  if (!tray) ::DeleteMenu(::GetMenu(hwnd()), TrayIcons1, MF_BYCOMMAND);
  AddButtons(toolbarPick_, kPickButtons, true);

  HWND bars[] = {toolbarStandard_, toolbarLists_, toolbarPick_};
  for (UINT band = 0; band < 3; ++band) {
    HWND tb = bars[band];
    ::SendMessageW(tb, TB_AUTOSIZE, 0, 0);
    // The band takes the size of the buttons themselves: the bar has no
    // size of its own yet.
    SIZE size{};
    int count = static_cast<int>(::SendMessageW(tb, TB_BUTTONCOUNT, 0, 0));
    RECT last{};
    if (count > 0 && ::SendMessageW(tb, TB_GETITEMRECT, count - 1, reinterpret_cast<LPARAM>(&last))) {
      size.cx = last.right;
      size.cy = last.bottom;
    }
    DWORD buttonSize = static_cast<DWORD>(::SendMessageW(tb, TB_GETBUTTONSIZE, 0, 0));
    if (size.cy < HIWORD(buttonSize)) size.cy = HIWORD(buttonSize);
    REBARBANDINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_ID;
    info.fStyle = RBBS_BREAK | RBBS_NOGRIPPER | RBBS_CHILDEDGE;
    info.hwndChild = tb;
    info.cxMinChild = size.cx;
    info.cyMinChild = size.cy;
    info.cx = size.cx;
    info.wID = band;
    ::SendMessageW(rebar_, RB_INSERTBANDW, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&info));
  }
  // The list toolbar is hidden at start.
  ::SendMessageW(rebar_, RB_SHOWBAND, 1, FALSE);
  // Disabled at start until their work exists or a window is chosen.
  for (unsigned id : {tbMenuCopyToClipBoard, tbMenuSearch, TbRefresh, tbScreenShot,
                      tbTopMost, tbGenCode, tbProcesses, tbDrivers, TbServices})
    ::SendMessageW(id >= tbWindows && id <= TbServices ? toolbarLists_
                   : id >= btnPickWin && id <= btnUnterMaus ? toolbarPick_
                                                             : toolbarStandard_,
                   TB_ENABLEBUTTON, id, FALSE);
}

template <size_t N>
static std::vector<Glyph> GlyphsOf(const ButtonSpec (&specs)[N]) {
  std::vector<Glyph> glyphs;
  for (const auto& button : specs) glyphs.push_back(button.glyph);
  return glyphs;
}

void TfrmQuilbo::RebuildImages() {
  // Drawn at the window's DPI, so the bars stay sharp at any scaling.
  int small = win::GlyphSizeForDpi(16, dpi_);
  int large = win::GlyphSizeForDpi(MenuChecked(mnuSmallToolbarIcons) ? 24 : 32, dpi_);
  imagesStandard_ = win::MakeGlyphImageList(GlyphsOf(kStandardButtons), small);
  imagesPick_ = win::MakeGlyphImageList(GlyphsOf(kPickButtons), large);
  imagesStandardDisabled_ =
      win::MakeGlyphImageList(GlyphsOf(kStandardButtons), small, win::GlyphLook::Disabled);
  imagesPickDisabled_ = win::MakeGlyphImageList(GlyphsOf(kPickButtons), large, win::GlyphLook::Disabled);
  ::SendMessageW(toolbarStandard_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imagesStandard_.get()));
  ::SendMessageW(toolbarPick_, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(imagesPick_.get()));
  ::SendMessageW(toolbarStandard_, TB_SETDISABLEDIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(imagesStandardDisabled_.get()));
  ::SendMessageW(toolbarPick_, TB_SETDISABLEDIMAGELIST, 0,
                 reinterpret_cast<LPARAM>(imagesPickDisabled_.get()));
}

void TfrmQuilbo::CreateStatusBar() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  statusBar_ = ::CreateWindowExW(0, STATUSCLASSNAMEW, nullptr, WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP,
                                 0, 0, 0, 0, hwnd(),
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids::StatusBar)), instance,
                                 nullptr);
  ::SendMessageW(statusBar_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  auto makeCheck = [&](unsigned id, bool checked) {
    HWND check = ::CreateWindowExW(0, L"BUTTON", nullptr, WS_CHILD | BS_AUTOCHECKBOX, 0, 0, 0, 0,
                                   statusBar_, reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                                   instance, nullptr);
    ::SendMessageW(check, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
    ::SendMessageW(check, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
    return check;
  };
  // Both hidden at start; the views that use them show them.
  chkInvisible_ = makeCheck(chkInvisible, false);
  chkExpandAll_ = makeCheck(chkExpandAll, true);
  ::SetWindowSubclass(statusBar_, &StatusBarProc, 0, reinterpret_cast<DWORD_PTR>(this));
}

void TfrmQuilbo::CreatePages() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const unsigned ids[] = {PageTree, PageList, PageWindows};
  for (int i = 0; i < 3; ++i)
    pages_[i] = ::CreateWindowExW(0, kPageClass, nullptr, WS_CHILD | WS_CLIPCHILDREN | (i == 2 ? WS_VISIBLE : 0),
                                  0, 0, 0, 0, hwnd(),
                                  reinterpret_cast<HMENU>(static_cast<UINT_PTR>(ids[i])), instance,
                                  nullptr);
}

void TfrmQuilbo::OnSize() {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  int top = 0;
  if (rebar_ && ::IsWindowVisible(rebar_)) {
    ::SendMessageW(rebar_, WM_SIZE, 0, 0);
    RECT rb{};
    ::GetWindowRect(rebar_, &rb);
    ::MoveWindow(rebar_, 0, 0, client.right, rb.bottom - rb.top, TRUE);
    top = rb.bottom - rb.top;
  }
  int bottom = client.bottom;
  if (statusBar_ && ::IsWindowVisible(statusBar_)) {
    ::SendMessageW(statusBar_, WM_SIZE, 0, 0);
    RECT sb{};
    ::GetWindowRect(statusBar_, &sb);
    bottom -= sb.bottom - sb.top;
    int widths[] = {Scale(90), Scale(90 + 140), Scale(90 + 140 + 120), -1};
    ::SendMessageW(statusBar_, SB_SETPARTS, 4, reinterpret_cast<LPARAM>(widths));
    RECT part{};
    ::SendMessageW(statusBar_, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    ::MoveWindow(chkInvisible_, part.left + 4, part.top + 1, part.right - part.left - 6, part.bottom - part.top - 2, TRUE);
    ::SendMessageW(statusBar_, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&part));
    ::MoveWindow(chkExpandAll_, part.left + 4, part.top + 1, part.right - part.left - 6, part.bottom - part.top - 2, TRUE);
  }
  for (HWND page : pages_) ::MoveWindow(page, 0, top, client.right, bottom - top, TRUE);
}

void TfrmQuilbo::ApplyLanguage() { ApplyLanguageTexts(); }

void TfrmQuilbo::ApplyLanguageTexts() {
  // The views re-label their own columns (IDS_174-176) as LanguageAware windows.
  ::SetWindowTextW(hwnd(), MainText("TfrmQuilbo").c_str());
  ApplyMainMenuTexts(menu_);
  if (treeMenu_) ApplyMenuTexts(TreeMenuRows(), treeMenu_.get());
  if (windowListMenu_) ApplyMenuTexts(WindowListMenuRows(), windowListMenu_.get());
  ::DrawMenuBar(hwnd());
  RelabelButtons(toolbarLists_, kListButtons);
  RelabelButtons(toolbarPick_, kPickButtons);
  ::SetWindowTextW(chkInvisible_, MainText("chkInvisible").c_str());
  ::SetWindowTextW(chkExpandAll_, MainText("chkExpandAll").c_str());
  // The tree's column titles (IDS_174-176) are set here once the tree has columns.
  bool german = CurrentLanguage() == Language::German;
  SetMenuCheck(Deutsch1, german);
  SetMenuCheck(English1, !german);
  OnSize();
}

void TfrmQuilbo::SetMenuCheck(unsigned id, bool checked) {
  ::CheckMenuItem(menu_, id, MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

bool TfrmQuilbo::MenuChecked(unsigned id) const {
  return menu_ && (::GetMenuState(menu_, id, MF_BYCOMMAND) & MF_CHECKED) != 0;
}

void TfrmQuilbo::ResetViewState() {
  for (unsigned id : {btnPickWin, btnVordergrund, btnFollowFocus, btnUnterMaus})
    ::SendMessageW(toolbarPick_, TB_CHECKBUTTON, id, FALSE);
  for (unsigned id : {tbWindows, tbProcesses, tbDrivers, TbServices})
    ::SendMessageW(toolbarLists_, TB_CHECKBUTTON, id, FALSE);
  // The window list's small image list is cleared here once the list exists.
  ::ShowWindow(chkInvisible_, SW_HIDE);
  for (unsigned id : {tbGenCode, tbScreenShot, tbTopMost})
    ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, id, FALSE);
  HMENU menu = menu_;
  ::EnableMenuItem(menu, MenFensterSchliessen, MF_BYCOMMAND | MF_GRAYED);
  ::EnableMenuItem(menu, MenProzessbeenden, MF_BYCOMMAND | MF_GRAYED);
  ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbMenuCopyToClipBoard, TRUE);
  ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbMenuSearch, TRUE);
  ::EnableMenuItem(menu, Listedurchsuchen1, MF_BYCOMMAND | MF_ENABLED);
  FLastHandle = nullptr;
}

void TfrmQuilbo::ShowHourglass(bool on) {
  if (on) {
    savedCursor_ = ::SetCursor(::LoadCursorW(nullptr, IDC_WAIT));
  } else {
    ::SetCursor(savedCursor_ ? savedCursor_ : ::LoadCursorW(nullptr, IDC_ARROW));
    savedCursor_ = nullptr;
  }
}

void TfrmQuilbo::ToggleInspector() {
  if (!inspector_ || !inspector_->hwnd()) return;
  if (::IsWindowVisible(inspector_->hwnd())) {
    ::ShowWindow(inspector_->hwnd(), SW_HIDE);
    return;
  }
  inspector_->InspectWindow(FCurrentHandle);
  ::ShowWindow(inspector_->hwnd(), SW_SHOWNOACTIVATE);
}

void TfrmQuilbo::ShowToolbar(HWND toolbar, bool visible) {
  UINT band = toolbar == toolbarStandard_ ? 0 : toolbar == toolbarLists_ ? 1 : 2;
  ::SendMessageW(rebar_, RB_SHOWBAND, band, visible);
  OnSize();
}

void TfrmQuilbo::SetTransparency(unsigned id) {
  static constexpr struct { unsigned id; int tag; } kLevels[] = {
      {aus1, 100}, {N901, 90}, {N801, 80}, {N501, 50}, {N401, 40}};
  for (const auto& level : kLevels) {
    SetMenuCheck(level.id, level.id == id);
    if (level.id != id) continue;
    LONG ex = ::GetWindowLongW(hwnd(), GWL_EXSTYLE);
    if (level.tag == 100) {
      ::SetWindowLongW(hwnd(), GWL_EXSTYLE, ex & ~WS_EX_LAYERED);
    } else {
      ::SetWindowLongW(hwnd(), GWL_EXSTYLE, ex | WS_EX_LAYERED);
      ::SetLayeredWindowAttributes(hwnd(), 0, static_cast<BYTE>(level.tag * 255 / 100), LWA_ALPHA);
    }
  }
}

void TfrmQuilbo::OnCommand(unsigned id) {
  switch (id) {
    case Deutsch1: win::SwitchLanguage(Language::German); break;
    case English1: win::SwitchLanguage(Language::English); break;
    case Beenden1: ::PostMessageW(hwnd(), WM_CLOSE, 0, 0); break;
    case SystemInformationSpy1: SystemInformationSpy1Click(); break;
    case automatisch1: case MemoClass1: case ListboxClass1: case ListViewClass1: case reeViewClass1:
      ReadControlText(id);
      break;
    case ObjektInfos1: ToggleInspector(); break;
    case tbShowObjInsp:
      if (inspector_ && inspector_->hwnd()) {
        if (::IsWindowVisible(inspector_->hwnd())) {
          ::ShowWindow(inspector_->hwnd(), SW_HIDE);
        } else {
          ::ShowWindow(inspector_->hwnd(), SW_SHOW);
          ForceForegroundWindow(inspector_->hwnd());
        }
      }
      break;
    case aus1: case N901: case N801: case N501: case N401: SetTransparency(id); break;
    case Fenster1:
    case tbWindows:
      ShowWindowListCommand();
      break;
    case FensterControls1:
      ShowWindowTreeCommand();
      break;
    case acRefresh:
    case TbRefresh:
      views_->Refresh(FViewMode);
      break;
    case mnuTreeInColumns: {
      bool columns = !MenuChecked(mnuTreeInColumns);
      SetMenuCheck(mnuTreeInColumns, columns);
      views_->SetTreeInColumns(columns);
      break;
    }
    case chkExpandAll:
      views_->SetExpandAll(::SendMessageW(chkExpandAll_, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case chkInvisible:
      if (FViewMode == TViewMode::vmWindowList)
        views_->ShowWindowList(::SendMessageW(chkInvisible_, BM_GETCHECK, 0, 0) == BST_CHECKED);
      break;
    case itleCaption1: case Klassenname1: case Handle1:
    case itleCaption2: case Klassenname2: case Handle2:
      CopyWindowFact(id);
      break;
    // Window actions: each needs its window to exist and does nothing otherwise.
    case Controlschliessen1:
      if (views_->TreeControl().FocusedNode() >= 0) CloseControl(FCurrentHandle);
      break;
    case ControlEnabled1:
      ToggleEnabled(FCurrentHandle);
      break;
    case Controlversteckenanzeigen1:
      ToggleVisible(FCurrentHandle);
      break;
    case selektieren1:
      if (views_->TreeControl().FocusedNode() >= 0 && ::IsWindow(FCurrentHandle)) FlashControl(FCurrentHandle);
      break;
    case tlbGenCode:
    case tbGenCode:
      acCodeGeneratorExecute();
      break;
    case acTopMost:
    case tbTopMost:
      ToggleTopMost(FCurrentHandle);
      break;
    case Fensteranzeigen1:
      if (::IsWindow(FCurrentHandle)) {
        ::ShowWindow(FCurrentHandle, SW_SHOW);
        ForceForegroundWindow(FCurrentHandle);
        FlashWindowPosition(FCurrentHandle);
      }
      break;
    case Fensterschliessen1:
    case MenFensterSchliessen:
      // Only when the process had to be ended does the list change.
      if (::IsWindow(FCurrentHandle) && CloseWindowOrProcess(FCurrentHandle)) {
        ShowWindowListCommand();
        ::EnableMenuItem(menu_, MenFensterSchliessen, MF_BYCOMMAND | MF_GRAYED);
      }
      break;
    case MenProzessbeenden:
      Prozessbeenden1Click();
      break;
    case ChildFensteranzeigen1:
      SelectWindow(FCurrentHandle);
      views_->ShowListPage(0);
      break;
    case NextPickMode: {
      // Under the mouse → follow focus → foreground → pick → under the mouse;
      // pick is entered without a drag, so its timer stays stopped.
      static constexpr struct { unsigned from, to; } kCycle[] = {
          {btnUnterMaus, btnFollowFocus}, {btnFollowFocus, btnVordergrund},
          {btnVordergrund, btnPickWin}, {btnPickWin, btnUnterMaus}};
      unsigned current = PressedModeButton();
      for (const auto& step : kCycle)
        if (step.from == current) {
          EnterPickMode(step.to, false);
          break;
        }
      break;
    }
    case btnPickWin:  // chosen by keyboard: the mode without a drag
    case btnVordergrund:
    case btnFollowFocus:
    case btnUnterMaus:
      EnterPickMode(id, false);
      break;
    case mnuToolbarStandard:
    case ListenToolbar1:
    case Statusbar1:
    case Mauspostionanzeigen1:
    case mnuSmallToolbarIcons:
    case mnuMiniInfo: {
      // View options: the check mark follows the click, the control follows the mark.
      bool checked = !MenuChecked(id);
      SetMenuCheck(id, checked);
      if (id == mnuToolbarStandard) ShowToolbar(toolbarStandard_, checked);
      if (id == ListenToolbar1) ShowToolbar(toolbarLists_, checked);
      if (id == Statusbar1) {
        ::ShowWindow(statusBar_, checked ? SW_SHOW : SW_HIDE);
        OnSize();
      }
      if (id == Mauspostionanzeigen1 && !checked) ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L""));
      if (id == mnuSmallToolbarIcons) {
        RebuildImages();
        ::SendMessageW(toolbarPick_, TB_AUTOSIZE, 0, 0);
        OnSize();
      }
      break;
    }
    case acSave:
    case tbMenuSave:
      acSaveExecute();
      break;
    case tbMenuCopyToClipBoard:
      tbMenuCopyToClipBoardClick();
      break;
    case tbMenuSearch:
    case Listedurchsuchen1:
    case Action1:
      tbMenuSearchClick();
      break;
    case Action2:
      Action2Execute();
      break;
    default:
      // Commands whose work arrives later are disabled; nothing to do here yet.
      break;
  }
}

void TfrmQuilbo::StartListCommand(TViewMode mode, unsigned listButton) {
  FViewMode = mode;
  ::KillTimer(hwnd(), kPickTimer);
  ResetViewState();
  views_->ShowListPage(1);
  ::SendMessageW(toolbarLists_, TB_CHECKBUTTON, listButton, TRUE);
}

void TfrmQuilbo::ShowContextMenu(int page) {
  HMENU menu = page == 0 ? (treeHasMenu_ ? treeMenu_.get() : nullptr) : windowListMenu_.get();
  if (!menu) return;
  if (page == 2) {
    // Over the list the current window is the row's; "Fenster Controls
    // anzeigen" needs a window with controls.
    bool hasChildren = FCurrentHandle && ::GetWindow(FCurrentHandle, GW_CHILD);
    ::EnableMenuItem(menu, ChildFensteranzeigen1, MF_BYCOMMAND | (hasChildren ? MF_ENABLED : MF_GRAYED));
  }
  POINT cursor{};
  ::GetCursorPos(&cursor);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, cursor.x, cursor.y, 0, hwnd(), nullptr);
}

void TfrmQuilbo::CopyWindowFact(unsigned id) {
  std::wstring text;
  if (id == itleCaption1 || id == Klassenname1 || id == Handle1) {
    // From the tree's focused node: the class as the node stores it.
    int focused = views_->TreeControl().FocusedNode();
    if (focused < 0) return;
    const TTreeData& data = views_->Tree().Node(focused).Data;
    if (id == itleCaption1) text = ReadWindowText(HandleFromValue(data.Handle));
    else if (id == Klassenname1) text = win::Widen(data.ClassName);
    else text = std::to_wstring(data.Handle);
  } else {
    if (id == itleCaption2) text = ReadWindowText(FCurrentHandle);
    else if (id == Klassenname2) text = GetClassNameWide(FCurrentHandle);
    else text = std::to_wstring(HandleValue(FCurrentHandle));
  }
  win::PutTextOnClipboard(hwnd(), text);
}

void TfrmQuilbo::ShowWindowListCommand() {
  treeHasMenu_ = false;
  ::KillTimer(hwnd(), kPickTimer);
  ResetViewState();
  ::SendMessageW(toolbarLists_, TB_CHECKBUTTON, tbWindows, TRUE);
  views_->ShowWindowList(::SendMessageW(chkInvisible_, BM_GETCHECK, 0, 0) == BST_CHECKED);
}

void TfrmQuilbo::ShowWindowTreeCommand() {
  ::KillTimer(hwnd(), kPickTimer);
  ResetViewState();
  ShowHourglass(true);
  views_->ShowWindowTree();
  ShowHourglass(false);
}

LRESULT TfrmQuilbo::OnNotify(NMHDR* header) {
  LRESULT viewResult = 0;
  if (views_ && views_->OnNotify(header, &viewResult)) return viewResult;
  if (header->code == TTN_GETDISPINFOW) {
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
    if (const char* key = HintKeyFor(static_cast<unsigned>(header->idFrom))) {
      static std::wstring hint;  // must outlive the call; one tooltip shows at a time
      hint = MainText(key);
      info->lpszText = hint.data();
      info->hinst = nullptr;
    }
    return 0;
  }
  return 0;
}

LRESULT TfrmQuilbo::OnCopyData(const COPYDATASTRUCT* data) {
  if (!data) return FALSE;
  ProcessCopyDataParameters(*data, [this](const std::wstring& p) { OnParameter(p); });
  return TRUE;
}

void TfrmQuilbo::OnMoving(RECT* proposed) {
  if (!inspector_ || !inspector_->hwnd() || !inspector_->IsSticky()) return;
  ::SetWindowPos(inspector_->hwnd(), nullptr, proposed->right, proposed->top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TfrmQuilbo::OnDpiChanged(UINT dpi, const RECT* suggested) {
  dpi_ = dpi;
  ApplyFont();
  for (HWND w : {toolbarStandard_, toolbarLists_, toolbarPick_, statusBar_, chkInvisible_, chkExpandAll_})
    ::SendMessageW(w, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  RebuildImages();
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
      if (FDragging) OnDragMove();
      return 0;
    case WM_LBUTTONUP:
      if (FDragging) ::PostMessageW(hwnd(), WM_ENDPICK, 0, 0);
      return 0;
    case WM_CAPTURECHANGED:
      OnCaptureChanged();
      return 0;
    case WM_SETCURSOR:
      if (FDragging && finderCursor_) {
        ::SetCursor(finderCursor_.get());
        return TRUE;
      }
      return Default(message, wParam, lParam);
    case WM_INITMENUPOPUP: {
      // The Tools menu's code generator entry follows its tool button.
      HMENU popup = reinterpret_cast<HMENU>(wParam);
      if (::GetMenuState(popup, tlbGenCode, MF_BYCOMMAND) != static_cast<UINT>(-1)) {
        bool enabled = ::SendMessageW(toolbarStandard_, TB_ISBUTTONENABLED, tbGenCode, 0) != 0;
        ::EnableMenuItem(popup, tlbGenCode, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
      }
      return Default(message, wParam, lParam);
    }
    case WM_SHOWWINDOW:
      // Shown in the second language: its texts are applied once more.
      if (wParam && CurrentLanguage() == Language::English) ApplyLanguageTexts();
      return Default(message, wParam, lParam);
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_AFTERCREATE:
      OnSize();
      return 0;
    case WM_CLOSE:
      // Closing is always allowed; the pick timer stops first.
      ::KillTimer(hwnd(), kPickTimer);
      ::DestroyWindow(hwnd());
      return 0;
    case WM_DESTROY:
      ::KillTimer(hwnd(), kPickTimer);
      ::PostQuitMessage(0);
      return 0;
    default:
      if (message == kFindMessage) return OnFindMessage(reinterpret_cast<const FINDREPLACEW*>(lParam));
      return Default(message, wParam, lParam);
  }
}

}  // namespace quilbo
