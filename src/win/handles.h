/*
 * Unique<Traits> holds one handle and is move-only. It closes the handle with Traits::Close unless
 * the handle equals Traits::Invalid(). Each traits struct pairs a handle type with its "none"
 * value and its closing call. WindowDc, SelectGuard and PaintGuard are scope guards that undo
 * GetDC, SelectObject and BeginPaint.
 */
#pragma once
// One owning type for every kind of handle: the traits say what "none" is and
// how to close it. Nothing in window code calls CloseHandle or DeleteObject by hand.
#include <windows.h>
#include <commctrl.h>

#include <utility>

namespace quilbo::win {

template <typename Traits>
class Unique {
 public:
  using Type = typename Traits::Type;

  Unique() = default;
  // Takes ownership; passing Invalid() gives an empty holder.
  explicit Unique(Type value) : value_(value) {}
  Unique(const Unique&) = delete;
  Unique& operator=(const Unique&) = delete;
  // The source is left empty, so only one holder ever closes the handle.
  Unique(Unique&& other) noexcept : value_(other.release()) {}
  Unique& operator=(Unique&& other) noexcept {
    // A self-move keeps the handle; otherwise the current handle is closed and the other's is
    // taken.
    if (this != &other) reset(other.release());
    return *this;
  }
  ~Unique() { reset(); }

  Type get() const { return value_; }
  // Compared with the traits' sentinel: a UniqueFileHandle holding INVALID_HANDLE_VALUE is false,
  // while one holding nullptr is true.
  explicit operator bool() const { return value_ != Traits::Invalid(); }
  // Hands the handle out without closing it; the caller becomes responsible for it.
  Type release() { return std::exchange(value_, Traits::Invalid()); }
  // The new value is stored before the old one is closed, and an old value equal to the sentinel
  // is never passed to Close.
  void reset(Type value = Traits::Invalid()) {
    Type old = std::exchange(value_, value);
    if (old != Traits::Invalid()) Traits::Close(old);
  }

 private:
  Type value_ = Traits::Invalid();
};

struct KernelHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::CloseHandle(h); }
};
// CreateFile and CreateToolhelp32Snapshot fail with INVALID_HANDLE_VALUE, not 0.
struct FileHandleTraits {
  using Type = HANDLE;
  static Type Invalid() { return INVALID_HANDLE_VALUE; }
  static void Close(Type h) { ::CloseHandle(h); }
};
struct MappedViewTraits {
  using Type = void*;
  static Type Invalid() { return nullptr; }
  static void Close(Type p) { ::UnmapViewOfFile(p); }
};
struct WindowTraits {
  using Type = HWND;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyWindow(h); }
};
// One template covers every GDI object type, since DeleteObject takes any of them.
template <typename T>
struct GdiObjectTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};
struct IconTraits {
  using Type = HICON;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyIcon(h); }
};
struct MenuTraits {
  using Type = HMENU;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyMenu(h); }
};
struct ModuleTraits {
  using Type = HMODULE;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::FreeLibrary(h); }
};
struct MemoryDcTraits {
  using Type = HDC;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteDC(h); }
};

struct ImageListTraits {
  using Type = HIMAGELIST;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::ImageList_Destroy(h); }
};
struct CursorTraits {
  using Type = HCURSOR;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyCursor(h); }
};
struct AcceleratorTraits {
  using Type = HACCEL;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DestroyAcceleratorTable(h); }
};
struct HookTraits {
  using Type = HHOOK;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::UnhookWindowsHookEx(h); }
};
struct GlobalMemoryTraits {
  using Type = HGLOBAL;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::GlobalFree(h); }
};

using UniqueHandle = Unique<KernelHandleTraits>;
using UniqueFileHandle = Unique<FileHandleTraits>;
using UniqueMappedView = Unique<MappedViewTraits>;
using UniqueHwnd = Unique<WindowTraits>;
using UniqueFont = Unique<GdiObjectTraits<HFONT>>;
using UniqueBrush = Unique<GdiObjectTraits<HBRUSH>>;
using UniquePen = Unique<GdiObjectTraits<HPEN>>;
using UniqueBitmap = Unique<GdiObjectTraits<HBITMAP>>;
using UniqueIcon = Unique<IconTraits>;
using UniqueMenu = Unique<MenuTraits>;
using UniqueModule = Unique<ModuleTraits>;
using UniqueMemoryDc = Unique<MemoryDcTraits>;
using UniqueImageList = Unique<ImageListTraits>;
using UniqueCursor = Unique<CursorTraits>;
using UniqueAccelerators = Unique<AcceleratorTraits>;
using UniqueHook = Unique<HookTraits>;

// A DC from GetDC/GetWindowDC, released with the window it came from.
class WindowDc {
 public:
  // wholeWindow picks GetWindowDC (non-client area included) over GetDC; a null hwnd gives the
  // screen's DC.
  explicit WindowDc(HWND hwnd, bool wholeWindow = false)
      : hwnd_(hwnd), dc_(wholeWindow ? ::GetWindowDC(hwnd) : ::GetDC(hwnd)) {}
  WindowDc(const WindowDc&) = delete;
  WindowDc& operator=(const WindowDc&) = delete;
  ~WindowDc() {
    // Released only if one was obtained, and always with the window it came from.
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  HDC get() const { return dc_; }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// Puts the previously selected object back when the scope ends.
class SelectGuard {
 public:
  // Selects in the constructor and keeps what was selected before.
  SelectGuard(HDC dc, HGDIOBJ object) : dc_(dc), old_(::SelectObject(dc, object)) {}
  SelectGuard(const SelectGuard&) = delete;
  SelectGuard& operator=(const SelectGuard&) = delete;
  ~SelectGuard() {
    // Restores only after a successful select; null or HGDI_ERROR leaves nothing to put back.
    if (old_ && old_ != HGDI_ERROR) ::SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

class PaintGuard {
 public:
  // BeginPaint validates the update region; EndPaint runs in the destructor on every path.
  explicit PaintGuard(HWND hwnd) : hwnd_(hwnd) { dc_ = ::BeginPaint(hwnd, &ps_); }
  PaintGuard(const PaintGuard&) = delete;
  PaintGuard& operator=(const PaintGuard&) = delete;
  ~PaintGuard() { ::EndPaint(hwnd_, &ps_); }
  HDC dc() const { return dc_; }
  const PAINTSTRUCT& paint() const { return ps_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_ = nullptr;
};

}  // namespace quilbo::win
