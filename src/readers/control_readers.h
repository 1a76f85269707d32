#pragma once
// Reading what another program's control holds: an edit's text, the entries
// of a list or combo box, a status bar's parts, the rows and columns of a list
// view, the captions of a tab control, the nodes of a tree view. Readers
// return data; the viewer and the command-line tool show it. Every message to
// the control is bounded by a time-out; an error ends the read with an
// exception and leaves nothing behind in the other process.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "portable/content_model.h"

namespace quilbo::readers {

// The reader a command asks for; Auto decides by the class name.
enum class ReadAs { Auto, Text, ListBox, ListView, TreeView, StatusBar };

// Where the result belongs in the viewer.
enum class ContentPage { List, Text, Tree };
// What the text page's highlighting becomes; most reads leave it as it is.
enum class TextHighlighting { Keep, Html, Off };

// How far one read of a control goes. A control may answer absurd counts,
// endless trees or texts without end; a read stops at the first limit it
// reaches, keeps what it read and says it was cut short. The defaults read
// real controls of the sizes users have (100,000 rows, 256-level trees) in
// full and keep any read within about 200 MB. No clock ends a read that goes
// on: each message has its own time-out, the limits bound a control that
// answers forever, and a read that reads no item for StallMs has stalled.
struct ReadLimits {
  size_t MaxItems = 200000;          // rows, entries, parts, tabs or tree nodes
  size_t MaxColumns = 256;           // list-view columns
  size_t MaxTreeDepth = 256;         // tree levels; kMostTreeDepth at most
  size_t MaxItemChars = 65536;       // one list-box or combo-box entry
  size_t MaxTotalChars = 32u << 20;  // all texts of one read together
  size_t MaxTextChars = 16u << 20;   // a window's own text (the text reader)
  DWORD StallMs = 5000;              // no item read for this long
  // A cap on the whole read for a caller that wants one; none by default.
  std::optional<DWORD> TimeLimitMs;
  // Asked every kReadProgressIntervalMs of a read with the items read so far;
  // false cancels the read, which then keeps what it read, cut short. The
  // window that shows the progress answers its messages here.
  std::function<bool(size_t itemsRead)> Progress;
  // Milliseconds of a steady clock; none: the system's tick count.
  std::function<ULONGLONG()> Clock;
};

inline constexpr DWORD kReadProgressIntervalMs = 100;
// The deepest tree a read may be asked for: each level is two levels of
// nesting in JSON, and our own copies of a tree are walked level by level.
inline constexpr size_t kMostTreeDepth = 4096;

// What ended a read before the control's end.
enum class ReadCut { None, Limit, Stalled, TimeLimit, Cancelled };

struct ControlContent {
  // "text", "listbox", "statusbar", "listview", "tabcontrol" or "treeview".
  std::string Kind;
  ContentPage Page = ContentPage::Text;
  TextHighlighting Highlighting = TextHighlighting::Keep;
  ListContent List;                  // Page List
  TreeContent Tree;                  // Page Tree
  std::optional<std::wstring> Text;  // Page Text; none leaves the page as it was
  // The text page's lines as read: one per entry or part (an empty last one
  // included), or the text split at its line breaks.
  std::vector<std::wstring> Lines;
  // The figure for the viewer's status panel; none leaves it as it was.
  std::optional<int> Count;
  // A message to show the user before the viewer opens (the read goes on).
  std::wstring Notice;
  // A limit ended the read: what it holds is the beginning of the control's content.
  bool Truncated = false;
  ReadCut CutBy = ReadCut::None;  // which one, when Truncated
};

// Reads the window as `as` says; `className` is the class the caller knows the
// window by (the tree node's), used for Auto.
ControlContent ReadControl(HWND window, ReadAs as, const std::wstring& className,
                           const ReadLimits& limits = {});

// Where one read stands against its limits; a reader asks it before each
// item and before each further message of an item, and it remembers what cut
// the read short.
class ReadBudget {
 public:
  explicit ReadBudget(const ReadLimits& limits = {});
  const ReadLimits& Limits() const { return limits_; }
  // False (and the read marked cut short) once the items or the characters
  // are used up, the read stalled, ran out of its time or was cancelled.
  bool TakeItem();
  // The same for one more message of the item taken last: false once the
  // read stalled, ran out of its time or was cancelled.
  bool KeepReading();
  // An answer that brought content besides the items (a column's caption)
  // shows the read is getting somewhere.
  void MarkProgress() { lastItem_ = Now(); }
  void AddChars(size_t chars);
  // Clamps a count the control reports to what the read takes.
  size_t Clamp(LRESULT reported, size_t limit);
  void Cut(ReadCut by = ReadCut::Limit);
  bool Truncated() const { return cutBy_ != ReadCut::None; }
  ReadCut CutBy() const { return cutBy_; }
  // The user cancelled the read through its progress.
  bool Cancelled() const { return cutBy_ == ReadCut::Cancelled; }

 private:
  ULONGLONG Now() const;
  // Why the read may not go on at `now`; None while it may.
  ReadCut Stop(ULONGLONG now);

  ReadLimits limits_;
  ULONGLONG start_;
  ULONGLONG lastItem_;
  ULONGLONG lastProgress_;
  size_t items_ = 0;
  size_t chars_ = 0;
  ReadCut cutBy_ = ReadCut::None;
};

// The single readers.
std::vector<std::wstring> ReadListBoxItems(HWND window, ReadBudget& budget);
std::vector<std::wstring> ReadComboBoxItems(HWND window, ReadBudget& budget);
std::vector<std::wstring> ReadComboBoxExItems(HWND window, ReadBudget& budget);
// One line per part; the simple text alone in simple mode.
std::vector<std::wstring> ReadStatusBarText(HWND window, ReadBudget& budget);
// `itemCount`: LVM_GETITEMCOUNT of the foreign list view.
ListContent ReadListViewContents(HWND window, ReadBudget& budget, int* itemCount = nullptr);
std::vector<std::wstring> ReadTabCaptions(HWND window, ReadBudget& budget);
// `visibleCount`: how many items fit in the foreign tree's window.
TreeContent ReadTreeViewContents(HWND window, ReadBudget& budget, int* visibleCount = nullptr);

// The same within the default limits.
inline std::vector<std::wstring> ReadListBoxItems(HWND window) {
  ReadBudget budget;
  return ReadListBoxItems(window, budget);
}
inline std::vector<std::wstring> ReadComboBoxItems(HWND window) {
  ReadBudget budget;
  return ReadComboBoxItems(window, budget);
}
inline std::vector<std::wstring> ReadComboBoxExItems(HWND window) {
  ReadBudget budget;
  return ReadComboBoxExItems(window, budget);
}
inline std::vector<std::wstring> ReadStatusBarText(HWND window) {
  ReadBudget budget;
  return ReadStatusBarText(window, budget);
}
inline ListContent ReadListViewContents(HWND window, int* itemCount = nullptr) {
  ReadBudget budget;
  return ReadListViewContents(window, budget, itemCount);
}
inline std::vector<std::wstring> ReadTabCaptions(HWND window) {
  ReadBudget budget;
  return ReadTabCaptions(window, budget);
}
inline TreeContent ReadTreeViewContents(HWND window, int* visibleCount = nullptr) {
  ReadBudget budget;
  return ReadTreeViewContents(window, budget, visibleCount);
}

// A text cut as the controls cut it: 1023 characters and the terminator.
inline constexpr int kCellTextMax = 1024;

}  // namespace quilbo::readers
