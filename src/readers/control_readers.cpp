#include "readers/control_readers.h"

#include <commctrl.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <unordered_set>

#include "core/window_data.h"
#include "core/window_system.h"
#include "portable/control_classes.h"
#include "portable/remote_structures.h"
#include "portable/texts/texts.h"
#include "readers/browser_document.h"
#include "readers/process_memory.h"
#include "readers/word_document.h"
#include "win/unicode.h"

namespace quilbo::readers {

namespace {

// One bounded message to the control. A time-out or a window gone midway ends
// the read with a clear error instead of a quietly shortened result.
LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
            const TProcessMemMgr* memory = nullptr) {
  DWORD_PTR result = 0;
  switch (SendWithTimeout(window, message, wParam, lParam, kQueryTimeoutMs, &result)) {
    case SendOutcome::Answered:
      return static_cast<LRESULT>(result);
    case SendOutcome::TimedOut:
      throw std::runtime_error(texts::kControlReaders.Text("strNOT_ANSWERING"));
    case SendOutcome::Failed:
      break;
  }
  const DWORD error = GetLastError();
  if (!IsWindow(window) || (memory && memory->TargetEnded())) throw ETargetGone();
  throw EOSError("SendMessageTimeout", error);
}

LPARAM Remote(uint64_t address) { return static_cast<LPARAM>(address); }

// How much the list-view reader reserves for one batch of rows.
constexpr size_t kListViewBatchBytes = 64 * 1024;

// A structure in the other process followed by its own text buffer, so the
// control's answer (structure and text) comes back in one read. The structure
// is written only when it differs from what the target holds.
class RemoteTextBlock {
 public:
  static uint32_t SlotSize(const StructureLayout& layout) {
    return layout.Size + kCellTextMax * sizeof(wchar_t);
  }

  RemoteTextBlock(TProcessMemMgr& memory, const StructureLayout& layout)
      : RemoteTextBlock(memory, layout, memory.AllocMem(SlotSize(layout))) {}
  // A slot inside a region the caller reserved.
  RemoteTextBlock(TProcessMemMgr& memory, const StructureLayout& layout, uint64_t address)
      : memory_(memory), layout_(layout), address_(address), textAddress_(address_ + layout.Size) {}

  uint64_t Address() const { return address_; }

  void Put(StructureFields fields) {
    fields.Text = textAddress_;
    fields.TextMax = kCellTextMax;
    StructureBytes bytes = LayOutStructure(layout_, fields);
    if (bytes == written_) return;
    memory_.Write(bytes, address_);
    written_ = std::move(bytes);
  }

  // The text the control put where the structure points, after it answered
  // with `reported` characters (a hint: the read checks for the terminator).
  std::wstring Text(LRESULT reported) {
    std::vector<uint8_t> answer(layout_.Size + (Hinted(reported) + 1) * sizeof(wchar_t));
    memory_.Read(address_, answer.data(), answer.size());
    return TextFrom(answer.data(), reported);
  }

  // The same from a copy of the slot read together with others; `slot` holds
  // the structure and at least `reported` + 1 characters after it.
  std::wstring TextFrom(const uint8_t* slot, LRESULT reported) {
    const uint64_t pointer = TextPointerOf(layout_, slot);
    if (pointer != textAddress_) {
      // The control pointed the structure at text of its own: follow it, and
      // put our buffer back before the next question.
      written_.clear();
      return pointer == 0 ? std::wstring() : Cut(memory_.ReadWideStr(pointer));
    }
    std::wstring text(Hinted(reported) + 1, L'\0');
    std::memcpy(text.data(), slot + layout_.Size, text.size() * sizeof(wchar_t));
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos) return text.substr(0, end);
    // The count fell short of the text: take the whole buffer.
    text.assign(kCellTextMax, L'\0');
    memory_.Read(textAddress_, text.data(), text.size() * sizeof(wchar_t));
    return Cut(text.substr(0, text.find(L'\0')));
  }

 private:
  static size_t Hinted(LRESULT reported) {
    return static_cast<size_t>(std::clamp<LRESULT>(reported, 0, kCellTextMax - 1));
  }
  static std::wstring Cut(std::wstring text) {
    if (text.size() > kCellTextMax - 1) text.resize(kCellTextMax - 1);
    return text;
  }

  TProcessMemMgr& memory_;
  const StructureLayout& layout_;
  uint64_t address_;
  uint64_t textAddress_;
  StructureBytes written_;
};

bool KeepsNoStrings(HWND window, LONG_PTR ownerDrawn, LONG_PTR hasStrings) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  return (style & ownerDrawn) != 0 && (style & hasStrings) == 0;
}

// Items of a list box or a combo box by the window system's own copying
// messages; an owner-drawn box without strings keeps only item data, which
// the copy would pass off as text. One buffer of the longest entry the read
// takes serves every item: an item is copied only after it said it fits, and
// a second, longer answer still lands in what we reserved for the longest.
std::vector<std::wstring> ReadStringItems(HWND window, UINT countMessage, UINT lengthMessage,
                                          UINT textMessage, bool keepsNoStrings,
                                          ReadBudget& budget) {
  std::vector<std::wstring> items;
  const size_t count = budget.Clamp(Ask(window, countMessage, 0, 0), budget.Limits().MaxItems);
  const size_t maxChars = budget.Limits().MaxItemChars;
  std::vector<wchar_t> buffer;
  for (size_t index = 0; index < count && budget.TakeItem(); ++index) {
    if (keepsNoStrings) {
      items.push_back(win::Widen(texts::kControlReaders.Text("strNO_TEXT")));
      continue;
    }
    const LRESULT length = Ask(window, lengthMessage, index, 0);
    if (length < 0) {
      items.emplace_back();
      continue;
    }
    if (static_cast<size_t>(length) > maxChars) {
      // Too long to copy safely: the entry stays, empty, and the read says so.
      budget.Cut();
      items.emplace_back();
      continue;
    }
    if (buffer.empty()) buffer.assign(maxChars + 1, L'\0');
    const LRESULT copied = Ask(window, textMessage, index, reinterpret_cast<LPARAM>(buffer.data()));
    const size_t kept = static_cast<size_t>(std::clamp<LRESULT>(copied, 0, length));
    items.emplace_back(buffer.data(), kept);
    budget.AddChars(kept);
  }
  return items;
}

std::wstring JoinLines(const std::vector<std::wstring>& lines) {
  std::wstring text;
  for (size_t k = 0; k < lines.size(); ++k) {
    if (k > 0) text += L"\r\n";
    text += lines[k];
  }
  return text;
}

ColumnAlign AlignOf(int format) {
  switch (format & LVCFMT_JUSTIFYMASK) {
    case LVCFMT_RIGHT:
      return ColumnAlign::Right;
    case LVCFMT_CENTER:
      return ColumnAlign::Center;
    default:
      return ColumnAlign::Left;
  }
}

std::vector<ContentColumn> ReadListViewColumns(HWND window, TProcessMemMgr& memory,
                                               ReadBudget& budget) {
  std::vector<ContentColumn> columns;
  const StructureLayout& layout = ListViewColumnLayout(memory.Bitness());
  RemoteTextBlock block(memory, layout);
  for (size_t index = 0;; ++index) {
    if (index == budget.Limits().MaxColumns) {
      // A control that says yes to every column index.
      budget.Cut();
      break;
    }
    if (!budget.KeepReading()) break;
    block.Put({.Mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT});
    if (!Ask(window, LVM_GETCOLUMNW, index, Remote(block.Address()), &memory)) break;
    // The caption's length is not told: the structure and the whole buffer in one read.
    std::vector<uint8_t> answer(RemoteTextBlock::SlotSize(layout));
    memory.Read(block.Address(), answer.data(), answer.size());
    const std::wstring caption = block.TextFrom(answer.data(), kCellTextMax - 1);
    columns.push_back({win::Narrow(caption), AlignOf(FormatOf(layout, answer.data())),
                       WidthOf(layout, answer.data())});
    budget.MarkProgress();
  }
  return columns;
}

// Depth first with a stack of our own: the target decides how deep and how
// long its tree is, so neither becomes recursion here. A sibling chain that
// returns to an item already read, a level beyond the depth limit, or the
// item, character or time budget used up ends the walk, cut short.
void ReadTreeNodes(HWND window, TProcessMemMgr& memory, RemoteTextBlock& block, LRESULT root,
                   ReadBudget& budget, std::vector<TreeContentNode>& roots) {
  struct Level {
    std::vector<TreeContentNode>* into;
    LRESULT item;
  };
  std::vector<Level> stack{{&roots, root}};
  std::unordered_set<LRESULT> seen;
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.item == 0) {
      stack.pop_back();
      continue;
    }
    if (!seen.insert(level.item).second || !budget.TakeItem()) {
      if (!budget.Truncated()) budget.Cut();
      break;
    }
    const LRESULT item = level.item;
    block.Put({.Mask = TVIF_TEXT | TVIF_HANDLE, .Handle = static_cast<uint64_t>(item)});
    TreeContentNode node;
    if (Ask(window, TVM_GETITEMW, 0, Remote(block.Address()), &memory)) {
      node.Text = win::Narrow(block.Text(kCellTextMax - 1));
      budget.AddChars(node.Text.size());
    }
    std::vector<TreeContentNode>* into = level.into;
    into->push_back(std::move(node));
    level.item = Ask(window, TVM_GETNEXTITEM, TVGN_NEXT, item, &memory);
    const LRESULT child = Ask(window, TVM_GETNEXTITEM, TVGN_CHILD, item, &memory);
    if (!child) continue;
    if (stack.size() >= budget.Limits().MaxTreeDepth) {
      budget.Cut();
      continue;
    }
    // `level` may move with the push; `into` points into the nodes, which the
    // deeper levels do not touch until this level is done with its child.
    stack.push_back({&into->back().Children, child});
  }
}

std::vector<std::wstring> SplitLines(const std::wstring& text) {
  std::vector<std::wstring> lines;
  for (const std::string& line : SplitTextLines(win::Narrow(text)))
    lines.push_back(win::Widen(line));
  return lines;
}

std::vector<std::string> NarrowAll(const std::vector<std::wstring>& lines) {
  std::vector<std::string> narrow;
  for (const std::wstring& line : lines) narrow.push_back(win::Narrow(line));
  return narrow;
}

ControlContent LinesContent(std::string kind, const std::vector<std::wstring>& lines,
                            std::optional<int> count) {
  ControlContent content;
  content.Kind = std::move(kind);
  content.Page = ContentPage::Text;
  content.Text = JoinLines(lines);
  content.Lines = lines;
  content.Count = count;
  return content;
}

}  // namespace

ReadBudget::ReadBudget(const ReadLimits& limits) : limits_(limits) {
  start_ = lastItem_ = lastProgress_ = Now();
}

ULONGLONG ReadBudget::Now() const { return limits_.Clock ? limits_.Clock() : GetTickCount64(); }

void ReadBudget::Cut(ReadCut by) {
  // What stopped the read says more than a count clamped on the way.
  if (cutBy_ == ReadCut::None || cutBy_ == ReadCut::Limit) cutBy_ = by;
}

ReadCut ReadBudget::Stop(ULONGLONG now) {
  if (Cancelled()) return ReadCut::Cancelled;
  if (limits_.TimeLimitMs && now - start_ >= *limits_.TimeLimitMs) return ReadCut::TimeLimit;
  if (now - lastItem_ >= limits_.StallMs) return ReadCut::Stalled;
  if (limits_.Progress && now - lastProgress_ >= kReadProgressIntervalMs) {
    lastProgress_ = now;
    if (!limits_.Progress(items_)) return ReadCut::Cancelled;
  }
  return ReadCut::None;
}

bool ReadBudget::TakeItem() {
  const ULONGLONG now = Now();
  ReadCut stop =
      items_ >= limits_.MaxItems || chars_ >= limits_.MaxTotalChars ? ReadCut::Limit : Stop(now);
  if (stop != ReadCut::None) {
    Cut(stop);
    return false;
  }
  ++items_;
  lastItem_ = now;
  return true;
}

bool ReadBudget::KeepReading() {
  const ReadCut stop = Stop(Now());
  if (stop == ReadCut::None) return true;
  Cut(stop);
  return false;
}

void ReadBudget::AddChars(size_t chars) { chars_ += chars; }

size_t ReadBudget::Clamp(LRESULT reported, size_t limit) {
  if (reported <= 0) return 0;
  if (static_cast<size_t>(reported) > limit) {
    Cut();
    return limit;
  }
  return static_cast<size_t>(reported);
}

std::vector<std::wstring> ReadListBoxItems(HWND window, ReadBudget& budget) {
  return ReadStringItems(
      window, LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT,
      KeepsNoStrings(window, LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE, LBS_HASSTRINGS), budget);
}

std::vector<std::wstring> ReadComboBoxItems(HWND window, ReadBudget& budget) {
  return ReadStringItems(
      window, CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT,
      KeepsNoStrings(window, CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE, CBS_HASSTRINGS), budget);
}

namespace {

// Items asked one by one through a structure with its own text buffer (combo
// box ex entries, tab captions).
template <typename AskItem>
std::vector<std::wstring> ReadBlockItems(HWND window, UINT countMessage, ReadBudget& budget,
                                         const StructureLayout& (*layoutFor)(TargetBitness),
                                         AskItem askItem) {
  std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(window);
  RemoteTextBlock block(*memory, layoutFor(memory->Bitness()));
  std::vector<std::wstring> items;
  const size_t count =
      budget.Clamp(Ask(window, countMessage, 0, 0, memory.get()), budget.Limits().MaxItems);
  for (size_t index = 0; index < count && budget.TakeItem(); ++index) {
    const bool answered = askItem(block, static_cast<LRESULT>(index), *memory);
    items.push_back(answered ? block.Text(kCellTextMax - 1) : std::wstring());
    budget.AddChars(items.back().size());
  }
  return items;
}

}  // namespace

std::vector<std::wstring> ReadComboBoxExItems(HWND window, ReadBudget& budget) {
  return ReadBlockItems(window, CB_GETCOUNT, budget, ComboBoxExItemLayout,
                        [window](RemoteTextBlock& block, LRESULT index, TProcessMemMgr& memory) {
                          block.Put({.Mask = CBEIF_TEXT, .Handle = static_cast<uint64_t>(index)});
                          return Ask(window, CBEM_GETITEMW, 0, Remote(block.Address()), &memory) !=
                                 0;
                        });
}

std::vector<std::wstring> ReadTabCaptions(HWND window, ReadBudget& budget) {
  return ReadBlockItems(window, TCM_GETITEMCOUNT, budget, TabItemLayout,
                        [window](RemoteTextBlock& block, LRESULT index, TProcessMemMgr& memory) {
                          block.Put({.Mask = TCIF_TEXT});
                          return Ask(window, TCM_GETITEMW, index, Remote(block.Address()),
                                     &memory) != 0;
                        });
}

// A status bar has at most 256 parts; a bar that claims more is cut there.
constexpr size_t kStatusBarPartsMax = 256;

std::vector<std::wstring> ReadStatusBarText(HWND window, ReadBudget& budget) {
  std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(window);
  size_t parts = 1;  // a simple bar answers its simple text at index 0
  if (!Ask(window, SB_ISSIMPLE, 0, 0, memory.get()))
    parts = budget.Clamp(Ask(window, SB_GETPARTS, 0, 0, memory.get()), kStatusBarPartsMax);
  std::vector<std::wstring> lines;
  uint64_t buffer = 0;
  size_t capacity = 0;  // characters, terminator included
  for (size_t part = 0; part < parts && budget.TakeItem(); ++part) {
    const size_t length = LOWORD(Ask(window, SB_GETTEXTLENGTHW, part, 0, memory.get()));
    if (length + 1 > capacity) {
      capacity = length + 1;
      buffer = memory->AllocMem(static_cast<uint32_t>(capacity * sizeof(wchar_t)));
    }
    // A part the bar does not fill in must not show an earlier part's text.
    const wchar_t none = L'\0';
    memory->Write(&none, buffer, sizeof(none));
    Ask(window, SB_GETTEXTW, part, Remote(buffer), memory.get());
    std::wstring text(length + 1, L'\0');
    memory->Read(buffer, text.data(), text.size() * sizeof(wchar_t));
    lines.push_back(text.substr(0, text.find(L'\0')));
    budget.AddChars(lines.back().size());
  }
  return lines;
}

ListContent ReadListViewContents(HWND window, ReadBudget& budget, int* itemCount) {
  std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(window);
  ListContent content;
  content.Columns = ReadListViewColumns(window, *memory, budget);
  // Every item in index order: the same rows the LVNI_ALL walk gives, without
  // a message per row to learn the next index.
  const LRESULT reported = Ask(window, LVM_GETITEMCOUNT, 0, 0, memory.get());
  const size_t count = budget.Clamp(reported, budget.Limits().MaxItems);
  const size_t cells = std::max<size_t>(content.Columns.size(), 1);
  // One slot (item structure and text buffer) per cell of a batch of rows,
  // side by side in one region: each structure is written once for the whole
  // read, a cell costs one message, and a batch's answers come back in one read.
  const StructureLayout& layout = ListViewItemLayout(memory->Bitness());
  const size_t slotSize = RemoteTextBlock::SlotSize(layout);
  const size_t batchRows = std::clamp<size_t>(kListViewBatchBytes / (slotSize * cells), 1, 64);
  // Sized in full before the 32-bit request, so that no column count can
  // wrap it into a smaller block than the slots below use.
  const size_t regionBytes = batchRows * cells * slotSize;
  if (regionBytes > UINT32_MAX) throw std::length_error("list view too wide to read");
  const uint64_t region = memory->AllocMem(static_cast<uint32_t>(regionBytes));
  std::vector<RemoteTextBlock> slots;
  slots.reserve(batchRows * cells);
  for (size_t slot = 0; slot < batchRows * cells; ++slot)
    slots.emplace_back(*memory, layout, region + slot * slotSize);
  std::vector<uint8_t> answers;
  std::vector<LRESULT> lengths(batchRows * cells);
  content.Rows.reserve(std::min<size_t>(count, 1u << 16));
  bool stopped = false;
  for (size_t first = 0; first < count && !stopped; first += batchRows) {
    // A row is taken before its cells are asked, and a row whose cells were
    // not all answered is left out, so every row kept is whole.
    size_t rows = 0;
    for (; rows < std::min(count - first, batchRows) && !stopped; ++rows) {
      stopped = !budget.TakeItem();
      for (size_t column = 0; column < cells && !stopped; ++column) {
        if (column > 0 && !budget.KeepReading()) {
          stopped = true;
          break;
        }
        const size_t slot = rows * cells + column;
        slots[slot].Put({.Mask = LVIF_TEXT, .SubItem = static_cast<int32_t>(column)});
        lengths[slot] = Ask(window, LVM_GETITEMTEXTW, first + rows, Remote(slots[slot].Address()),
                            memory.get());
      }
      if (stopped) break;
    }
    if (rows == 0) break;
    // Up to the last text's terminator; the unused rest of the buffers is not copied.
    const size_t last = rows * cells - 1;
    const size_t used =
        last * slotSize + layout.Size +
        (static_cast<size_t>(std::clamp<LRESULT>(lengths[last], 0, kCellTextMax - 1)) + 1) *
            sizeof(wchar_t);
    answers.resize(rows * cells * slotSize);
    memory->Read(region, answers.data(), used);
    for (size_t row = 0; row < rows; ++row) {
      std::vector<std::string> texts;
      texts.reserve(cells);
      for (size_t column = 0; column < cells; ++column) {
        const size_t slot = row * cells + column;
        texts.push_back(
            win::Narrow(slots[slot].TextFrom(answers.data() + slot * slotSize, lengths[slot])));
        budget.AddChars(texts.back().size());
      }
      content.Rows.push_back(std::move(texts));
    }
  }
  if (itemCount) *itemCount = static_cast<int>(std::clamp<LRESULT>(reported, 0, INT_MAX));
  return content;
}

TreeContent ReadTreeViewContents(HWND window, ReadBudget& budget, int* visibleCount) {
  if (!window) throw std::runtime_error(texts::kControlReaders.Text("strHANDLE_NOT_FOUND"));
  std::unique_ptr<TProcessMemMgr> memory = MemMgrForWindow(window);
  RemoteTextBlock block(*memory, TreeViewItemLayout(memory->Bitness()));
  TreeContent content;
  const LRESULT root = Ask(window, TVM_GETNEXTITEM, TVGN_ROOT, 0, memory.get());
  if (root) ReadTreeNodes(window, *memory, block, root, budget, content.Roots);
  if (visibleCount)
    *visibleCount = static_cast<int>(Ask(window, TVM_GETVISIBLECOUNT, 0, 0, memory.get()));
  return content;
}

namespace {

ControlContent ReadAsReader(HWND window, ControlReader reader, ReadBudget& budget) {
  switch (reader) {
    case ControlReader::ListView: {
      ControlContent content;
      content.Kind = "listview";
      content.Page = ContentPage::List;
      int count = 0;
      content.List = ReadListViewContents(window, budget, &count);
      content.Count = count;
      return content;
    }
    case ControlReader::TabControl: {
      ControlContent content;
      content.Kind = "tabcontrol";
      content.Page = ContentPage::List;
      content.List.Columns.push_back({});
      for (const std::string& caption : NarrowAll(ReadTabCaptions(window, budget)))
        content.List.Rows.push_back({caption});
      content.Count = static_cast<int>(content.List.Rows.size());
      return content;
    }
    case ControlReader::TreeView: {
      ControlContent content;
      content.Kind = "treeview";
      content.Page = ContentPage::Tree;
      int visible = 0;
      content.Tree = ReadTreeViewContents(window, budget, &visible);
      content.Count = visible;
      return content;
    }
    case ControlReader::StatusBar:
      return LinesContent("statusbar", ReadStatusBarText(window, budget), std::nullopt);
    case ControlReader::ListBox: {
      std::vector<std::wstring> items = ReadListBoxItems(window, budget);
      return LinesContent("listbox", items, static_cast<int>(items.size()));
    }
    case ControlReader::ComboBox: {
      std::vector<std::wstring> items = ReadComboBoxItems(window, budget);
      return LinesContent("listbox", items, static_cast<int>(items.size()));
    }
    case ControlReader::ComboBoxEx: {
      std::vector<std::wstring> items = ReadComboBoxExItems(window, budget);
      return LinesContent("listbox", items, static_cast<int>(items.size()));
    }
    case ControlReader::Browser: {
      // Without a browser answering, the page keeps what it showed.
      ControlContent content;
      content.Kind = "text";
      content.Highlighting = TextHighlighting::Html;
      content.Text = ShowDocumentSource(window);
      if (content.Text) content.Lines = SplitLines(*content.Text);
      return content;
    }
    case ControlReader::RichText: {
      const WordRtf rtf = ReadWordRtf();
      ControlContent content;
      content.Kind = "text";
      content.Highlighting = TextHighlighting::Off;
      content.Text = win::FromAnsi(rtf.Rtf);
      content.Lines = SplitLines(*content.Text);
      if (rtf.Failed) content.Notice = win::Widen(texts::kControlReaders.Text("strRTF_ERROR"));
      return content;
    }
    case ControlReader::Text:
      break;
  }
  bool timedOut = false;
  bool cut = false;
  const std::wstring text = ReadWindowText(window, timedOut, budget.Limits().MaxTextChars, cut);
  ControlContent content;
  content.Truncated = cut;
  content.Kind = "text";
  content.Text = text;
  content.Lines = SplitLines(text);
  content.Count = static_cast<int>(content.Lines.size());
  return content;
}

}  // namespace

ControlContent ReadControl(HWND window, ReadAs as, const std::wstring& className,
                           const ReadLimits& limits) {
  ControlReader reader = ControlReader::Text;
  switch (as) {
    case ReadAs::Auto:
      reader = RecognizeControlClass(win::Narrow(className));
      break;
    case ReadAs::Text:
      reader = ControlReader::Text;
      break;
    case ReadAs::ListBox:
      reader = ControlReader::ListBox;
      break;
    case ReadAs::ListView:
      reader = ControlReader::ListView;
      break;
    case ReadAs::TreeView:
      reader = ControlReader::TreeView;
      break;
    case ReadAs::StatusBar:
      reader = ControlReader::StatusBar;
      break;
  }
  ReadLimits bounded = limits;
  bounded.MaxTreeDepth = std::min(bounded.MaxTreeDepth, kMostTreeDepth);
  ReadBudget budget(bounded);
  ControlContent content = ReadAsReader(window, reader, budget);
  if (budget.Truncated())
    content.CutBy = budget.CutBy();
  else if (content.Truncated)
    content.CutBy = ReadCut::Limit;
  content.Truncated = content.CutBy != ReadCut::None;
  return content;
}

}  // namespace quilbo::readers
