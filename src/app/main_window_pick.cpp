// The four ways of choosing a window: dragging the finder, following the
// foreground window, the keyboard focus, or the window under the mouse.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_data.h"
#include "core/window_picking.h"
#include "inspector/object_inspector.h"
#include "portable/texts/texts.h"
#include "script/code_generator.h"
#include "tools/icon_bar.h"
#include "win/glyph_bitmaps.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

constexpr int kDragHeight = 264;

std::wstring PickCaption(const Command& command) {
  return win::Widen(texts::kMainWindow.Text(command.button.captionKey));
}

// The window that carries the inverted frame; at most one at any time.
HWND g_framedWindow = nullptr;

}  // namespace

bool TfrmQuilbo::IsOwnWindow(HWND window) const {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  // Process IDs, not executable paths: one comparison, no process opened.
  return processId == ::GetCurrentProcessId();
}

// Frames the window under the finder; null takes the frame away.
void TfrmQuilbo::ShowPickFrame(HWND window) {
  if (window == g_framedWindow) return;
  if (g_framedWindow) DrawWindowFrame(g_framedWindow);
  if (window) DrawWindowFrame(window);
  g_framedWindow = window;
}

void TfrmQuilbo::ShowFinderGlyph(bool shown) {
  // The glyph's place in the bar's image list: buttons with images count in bar order.
  int image = 0;
  for (const Command* command : BarCommands(BarId::Pick)) {
    if (command->id == PickWindowCommand) break;
    if (command->button.hasImage) ++image;
  }
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE;
  info.iImage = shown ? image : I_IMAGENONE;
  ::SendMessageW(toolbarPick_, TB_SETBUTTONINFOW, PickWindowCommand,
                 reinterpret_cast<LPARAM>(&info));
}

void TfrmQuilbo::HideTreeHeader() {
  if (views_) views_->TreeControl().ShowHeader(false);
}

void TfrmQuilbo::ShowTreeHeaderAgain() {
  if (views_) views_->TreeControl().ShowHeader(true);
}

HFONT TfrmQuilbo::BoldCaptionFont() {
  if (boldFont_ && boldFontBase_ == font_.get()) return boldFont_.get();
  LOGFONTW bold{};
  ::GetObjectW(font_.get(), sizeof bold, &bold);
  bold.lfWeight = FW_BOLD;
  boldFont_.reset(::CreateFontIndirectW(&bold));
  boldFontBase_ = font_.get();
  // Narrowed to the normal face's width: the buttons are sized for normal captions.
  static constexpr wchar_t kSample[] = L"Vordergrund Fenster Fokus folgen Unter der Maus";
  const win::WindowDc screen(nullptr);
  auto widthIn = [&screen](HFONT font, TEXTMETRICW* metrics) {
    const win::SelectGuard select(screen.get(), font);
    SIZE size{};
    ::GetTextExtentPoint32W(screen.get(), kSample, static_cast<int>(std::size(kSample)) - 1, &size);
    if (metrics) ::GetTextMetricsW(screen.get(), metrics);
    return size.cx;
  };
  TEXTMETRICW metrics{};
  const LONG normal = widthIn(font_.get(), nullptr);
  const LONG wide = widthIn(boldFont_.get(), &metrics);
  if (normal > 0 && wide > normal) {
    bold.lfWidth = std::max<LONG>(1, ::MulDiv(metrics.tmAveCharWidth, normal, wide));
    boldFont_.reset(::CreateFontIndirectW(&bold));
  }
  return boldFont_.get();
}

// The mode buttons are painted here: the bar cannot give one caption a font of its own.
LRESULT TfrmQuilbo::OnPickBarCustomDraw(NMTBCUSTOMDRAW* draw) {
  NMCUSTOMDRAW& item = draw->nmcd;
  if (item.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (item.dwDrawStage != CDDS_ITEMPREPAINT) return CDRF_DODEFAULT;
  const Command* command = CommandRow(static_cast<unsigned>(item.dwItemSpec));
  if (!command) return CDRF_DODEFAULT;
  const bool checked = (item.uItemState & CDIS_CHECKED) != 0;
  const bool pushed = checked || (item.uItemState & CDIS_SELECTED);
  const bool disabled = (item.uItemState & CDIS_DISABLED) != 0;
  RECT area = item.rc;
  if (pushed)
    ::DrawEdge(item.hdc, &area, BDR_SUNKENOUTER, BF_RECT);
  else if (item.uItemState & CDIS_HOT)
    ::DrawEdge(item.hdc, &area, BDR_RAISEDINNER, BF_RECT);
  const int shift = pushed ? 1 : 0;
  int glyph = 0, glyphHeight = 0;
  ::ImageList_GetIconSize(imagesPick_.normal.get(), &glyph, &glyphHeight);
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_IMAGE;
  ::SendMessageW(toolbarPick_, TB_GETBUTTONINFOW, command->id, reinterpret_cast<LPARAM>(&info));
  // Small icons stand alone in the middle of their button; large ones above the caption.
  const bool captionShown = !state_.Option(ViewOption::SmallToolbarIcons);
  const int top = (captionShown ? area.top + Scale(3)
                                : (area.top + area.bottom - glyphHeight) / 2) + shift;
  if (info.iImage >= 0 && info.iImage < ::ImageList_GetImageCount(imagesPick_.normal.get()))
    ::ImageList_Draw(disabled ? imagesPick_.disabled.get() : imagesPick_.normal.get(), info.iImage,
                     item.hdc, (area.left + area.right - glyph) / 2 + shift, top, ILD_TRANSPARENT);
  if (command->button.captionKey && captionShown) {
    const std::wstring caption = PickCaption(*command);
    RECT text{area.left + shift, top + glyphHeight + Scale(1), area.right + shift, area.bottom};
    const win::SelectGuard select(item.hdc, checked ? BoldCaptionFont() : font_.get());
    ::SetBkMode(item.hdc, TRANSPARENT);
    ::SetTextColor(item.hdc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    ::DrawTextW(item.hdc, caption.c_str(), static_cast<int>(caption.size()), &text,
                DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
  }
  return CDRF_SKIPDEFAULT;
}

void TfrmQuilbo::ShowPage(int index) {
  if (views_) views_->ShowListPage(index);
}

void TfrmQuilbo::ShowMousePosition() {
  POINT p{};
  if (!::GetCursorPos(&p)) return;
  wchar_t text[48];
  swprintf(text, 48, L"(%ld,%ld)", p.x, p.y);
  ::SendMessageW(statusBar_, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(text));
}

void TfrmQuilbo::SetRedraw(bool redraw) {
  if (!hwnd()) return;
  ::SendMessageW(hwnd(), WM_SETREDRAW, redraw, 0);
  if (redraw)
    ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

void TfrmQuilbo::SelectWindow(HWND handle) {
  if (!handle) {
    // The control forgets its nodes with the store, so nothing points past it.
    if (views_) views_->ClearTree();
    state_.SetCurrentHandle(nullptr);
    // Nor may the icon bar keep pictures (and a handle to copy or save from)
    // of a window no longer chosen.
    if (iconBar_) iconBar_->ShowWindowIcons(nullptr);
    return;
  }
  // The path in the tree (bold node, expand state), then the state, which
  // tells the inspector and the commands.
  if (views_) views_->ShowPath(handle);
  state_.SetCurrentHandle(handle);
  UpdateIconBar();
}

void TfrmQuilbo::EnterPickMode(unsigned button, bool mouseDown) {
  TViewMode mode = TViewMode::vmPickWindow;
  switch (button) {
    case PickWindowCommand: mode = TViewMode::vmPickWindow; break;
    case ForegroundModeCommand: mode = TViewMode::vmForeground; break;
    case FollowFocusCommand: mode = TViewMode::vmFollowFocus; break;
    case UnderMouseCommand: mode = TViewMode::vmUnderMouse; break;
    default: return;
  }
  SetRedraw(false);
  state_.SetViewMode(mode);
  ResetViewState();
  // A pick mode starts on an empty tree: what it chooses fills it.
  SelectWindow(nullptr);
  ShowPage(0);
  if (button == PickWindowCommand) {
    ShowToolbar(toolbarLists_, false);
    HideTreeHeader();
    if (mouseDown) {
      ShowFinderGlyph(false);
      state_.SetDragging(true);
      ::PostMessageW(hwnd(), WM_STARTPICK, 0, 0);
    }
  } else {
    if (button != UnderMouseCommand) {
      RevealIconBar();
      ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  SetRedraw(true);
  OnSize();
}

void TfrmQuilbo::OnStartPick() {
  ::ReleaseCapture();
  if (!finderCursor_) finderCursor_ = win::MakeFinderCursor(::GetSystemMetrics(SM_CXCURSOR));
  ::SetCursor(finderCursor_.get());
  ShowToolbar(toolbarPick_, false);
  ShowToolbar(toolbarStandard_, false);
  ::SetMenu(hwnd(), nullptr);
  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  FSavedHeight = r.bottom - r.top;
  if (state_.Option(ViewOption::InfoInCaption)) {
    // Only the caption bar stays; it shows what is under the cursor.
    wchar_t caption[256] = {};
    ::GetWindowTextW(hwnd(), caption, 256);
    FSavedCaption = caption;
    savedStyle_ = ::GetWindowLongW(hwnd(), GWL_STYLE);
    ::SetWindowLongW(hwnd(), GWL_STYLE, savedStyle_ & ~(WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    ::SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, 0,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  } else {
    ::SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, Scale(kDragHeight),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Last: changing the menu and the size may end a capture taken before (Wine does).
  ::SetCapture(hwnd());
}

void TfrmQuilbo::OnDragMove() {
  if (state_.Option(ViewOption::MouseCoordinates)) ShowMousePosition();
  RevealIconBar();
  // A move that arrives while this one is still at work is dropped.
  if (inDragMove_) return;
  inDragMove_ = true;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND candidate = IsCtrlKeyDown() ? ChildWindowAt(cursor) : ::WindowFromPoint(cursor);
  // The accessible object under the finder (a list item, a tree item) follows every move.
  if (inspector_ && candidate && !IsOwnWindow(candidate))
    inspector_->InspectAccessibleAt(candidate, cursor);
  if (candidate && !IsOwnWindow(candidate) && candidate != state_.LastHandle()) {
    ShowPickFrame(candidate);
    if (state_.Option(ViewOption::InfoInCaption)) {
      wchar_t text[64];
      swprintf(text, 64, L" | %u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(candidate)));
      std::wstring caption = L"\"" + GetClassNameWide(candidate) + L"\" | \"" +
                             ReadWindowText(candidate) + L"\"" + text;
      ::SetWindowTextW(hwnd(), caption.c_str());
    }
    state_.SetLastHandle(candidate);
    SelectWindow(candidate);
  }
  inDragMove_ = false;
}

void TfrmQuilbo::OnEndPick() {
  if (!state_.Dragging()) return;
  SetRedraw(false);
  state_.SetDragging(false);  // first: releasing the capture below reports a capture change
  ::ReleaseCapture();
  state_.SetLastHandle(nullptr);
  ShowPickFrame(nullptr);
  ShowFinderGlyph(true);
  ShowTreeHeaderAgain();

  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, FSavedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The bars come back in their order: menu, standard, list, mode bar.
  ::SetMenu(hwnd(), menu_);
  ShowToolbar(toolbarStandard_, state_.Option(ViewOption::StandardToolbar));
  ShowToolbar(toolbarLists_, state_.Option(ViewOption::ListToolbar));
  ShowToolbar(toolbarPick_, true);
  UpdateCommandStates();
  if (state_.Option(ViewOption::InfoInCaption) && savedStyle_) {
    ::SetWindowLongW(hwnd(), GWL_STYLE, savedStyle_);
    ::SetWindowPos(hwnd(), nullptr, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ::SetWindowTextW(hwnd(), FSavedCaption.c_str());
  }
  savedStyle_ = 0;
  SetRedraw(true);
  OnSize();
}

void TfrmQuilbo::OnCaptureChanged() {
  if (state_.Dragging())
    ::PostMessageW(hwnd(), WM_ENDPICK, 0, 0);
  else
    ShowTreeHeaderAgain();
}

void TfrmQuilbo::UpdatePickTimer() {
  if (!hwnd()) return;
  const TViewMode mode = state_.ViewMode();
  const bool follows = mode == TViewMode::vmForeground || mode == TViewMode::vmFollowFocus ||
                       mode == TViewMode::vmUnderMouse;
  const bool showsPosition =
      state_.Option(ViewOption::MouseCoordinates) && state_.Option(ViewOption::StatusBar);
  const bool on = !pickTimerPaused_ && !state_.Dragging() && (follows || showsPosition);
  if (on == pickTimerOn_) return;
  pickTimerOn_ = on;
  if (on)
    ::SetTimer(hwnd(), kPickTimer, kPickTimerMs, nullptr);
  else
    ::KillTimer(hwnd(), kPickTimer);
}

void TfrmQuilbo::PausePickTimer(bool paused) {
  pickTimerPaused_ = paused;
  UpdatePickTimer();
}

void TfrmQuilbo::OnTimer() {
  if (timerBusy_) return;
  timerBusy_ = true;
  const TViewMode mode = state_.ViewMode();
  // In every view: the lists and a finished drag only stop what the modes follow.
  if (state_.Option(ViewOption::MouseCoordinates)) ShowMousePosition();
  // A mode shows a window only when it differs from the last one shown.
  auto follow = [this](HWND window, bool choose) {
    if (window == state_.LastHandle()) return;
    state_.SetLastHandle(window);
    if (choose) SelectWindow(window);
  };
  if (mode == TViewMode::vmForeground) {
    HWND w = ::GetForegroundWindow();
    follow(w, w && GetWindowProcessID(w) != state_.OwnProcessId());
  } else if (mode == TViewMode::vmFollowFocus) {
    HWND w = GetSystemFocus();
    follow(w, w && !IsOwnWindow(w));
  } else if (mode == TViewMode::vmUnderMouse) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    const POINT last = state_.LastMousePos();
    if (cursor.x != last.x || cursor.y != last.y) {
      HWND w = IsCtrlKeyDown() ? ChildWindowAt(cursor) : ::WindowFromPoint(cursor);
      state_.SetLastMousePos(cursor);
      if (w && ::CompareStringOrdinal(GetClassNameWide(w).c_str(), -1, L"Internet Explorer_Server",
                                      -1, TRUE) == CSTR_EQUAL) {
        // Browser documents under the mouse are shown by the browser inspection.
        ShowElementUnderMouse(w);
      } else {
        ShowPage(0);
        if (inspector_ && w && !IsOwnWindow(w)) inspector_->InspectAccessibleAt(w, cursor);
        follow(w, w && !IsOwnWindow(w));
      }
    }
  }
  timerBusy_ = false;
}

}  // namespace quilbo
