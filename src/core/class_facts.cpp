/*
 * Gathers the class-level facts of one window for a report: class name, atom, style, extra byte
 * counts, window and class procedures, instance and its module file, icons, cursor, background,
 * menu name and the window's properties. Values the system may refuse for another process's window
 * go through Readable, so a refusal comes back as no fact rather than as 0. Menu names and module
 * paths that live in another process are read by opening that process, and come back empty when it
 * cannot be opened. Properties are gathered through EnumPropsExW up to kMaxWindowProperties, with
 * a flag telling that the list was cut.
 */
#include <windows.h>
// After windows.h, which it needs.
#include <psapi.h>

#include <algorithm>
#include <cwchar>
#include <iterator>

#include "core/window_facts.h"
#include "win/handles.h"
#include "win/unicode.h"

namespace quilbo {

namespace {

// Limit, in characters, on the class, menu and property names read here.
constexpr size_t kMaxNameLength = 256;

// A class or window value the system may refuse: 0 together with an error
// means it is not given (another process's window under some systems).
template <typename Read>
Fact<uint64_t> Readable(Read read) {
  ::SetLastError(ERROR_SUCCESS);
  const auto value = static_cast<uint64_t>(read());
  // The error is cleared before the read because a stored 0 leaves it untouched, so only a 0 that
  // comes with a fresh error counts as refused.
  if (value == 0 && ::GetLastError() != ERROR_SUCCESS) return std::nullopt;
  return value;
}

struct CursorName {
  const wchar_t* id;
  const char* name;
};
const CursorName kSystemCursors[] = {
    {IDC_ARROW, "IDC_ARROW"},
    {IDC_IBEAM, "IDC_IBEAM"},
    {IDC_WAIT, "IDC_WAIT"},
    {IDC_CROSS, "IDC_CROSS"},
    {IDC_UPARROW, "IDC_UPARROW"},
    {IDC_SIZENWSE, "IDC_SIZENWSE"},
    {IDC_SIZENESW, "IDC_SIZENESW"},
    {IDC_SIZEWE, "IDC_SIZEWE"},
    {IDC_SIZENS, "IDC_SIZENS"},
    {IDC_SIZEALL, "IDC_SIZEALL"},
    {IDC_NO, "IDC_NO"},
    {IDC_HAND, "IDC_HAND"},
    {IDC_APPSTARTING, "IDC_APPSTARTING"},
    {IDC_HELP, "IDC_HELP"},
};

std::string SystemCursorName(uint64_t cursor) {
  for (const CursorName& entry : kSystemCursors) {
    // LoadCursorW with no instance gives the shared system cursor, compared by handle value; a
    // cursor matching none of the table gets an empty name.
    HCURSOR system = ::LoadCursorW(nullptr, entry.id);
    if (system && reinterpret_cast<uintptr_t>(system) == cursor) return entry.name;
  }
  return {};
}

bool IsOwnProcess(DWORD processId) { return processId == ::GetCurrentProcessId(); }

// A NUL-ended wide string at an address of another process, at most
// kMaxNameLength characters, read page by page so that the read stops at
// the end of what is mapped.
Fact<std::string> ReadRemoteString(HANDLE process, uint64_t address) {
  std::wstring text;
  constexpr uint64_t kPage = 4096;
  while (text.size() < kMaxNameLength) {
    // Each round reads only up to the end of the current page. Example: address 0x1FFA gives
    // 0x1FFA % 4096 = 4090, toPageEnd = 6, chars = 3; the next round starts at 0x2000 and may read
    // a whole page.
    uint64_t toPageEnd = kPage - address % kPage;
    size_t chars = static_cast<size_t>(
        std::min<uint64_t>(toPageEnd / sizeof(wchar_t), kMaxNameLength - text.size()));
    // An odd address one byte before a page end gives toPageEnd 1 and 0 characters; one character
    // is read across the boundary so the loop still moves on.
    if (chars == 0) chars = 1;
    wchar_t buffer[kMaxNameLength] = {};
    SIZE_T read = 0;
    // A failed or short read ends the string: what was gathered so far is kept, and nothing
    // gathered gives no fact.
    if (!::ReadProcessMemory(process, reinterpret_cast<const void*>(address), buffer,
                             chars * sizeof(wchar_t), &read) ||
        read < chars * sizeof(wchar_t))
      return text.empty() ? Fact<std::string>() : win::Narrow(text);
    size_t length = wcsnlen(buffer, chars);
    text.append(buffer, length);
    // A NUL inside the chunk ends the string; otherwise the next page is read until kMaxNameLength
    // characters.
    if (length < chars) break;
    address += chars * sizeof(wchar_t);
  }
  return win::Narrow(text);
}

Fact<std::string> MenuNameOf(HWND hwnd, DWORD processId) {
  Fact<uint64_t> menuName = Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_MENUNAME); });
  if (!menuName) return std::nullopt;
  if (*menuName == 0) return std::string();
  // A value that IS_INTRESOURCE accepts is a resource number, not an address, and is shown as "#"
  // and the number.
  if (IS_INTRESOURCE(static_cast<uintptr_t>(*menuName))) return "#" + std::to_string(*menuName);
  // The name lives in the memory of the process that registered the class.
  if (IsOwnProcess(processId)) {
    // In this process the address can be read directly.
    const auto* name = reinterpret_cast<const wchar_t*>(static_cast<uintptr_t>(*menuName));
    return win::Narrow(std::wstring_view(name, wcsnlen(name, kMaxNameLength)));
  }
  // Only reading memory is asked for; a process that cannot be opened leaves the menu name
  // unknown.
  win::UniqueHandle process(::OpenProcess(PROCESS_VM_READ, FALSE, processId));
  if (!process) return std::nullopt;
  return ReadRemoteString(process.get(), *menuName);
}

Fact<std::string> ModuleFileOf(DWORD processId, uint64_t instance) {
  // An instance of 0 has no module: an empty path, not an unknown one.
  if (instance == 0) return std::string();
  auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(instance));
  wchar_t path[MAX_PATH * 4] = {};
  DWORD length = 0;
  if (IsOwnProcess(processId)) {
    length = ::GetModuleFileNameW(module, path, static_cast<DWORD>(std::size(path)));
  } else {
    win::UniqueHandle process(
        ::OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId));
    if (process)
      length =
          ::GetModuleFileNameExW(process.get(), module, path, static_cast<DWORD>(std::size(path)));
  }
  // A length filling the whole buffer means the path was cut off, so it counts as unknown like a
  // failed call.
  if (length == 0 || length >= std::size(path)) return std::nullopt;
  return win::Narrow(std::wstring_view(path, length));
}

struct PropertyList {
  std::vector<WindowProperty>* properties;
  bool cut = false;
};

// Called once per property; returning FALSE stops the listing, and `cut` then tells that at least
// one property beyond the limit was left out.
BOOL CALLBACK CollectProperty(HWND, LPWSTR name, HANDLE data, ULONG_PTR context) {
  auto* list = reinterpret_cast<PropertyList*>(context);
  if (list->properties->size() >= kMaxWindowProperties) {
    list->cut = true;
    return FALSE;
  }
  WindowProperty property;
  // A property named by an atom is shown as "#" and the atom's number.
  if (IS_INTRESOURCE(name))
    property.name = "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  else
    property.name = win::Narrow(std::wstring_view(name, wcsnlen(name, kMaxNameLength)));
  property.value = reinterpret_cast<uintptr_t>(data);
  list->properties->push_back(std::move(property));
  return TRUE;
}

}  // namespace

ClassFacts ReadClassFacts(HWND hwnd) {
  ClassFacts facts;
  wchar_t name[kMaxNameLength + 1] = {};
  // The buffer holds kMaxNameLength characters plus the NUL; a failed call returns 0 and gives an
  // empty class name.
  int length = ::GetClassNameW(hwnd, name, static_cast<int>(std::size(name)));
  facts.className = win::Narrow(std::wstring_view(name, length > 0 ? length : 0));
  facts.atom = ::GetClassWord(hwnd, GCW_ATOM);
  facts.style = ::GetClassLongW(hwnd, GCL_STYLE);
  facts.classExtraBytes = static_cast<int32_t>(::GetClassLongW(hwnd, GCL_CBCLSEXTRA));
  facts.windowExtraBytes = static_cast<int32_t>(::GetClassLongW(hwnd, GCL_CBWNDEXTRA));
  // Turns a readable 0 into no fact as well, so both a refusal and a 0 leave the procedure empty.
  auto nonZero = [](Fact<uint64_t> fact) { return fact && *fact == 0 ? Fact<uint64_t>() : fact; };
  // A procedure of 0 is one the system keeps to itself.
  facts.windowProcedure =
      nonZero(Readable([hwnd] { return ::GetWindowLongPtrW(hwnd, GWLP_WNDPROC); }));
  facts.classProcedure =
      nonZero(Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_WNDPROC); }));
  facts.instance = static_cast<uint64_t>(::GetWindowLongPtrW(hwnd, GWLP_HINSTANCE));
  DWORD processId = 0;
  ::GetWindowThreadProcessId(hwnd, &processId);
  facts.instanceModule = ModuleFileOf(processId, facts.instance);
  facts.icon = Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_HICON); });
  facts.smallIcon = Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_HICONSM); });
  facts.cursor = Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_HCURSOR); });
  // Only a non-zero cursor is looked up among the system cursors.
  if (facts.cursor && *facts.cursor) facts.cursorName = SystemCursorName(*facts.cursor);
  facts.background = Readable([hwnd] { return ::GetClassLongPtrW(hwnd, GCLP_HBRBACKGROUND); });
  facts.menuName = MenuNameOf(hwnd, processId);
  // The callback fills facts.properties directly through the pointer in `list`.
  PropertyList list{&facts.properties};
  ::EnumPropsExW(hwnd, &CollectProperty, reinterpret_cast<LPARAM>(&list));
  facts.propertiesCut = list.cut;
  return facts;
}

}  // namespace quilbo
