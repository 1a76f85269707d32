#include "win/button_menu.h"

#include <commctrl.h>

namespace quilbo::win {

int TrackMenuUnderButton(HMENU menu, HWND toolbar, int command, HWND owner, UINT flags) {
  RECT button{};
  ::SendMessageW(toolbar, TB_GETRECT, static_cast<WPARAM>(command),
                 reinterpret_cast<LPARAM>(&button));
  ::MapWindowPoints(toolbar, nullptr, reinterpret_cast<POINT*>(&button), 2);
  // The pointer rests on the button while the menu is open: an active tooltip
  // would come back after its pause.
  const HWND tooltip = reinterpret_cast<HWND>(::SendMessageW(toolbar, TB_GETTOOLTIPS, 0, 0));
  if (tooltip) {
    ::SendMessageW(tooltip, TTM_ACTIVATE, FALSE, 0);
    ::SendMessageW(tooltip, TTM_POP, 0, 0);
  }
  const int chosen = static_cast<int>(::TrackPopupMenu(
      menu, flags | TPM_LEFTALIGN | TPM_TOPALIGN, button.left, button.bottom, 0, owner, nullptr));
  if (tooltip && ::IsWindow(tooltip)) ::SendMessageW(tooltip, TTM_ACTIVATE, TRUE, 0);
  return chosen;
}

}  // namespace quilbo::win
