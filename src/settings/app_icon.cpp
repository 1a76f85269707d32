#include "settings/app_icon.h"

namespace quilbo::settings {

namespace {
// A file with every size up to 256 pixels in 32 bits stays well below this.
constexpr ULONGLONG kMaxIconFileBytes = 4 * 1024 * 1024;
}  // namespace

AppIcons LoadCustomAppIcon(const std::wstring& exePath) {
  AppIcons icons;
  const size_t dot = exePath.find_last_of(L'.');
  const size_t slash = exePath.find_last_of(L'\\');
  const std::wstring base =
      dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash)
          ? exePath.substr(0, dot)
          : exePath;
  const std::wstring path = base + L".ICO";
  WIN32_FILE_ATTRIBUTE_DATA info{};
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return icons;
  const ULONGLONG size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  if (size == 0 || size > kMaxIconFileBytes) return icons;
  auto load = [&path](int metricX, int metricY) {
    return static_cast<HICON>(::LoadImageW(nullptr, path.c_str(), IMAGE_ICON,
                                           ::GetSystemMetrics(metricX), ::GetSystemMetrics(metricY),
                                           LR_LOADFROMFILE));
  };
  icons.large.reset(load(SM_CXICON, SM_CYICON));
  icons.small.reset(load(SM_CXSMICON, SM_CYSMICON));
  if (!icons.large || !icons.small) return {};
  return icons;
}

}  // namespace quilbo::settings
