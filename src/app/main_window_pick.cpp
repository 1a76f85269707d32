// The four ways of choosing a window: dragging the finder, following the
// foreground window, the keyboard focus, or the window under the mouse.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "app/window_views.h"
#include "core/window_data.h"
#include "core/window_picking.h"
#include "inspector/object_inspector.h"
#include "script/code_generator.h"
#include "win/glyph_bitmaps.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

using namespace ids;

constexpr int kDragHeight = 264;

// The window that carries the inverted frame; at most one at any time.
HWND g_framedWindow = nullptr;

constexpr unsigned kModeButtons[] = {btnPickWin, btnVordergrund, btnFollowFocus, btnUnterMaus};

}  // namespace

bool TfrmQuilbo::IsOwnWindow(HWND window) const {
  DWORD processId = 0;
  ::GetWindowThreadProcessId(window, &processId);
  // Process IDs, not executable paths: one comparison, no process opened.
  return processId == ::GetCurrentProcessId();
}

unsigned TfrmQuilbo::PressedModeButton() const {
  for (unsigned id : kModeButtons)
    if (::SendMessageW(toolbarPick_, TB_ISBUTTONCHECKED, id, 0)) return id;
  return 0;
}

void TfrmQuilbo::PressModeButton(unsigned button) {
  for (unsigned id : kModeButtons) ::SendMessageW(toolbarPick_, TB_CHECKBUTTON, id, id == button);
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

// The code generator's button and menu entry follow the chosen window.
void TfrmQuilbo::UpdateCodeGeneratorState() {
  bool enabled = FCurrentHandle != nullptr;
  ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbGenCode, enabled);
  ::EnableMenuItem(menu_, tlbGenCode, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

void TfrmQuilbo::acCodeGeneratorExecute() {
  script::CodeGeneratorRequest request;
  request.mainWindow = hwnd();
  request.currentHandle = FCurrentHandle;
  request.treeNodeCount = views_ ? views_->Tree().Count() : 0;
  request.regenerate = [this] { acCodeGeneratorExecute(); };
  script::acCodeGeneratorExecute(request);
}

void TfrmQuilbo::SetRedraw(bool redraw) {
  if (!hwnd()) return;
  ::SendMessageW(hwnd(), WM_SETREDRAW, redraw, 0);
  if (redraw)
    ::RedrawWindow(hwnd(), nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
}

void TfrmQuilbo::SelectWindow(HWND handle) {
  if (!handle) {
    if (views_) views_->Tree().Clear();
    return;
  }
  // The path in the tree (bold node, expand state), then the inspector; the
  // icon bar follows here once it exists.
  if (views_) views_->ShowPath(handle);
  if (inspector_) inspector_->InspectWindow(handle);
  FCurrentHandle = handle;
}

void TfrmQuilbo::EnterPickMode(unsigned button, bool mouseDown) {
  switch (button) {
    case btnPickWin:
      treeHasMenu_ = true;
      SetRedraw(false);
      FViewMode = TViewMode::vmPickWindow;
      ResetViewState();
      ::KillTimer(hwnd(), kPickTimer);
      timerRunning_ = false;
      ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbScreenShot, FALSE);
      PressModeButton(btnPickWin);
      ShowToolbar(toolbarLists_, false);
      ::ShowWindow(chkInvisible_, SW_HIDE);
      ShowPage(0);
      if (mouseDown) {
        FDragging = true;
        ::PostMessageW(hwnd(), WM_STARTPICK, 0, 0);
      }
      SetRedraw(true);
      break;
    case btnVordergrund:
    case btnFollowFocus:
    case btnUnterMaus:
      if (button != btnUnterMaus) treeHasMenu_ = true;
      FViewMode = button == btnVordergrund   ? TViewMode::vmForeground
                  : button == btnFollowFocus ? TViewMode::vmFollowFocus
                                             : TViewMode::vmUnderMouse;
      ShowPage(0);
      ResetViewState();
      ::SetTimer(hwnd(), kPickTimer, kPickTimerMs, nullptr);
      timerRunning_ = true;
      ::ShowWindow(chkInvisible_, SW_HIDE);
      PressModeButton(button);
      if (button != btnUnterMaus)
        ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      break;
    default:
      break;
  }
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
  if (MenuChecked(mnuMiniInfo)) {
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
  ShowMousePosition();
  // A move that arrives while this one is still at work is dropped.
  if (inDragMove_) return;
  inDragMove_ = true;
  POINT cursor{};
  ::GetCursorPos(&cursor);
  HWND candidate = IsCtrlKeyDown() ? ChildWindowAt(cursor) : ::WindowFromPoint(cursor);
  if (candidate && !IsOwnWindow(candidate) && candidate != FLastHandle) {
    if (candidate != g_framedWindow) {
      if (g_framedWindow) DrawWindowFrame(g_framedWindow);
      DrawWindowFrame(candidate);
      g_framedWindow = candidate;
    }
    if (MenuChecked(mnuMiniInfo)) {
      wchar_t text[64];
      swprintf(text, 64, L" | %u", static_cast<unsigned>(reinterpret_cast<uintptr_t>(candidate)));
      std::wstring caption = L"\"" + GetClassNameWide(candidate) + L"\" | \"" +
                             ReadWindowText(candidate) + L"\"" + text;
      ::SetWindowTextW(hwnd(), caption.c_str());
    }
    FLastHandle = candidate;
    FCurrentHandle = candidate;
    SelectWindow(candidate);
  }
  inDragMove_ = false;
}

void TfrmQuilbo::OnEndPick() {
  if (!FDragging) return;
  SetRedraw(false);
  FDragging = false;  // first: releasing the capture below reports a capture change
  ::ReleaseCapture();
  FLastHandle = nullptr;
  ::SetTimer(hwnd(), kPickTimer, kPickTimerMs, nullptr);
  timerRunning_ = true;
  if (g_framedWindow) DrawWindowFrame(g_framedWindow);
  g_framedWindow = nullptr;

  RECT r{};
  ::GetWindowRect(hwnd(), &r);
  ::SetWindowPos(hwnd(), nullptr, 0, 0, r.right - r.left, FSavedHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbScreenShot, TRUE);
  // The bars come back in their order: menu, standard, list, mode bar.
  ::SetMenu(hwnd(), menu_);
  ShowToolbar(toolbarStandard_, MenuChecked(mnuToolbarStandard));
  ShowToolbar(toolbarLists_, MenuChecked(ListenToolbar1));
  ShowToolbar(toolbarPick_, true);
  PressModeButton(btnPickWin);
  UpdateCodeGeneratorState();
  if (MenuChecked(mnuMiniInfo) && savedStyle_) {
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
  if (FDragging) ::PostMessageW(hwnd(), WM_ENDPICK, 0, 0);
}

void TfrmQuilbo::OnTimer() {
  if (FTimerBusy) return;
  FTimerBusy = true;
  unsigned mode = PressedModeButton();
  if (mode != btnPickWin && MenuChecked(Mauspostionanzeigen1)) ShowMousePosition();
  if (mode == btnVordergrund) {
    HWND w = ::GetForegroundWindow();
    if (w != FLastHandle) {
      FLastHandle = w;
      if (w && GetWindowProcessID(w) != FOwnProcessID) {
        ::SendMessageW(toolbarStandard_, TB_ENABLEBUTTON, tbTopMost, TRUE);
        SelectWindow(w);
      }
    }
  } else if (mode == btnFollowFocus) {
    HWND w = GetSystemFocus();
    if (w != FLastHandle) {
      FLastHandle = w;
      if (w && !IsOwnWindow(w)) SelectWindow(w);
    }
  } else if (mode == btnUnterMaus) {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (cursor.x != FLastMousePos.x || cursor.y != FLastMousePos.y) {
      HWND w = IsCtrlKeyDown() ? ChildWindowAt(cursor) : ::WindowFromPoint(cursor);
      FLastMousePos = cursor;
      if (w && ::CompareStringOrdinal(GetClassNameWide(w).c_str(), -1, L"Internet Explorer_Server",
                                      -1, TRUE) == CSTR_EQUAL) {
        // Browser documents under the mouse are shown by the browser inspection.
        ShowElementUnderMouse(w);
      } else {
        ShowPage(0);
        if (w != FLastHandle) {
          FLastHandle = w;
          if (w && !IsOwnWindow(w)) SelectWindow(w);
        }
      }
    }
  }
  FTimerBusy = false;
}

}  // namespace quilbo
