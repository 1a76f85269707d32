#pragma once
// The control structures a reader writes into another process, laid out the
// way that process expects them: a 32-bit program (also one running under
// WOW64 beside a 64-bit reader) has 4-byte pointers and no padding before
// them, a 64-bit program 8-byte pointers aligned to 8. Only the fields the
// readers use are named; the rest of each structure stays zero.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace quilbo {

enum class TargetBitness { Bits32, Bits64 };

using StructureBytes = std::vector<uint8_t>;

// Where the fields lie in one layout of one structure.
struct StructureLayout {
  TargetBitness Bitness;
  uint32_t Size;
  uint32_t Mask;
  uint32_t Handle;       // iItem (LVITEM, COMBOBOXEXITEM) or hItem (TVITEM)
  uint32_t SubItem;      // iSubItem (LVITEM, LVCOLUMN)
  uint32_t Format;       // fmt (LVCOLUMN)
  uint32_t Width;        // cx (LVCOLUMN)
  uint32_t Text;         // pszText, pointer-sized
  uint32_t TextMax;      // cchTextMax
  bool HandleIsPointer;  // hItem and the combo box's INT_PTR iItem follow the pointer size
};

// Offset of a field the structure does not have.
inline constexpr uint32_t kAbsentField = UINT32_MAX;

const StructureLayout& ListViewItemLayout(TargetBitness bitness);    // LVITEMW
const StructureLayout& ListViewColumnLayout(TargetBitness bitness);  // LVCOLUMNW
const StructureLayout& TreeViewItemLayout(TargetBitness bitness);    // TVITEMW
const StructureLayout& TabItemLayout(TargetBitness bitness);         // TCITEMW
const StructureLayout& ComboBoxExItemLayout(TargetBitness bitness);  // COMBOBOXEXITEMW

// The values a reader puts into a structure before sending it.
struct StructureFields {
  uint32_t Mask = 0;
  uint64_t Handle = 0;
  int32_t SubItem = 0;
  uint64_t Text = 0;
  int32_t TextMax = 0;
};

// A zero-filled structure of the layout's size with the fields in place.
// Throws std::invalid_argument when a field the layout lacks is non-zero, or
// a pointer does not fit a 32-bit layout.
StructureBytes LayOutStructure(const StructureLayout& layout, const StructureFields& fields);

// Fields read back from a structure the target filled in.
uint64_t TextPointerOf(const StructureLayout& layout, const uint8_t* bytes);
int32_t FormatOf(const StructureLayout& layout, const uint8_t* bytes);
int32_t WidthOf(const StructureLayout& layout, const uint8_t* bytes);

// Reads a zero-terminated string of `unitSize`-byte characters (1 or 2) out of
// another process page by page: the first piece runs to the end of the
// address's 4096-byte page, each later one is a whole page, and reading stops
// at the page holding the terminator, so no page beyond it is touched. Returns
// the bytes before the terminator; an empty result for address 0 without any
// read. `readPiece` copies bytes out of the target and throws on failure.
// A text without a terminator (or pointing into a huge mapping) ends after
// `maxBytes` bytes, cut to whole characters.
inline constexpr size_t kMaxTerminatedBytes = 1u << 20;
template <typename ReadPiece>
std::string ReadZeroTerminated(uint64_t address, unsigned unitSize, ReadPiece readPiece,
                               size_t maxBytes = kMaxTerminatedBytes) {
  constexpr uint64_t kPage = 4096;
  std::string bytes;
  if (address == 0) return bytes;
  maxBytes -= maxBytes % unitSize;
  size_t scanned = 0;  // whole characters before this offset hold no terminator
  uint64_t next = address;
  for (;;) {
    if (bytes.size() >= maxBytes) {
      bytes.resize(maxBytes);
      return bytes;
    }
    const uint64_t piece = std::min<uint64_t>(kPage - (next % kPage), maxBytes - bytes.size());
    const size_t old = bytes.size();
    bytes.resize(old + piece);
    readPiece(next, bytes.data() + old, static_cast<size_t>(piece));
    next += piece;
    for (; scanned + unitSize <= bytes.size(); scanned += unitSize) {
      bool zero = true;
      for (unsigned k = 0; k < unitSize; ++k) zero = zero && bytes[scanned + k] == '\0';
      if (zero) {
        bytes.resize(scanned);
        return bytes;
      }
    }
  }
}

}  // namespace quilbo
