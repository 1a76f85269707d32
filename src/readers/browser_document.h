#pragma once
// The document an embedded web browser shows, asked of the browser itself:
// windows of the class "Internet Explorer_Server" answer the registered
// message "WM_HTML_GETOBJECT" with their HTML document. The objects are used
// through their automation interface (property reads by name), which every
// browser document object offers.
#include <windows.h>

#include <oaidl.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "win/com.h"

namespace quilbo::readers {

// 0 when the window's document answered and the browser showing it was
// found; otherwise a non-zero status and no browser.
HRESULT GetBrowserFromWindow(HWND window, win::ComPtr<IDispatch>& browser);

// The document's HTML source as the document saves itself, with the line
// feeds made CR LF (a line feed before a tab first becomes CR LF itself);
// empty when the document cannot be saved.
std::wstring ReadDocumentSource(IDispatch* browser);

// The source of the window's document; none when no browser answers.
std::optional<std::wstring> ShowDocumentSource(HWND window);

// The rows shown for the HTML element at a point of the window's client area:
// caption and value, in their fixed order. None without a browser or without
// an element there. A failing property read throws.
using ElementPropertyRows = std::vector<std::pair<std::wstring, std::wstring>>;
std::optional<ElementPropertyRows> ReadElementAt(HWND window, POINT client);

}  // namespace quilbo::readers
