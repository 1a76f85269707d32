/*
 * Builds one window's InspectorValues: most fields are copied from a single GetWindowData
 * snapshot, while the caption text, control ID and process path come from their own calls and the
 * rectangles are formatted into text here.
 */
#include "inspector/inspector_values.h"

#include "core/process_identification.h"
#include "core/window_data.h"
#include "core/window_system.h"

namespace quilbo {

InspectorValues ReadInspectorValues(HWND hwnd) {
  TWindowData data = GetWindowData(hwnd);
  InspectorValues v;
  v.CaptionText = ReadWindowText(hwnd);
  v.ClassName = data.ClassName;
  v.Handle = data.Handle;
  v.ParentHandle = data.ParentHandle;
  v.ControlID = static_cast<int32_t>(::GetWindowLongW(hwnd, GWL_ID));
  v.Coordinates = FormatRect(data.ScreenRect);
  v.Client = FormatPosition(data.ParentRect);
  v.Size = FormatSize(data.ScreenRect);
  v.Visible = data.Visible;
  v.Enabled = data.Enabled;
  v.Unicode = data.Unicode;
  v.ProcessPath = GetWindowProcessPath(hwnd);
  v.ProcessID = data.ProcessID;
  v.ThreadID = data.ThreadID;
  return v;
}

}  // namespace quilbo
