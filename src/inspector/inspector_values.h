#pragma once
// The values the object inspector shows for one window, as data. The inspector
// window and quilbo-cli both show these.
#include <windows.h>

#include <cstdint>
#include <string>

namespace quilbo {

struct InspectorValues {
  std::wstring CaptionText;  // ReadWindowText: what the window itself answers
  std::wstring ClassName;
  uint32_t Handle = 0;
  uint32_t ParentHandle = 0;
  int32_t ControlID = 0;     // GWL_ID, signed
  std::string Coordinates;   // "(l, t, r, b)" of the screen rectangle
  std::string Client;        // "(x, y)" in the parent's client coordinates
  std::string Size;          // "w x h"
  bool Visible = false;
  bool Enabled = false;
  bool Unicode = false;
  std::wstring ProcessPath;
  uint32_t ProcessID = 0;
  uint32_t ThreadID = 0;
};

InspectorValues ReadInspectorValues(HWND hwnd);

}  // namespace quilbo
