#pragma once
// Reading what another program's control holds: an edit's text, the entries
// of a list or combo box, a status bar's parts, the rows and columns of a list
// view, the captions of a tab control, the nodes of a tree view. Readers
// return data; the viewer and the command-line tool show it. Every message to
// the control is bounded by a time-out; an error ends the read with an
// exception and leaves nothing behind in the other process.
#include <windows.h>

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
};

// Reads the window as `as` says; `className` is the class the caller knows the
// window by (the tree node's), used for Auto.
ControlContent ReadControl(HWND window, ReadAs as, const std::wstring& className);

// The single readers.
std::vector<std::wstring> ReadListBoxItems(HWND window);
std::vector<std::wstring> ReadComboBoxItems(HWND window);
std::vector<std::wstring> ReadComboBoxExItems(HWND window);
// One line per part; the simple text alone in simple mode.
std::vector<std::wstring> ReadStatusBarText(HWND window);
// `itemCount`: LVM_GETITEMCOUNT of the foreign list view.
ListContent ReadListViewContents(HWND window, int* itemCount = nullptr);
std::vector<std::wstring> ReadTabCaptions(HWND window);
// `visibleCount`: how many items fit in the foreign tree's window.
TreeContent ReadTreeViewContents(HWND window, int* visibleCount = nullptr);

// A text cut as the controls cut it: 1023 characters and the terminator.
inline constexpr int kCellTextMax = 1024;

}  // namespace quilbo::readers
