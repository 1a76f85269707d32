// The icon bar at the right of the main window's pages: the pictures of the
// current window in two slots, with a splitter to widen or narrow it.
#include <windows.h>

#include <algorithm>

#include "app/main_window.h"
#include "app/main_window_ids.h"
#include "tools/icon_bar.h"
#include "win/splitter.h"

namespace quilbo {

namespace {

constexpr int kSplitterWidth = 4;

}  // namespace

HWND TfrmQuilbo::IconBarSplitter() const { return iconSplitter_ ? iconSplitter_->hwnd() : nullptr; }

void TfrmQuilbo::ShowIconBar(bool shown) {
  if (shown && !iconBar_) {
    auto bar = std::make_unique<tools::IconBar>();
    auto splitter = std::make_unique<win::Splitter>();
    if (!bar->Create(hwnd()) || !splitter->Create(hwnd())) return;
    // The "x" button is the menu entry's click: it clears the check mark too.
    bar->SetCloseHandler([this] { RunCommand(ids::IconBarCommand); });
    splitter->SetMoveHandler([this](int left) { OnIconSplitterMove(left); });
    iconBar_ = std::move(bar);
    iconSplitter_ = std::move(splitter);
    iconBarWidth_ = tools::IconBar::kDesignWidth;
  }
  if (!iconBar_) return;
  if (shown) iconBar_->ShowWindowIcons(state_.CurrentHandle());
  if (shown == iconBarShown_) return;
  iconBarShown_ = shown;
  OnSize();
  ::ShowWindow(iconBar_->hwnd(), shown ? SW_SHOWNA : SW_HIDE);
  ::ShowWindow(iconSplitter_->hwnd(), shown ? SW_SHOWNA : SW_HIDE);
}

void TfrmQuilbo::UpdateIconBar() {
  if (state_.Option(ViewOption::IconBar)) ShowIconBar(true);
}

void TfrmQuilbo::RevealIconBar() {
  if (state_.Option(ViewOption::IconBar) && !iconBarShown_) ShowIconBar(true);
}

int TfrmQuilbo::PlaceIconBar(int right, int top, int bottom) {
  if (!iconBar_ || !iconBarShown_) return right;
  const int splitter = Scale(kSplitterWidth);
  // A window too narrow for the bar gives the bar what there is.
  const int width = std::clamp(Scale(iconBarWidth_), 0, std::max(0, right - splitter));
  const int height = std::max(0, bottom - top);
  ::MoveWindow(iconBar_->hwnd(), right - width, top, width, height, TRUE);
  ::MoveWindow(iconSplitter_->hwnd(), right - width - splitter, top, splitter, height, TRUE);
  return right - width - splitter;
}

void TfrmQuilbo::OnIconSplitterMove(int left) {
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const int pixels = client.right - left - Scale(kSplitterWidth);
  const int width = ::MulDiv(pixels, 96, static_cast<int>(dpi_));
  iconBarWidth_ = std::clamp(width, tools::IconBar::kMinimumWidth, tools::IconBar::kMaximumWidth);
  OnSize();
}

}  // namespace quilbo
