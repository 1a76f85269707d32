#include "script/find_window_code.h"

#include <vector>

#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/find_window_code.h"
#include "win/unicode.h"

namespace quilbo::script {

namespace {

// The parent a lookup can search in. A hidden TApplication window owns the
// forms of some programs; those forms, like every owned top-level window, are
// found from the desktop, not from their owner.
HWND LookupParent(HWND window) {
  HWND parent = ::GetParent(window);
  if (!parent) return nullptr;
  if (GetClassNameWide(parent) == L"TApplication") return nullptr;
  if (parent != ::GetAncestor(window, GA_PARENT)) return nullptr;
  return parent;
}

}  // namespace

int SameClassIndex(HWND parent, HWND window, const std::wstring& className) {
  if (!::IsWindow(parent)) return 0;
  int count = 0;
  for (HWND child = ::FindWindowExW(parent, nullptr, className.c_str(), nullptr);
       child && child != window; child = ::FindWindowExW(parent, child, className.c_str(), nullptr))
    ++count;
  return count;
}

std::optional<std::wstring> GenerateFindWindowCode(HWND target, bool useGetDlgItem) {
  if (!::IsWindow(target)) return std::nullopt;
  std::vector<LookupLevel> levels;
  HWND current = target;
  for (HWND parent = LookupParent(current); parent; parent = LookupParent(current)) {
    const std::wstring className = GetClassNameWide(current);
    const int index = SameClassIndex(parent, current, className);
    const auto id = static_cast<uint32_t>(::GetWindowLongW(current, GWL_ID));
    levels.push_back(
        ChooseLookup(win::Narrow(className), index, id, HandleValue(current), useGetDlgItem));
    current = parent;
  }
  return win::Widen(FindWindowScript(win::Narrow(GetClassNameWide(current)),
                                     win::Narrow(ReadWindowText(current)), levels));
}

}  // namespace quilbo::script
