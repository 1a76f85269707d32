/*
 * Reads the pictures and icons a window offers. Every query to one window goes through a shared
 * Asker, so after one time-out the remaining sends to that window are skipped. ReadWindowPictures
 * tries the button and static image messages in order; the first answer fills only the first slot.
 * Otherwise it falls back to the icons, putting the first one found in the first slot and the last
 * one in the second slot when there are several. For example, with only "big" and "class" found,
 * big goes first and class second. The two slots may hold the same handle, since nothing removes
 * duplicates.
 */
#include "tools/window_icons.h"

#include "core/window_system.h"

namespace quilbo::tools {

namespace {

// Bounded sends; after one time-out the window is taken as hung and left alone.
class Asker {
 public:
  explicit Asker(HWND window) : window_(window) {}
  // Once a send has timed out, each later call returns null without sending.
  HANDLE Ask(UINT message, WPARAM wParam) {
    if (hung_) return nullptr;
    DWORD_PTR result = 0;
    if (SendWithTimeout(window_, message, wParam, 0, kQueryTimeoutMs, &result) ==
        SendOutcome::TimedOut)
      hung_ = true;
    return reinterpret_cast<HANDLE>(result);
  }

 private:
  HWND window_;
  bool hung_ = false;
};

std::vector<WindowIcon> ReadIcons(HWND window, Asker& asker) {
  std::vector<WindowIcon> icons;
  auto add = [&](const char* source, HANDLE icon) {
    if (icon) icons.push_back({source, static_cast<HICON>(icon)});
  };
  add("big", asker.Ask(WM_GETICON, ICON_BIG));
  add("small", asker.Ask(WM_GETICON, ICON_SMALL));
  // Class icons are read with GetClassLongPtrW rather than sent, so they are still found after a
  // time-out.
  add("class", reinterpret_cast<HANDLE>(::GetClassLongPtrW(window, GCLP_HICON)));
  add("class-small", reinterpret_cast<HANDLE>(::GetClassLongPtrW(window, GCLP_HICONSM)));
  return icons;
}

}  // namespace

std::vector<WindowIcon> ReadWindowIcons(HWND window) {
  if (!::IsWindow(window)) return {};
  Asker asker(window);
  return ReadIcons(window, asker);
}

WindowPictures ReadWindowPictures(HWND window) {
  WindowPictures pictures;
  if (!::IsWindow(window)) return pictures;
  Asker asker(window);
  struct ImageQuery {
    UINT message;
    WPARAM type;
    PictureKind kind;
  };
  // The order decides which image wins; the loop returns at the first non-null answer.
  static constexpr ImageQuery kImageQueries[] = {
      {BM_GETIMAGE, IMAGE_BITMAP, PictureKind::Bitmap},
      {STM_GETIMAGE, IMAGE_BITMAP, PictureKind::Bitmap},
      {STM_GETIMAGE, IMAGE_CURSOR, PictureKind::Icon},
  };
  for (const ImageQuery& query : kImageQueries) {
    if (HANDLE image = asker.Ask(query.message, query.type)) {
      pictures.first = {query.kind, image};
      return pictures;
    }
  }
  const std::vector<WindowIcon> icons = ReadIcons(window, asker);
  if (!icons.empty()) pictures.first = {PictureKind::Icon, icons.front().icon};
  if (icons.size() > 1) pictures.second = {PictureKind::Icon, icons.back().icon};
  return pictures;
}

}  // namespace quilbo::tools
