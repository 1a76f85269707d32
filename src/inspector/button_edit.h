#pragma once
// A one-line edit with a small button at its right, for editing a value in
// place over a list cell. The owner learns of Enter, of the button and of a
// right click through callbacks; the control itself decides nothing.
#include <windows.h>

#include <functional>
#include <string>

#include "win/window_base.h"

namespace quilbo {

class ButtonEdit : public win::Window {
 public:
  struct Events {
    std::function<void()> onEnter;   // Enter in the edit; the key never reaches the edit
    std::function<void()> onButton;  // the button was clicked
    // A context menu was asked for at a screen point; false lets the edit show its own.
    std::function<bool(POINT)> onContextMenu;
  };

  ButtonEdit() = default;
  ~ButtonEdit() override;

  // Created hidden as a child of `parent`.
  bool Create(HWND parent, int id, Events events);

  void SetText(const std::wstring& text);
  std::wstring Text() const;
  void SetReadOnly(bool readOnly);
  bool IsReadOnly() const;
  // The tool tip of the edit and of the button; an empty hint shows none.
  void SetHint(const std::wstring& hint);
  const std::wstring& Hint() const { return hint_; }
  void SetFont(HFONT font);
  void SetButtonCaption(const std::wstring& caption);

  HWND editHandle() const { return edit_; }
  HWND buttonHandle() const { return button_; }
  HWND tooltipHandle() const { return tooltip_; }

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT EditSubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  void Layout();
  void AddTool(HWND tool);

  Events events_;
  HWND edit_ = nullptr;  // children die with this window
  HWND button_ = nullptr;
  HWND tooltip_ = nullptr;  // owned by this window, destroyed with it
  std::wstring hint_;
};

}  // namespace quilbo
