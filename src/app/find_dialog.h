#pragma once
// The main window's find dialog "Suchen" / "Search": modeless, owned by the
// main window and, like it, always on top, so a Find Next that gives the
// list the focus leaves the dialog in front. Its texts follow the interface
// language, also while it is open.
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

#include "win/handles.h"
#include "win/language_switch.h"
#include "win/window_base.h"

namespace quilbo {

// What the dialog asks for: the text, the direction and the case rule.
struct FindRequest {
  std::wstring text;
  bool down = true;
  bool matchCase = false;
};

class FindDialog final : public win::Window, public win::LanguageAware {
 public:
  // At most this many characters are searched for.
  static constexpr int kMaxTextLength = 255;
  // Control IDs, for the dialog keys and for tests.
  enum Control : int {
    FindNextButton = IDOK,
    CancelButton = IDCANCEL,
    TextField = 100,
    MatchCaseBox,
    UpButton,
    DownButton,
    TextLabel,
    DirectionGroup,
  };

  // Made hidden over `owner`; Show opens it. `onFind` runs for each Find Next.
  static std::unique_ptr<FindDialog> Create(HWND owner,
                                            std::function<void(const FindRequest&)> onFind);
  ~FindDialog() override;

  // Shows the dialog (centred on its owner the first time, always on a
  // monitor) with the text field's text selected and focused.
  void Show();
  // Cancel, Esc and the close box only hide it: the text and options stay.
  void Hide();
  bool Visible() const;
  // Puts a shown dialog above its owner again without activating it. Wine
  // lets an owner that comes to the front cover its owned windows.
  void KeepInFront();
  // What the fields hold now.
  FindRequest Request() const;
  void SetRequest(const FindRequest& request);

  void ApplyLanguage() override;

 protected:
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  FindDialog() = default;
  void CreateControls();
  void ApplyFont();
  void Layout();
  int Scale(int designPixels) const;
  void OnCommand(int id, int code);

  std::function<void(const FindRequest&)> onFind_;
  win::UniqueFont font_;
  bool placed_ = false;
  bool keepingInFront_ = false;  // the owner's move below reports back
};

}  // namespace quilbo
