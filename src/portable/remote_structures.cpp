/*
 * Builds the byte images of list-view item and column, tree-view, tab and combo-box-ex item
 * structures for a 32-bit or 64-bit target, and reads fields back out of them. Each public layout
 * function picks one of two constexpr tables by bitness. LayOutStructure takes such a table and a
 * StructureFields, zero-fills a buffer of the table's Size, and writes each field little-endian at
 * its offset through Put, which rejects values a layout cannot hold. The readers go the other way
 * through Get, using the same offsets.
 */
#include "portable/remote_structures.h"

#include <stdexcept>

namespace quilbo {

namespace {

constexpr uint32_t kNo = kAbsentField;

// Bitness, Size, Mask, Handle, SubItem, Format, Width, Text, TextMax, HandleIsPointer
constexpr StructureLayout kListViewItem32{
    TargetBitness::Bits32, 60, 0, 4, 8, kNo, kNo, 20, 24, false};
constexpr StructureLayout kListViewItem64{
    TargetBitness::Bits64, 88, 0, 4, 8, kNo, kNo, 24, 32, false};
constexpr StructureLayout kListViewColumn32{
    TargetBitness::Bits32, 44, 0, kNo, 20, 4, 8, 12, 16, false};
constexpr StructureLayout kListViewColumn64{
    TargetBitness::Bits64, 56, 0, kNo, 28, 4, 8, 16, 24, false};
constexpr StructureLayout kTreeViewItem32{
    TargetBitness::Bits32, 40, 0, 4, kNo, kNo, kNo, 16, 20, true};
constexpr StructureLayout kTreeViewItem64{
    TargetBitness::Bits64, 56, 0, 8, kNo, kNo, kNo, 24, 32, true};
constexpr StructureLayout kTabItem32{
    TargetBitness::Bits32, 28, 0, kNo, kNo, kNo, kNo, 12, 16, false};
constexpr StructureLayout kTabItem64{
    TargetBitness::Bits64, 40, 0, kNo, kNo, kNo, kNo, 16, 24, false};
constexpr StructureLayout kComboBoxExItem32{
    TargetBitness::Bits32, 36, 0, 4, kNo, kNo, kNo, 8, 12, true};
constexpr StructureLayout kComboBoxExItem64{
    TargetBitness::Bits64, 56, 0, 8, kNo, kNo, kNo, 16, 24, true};

unsigned PointerSize(TargetBitness bitness) { return bitness == TargetBitness::Bits32 ? 4 : 8; }

// Writes the low `size` bytes of value, least significant first. A field the layout lacks accepts
// only 0, so a caller that sets, say, SubItem for a tree-view item gets an exception instead of a
// silently dropped value. A 4-byte field accepts values up to 0xFFFFFFFF.
void Put(StructureBytes& bytes, uint32_t offset, uint64_t value, unsigned size, const char* field) {
  if (offset == kAbsentField) {
    if (value != 0) throw std::invalid_argument(std::string("structure has no field ") + field);
    return;
  }
  if (size == 4 && value > UINT32_MAX)
    throw std::invalid_argument(std::string("value does not fit the 32-bit field ") + field);
  for (unsigned k = 0; k < size; ++k) bytes[offset + k] = static_cast<uint8_t>(value >> (8 * k));
}

// Little-endian counterpart of Put: bytes {0x34, 0x12} at the offset with size 2 give 0x1234. It
// does not test for kAbsentField, so callers check the offset first.
uint64_t Get(const uint8_t* bytes, uint32_t offset, unsigned size) {
  uint64_t value = 0;
  for (unsigned k = 0; k < size; ++k) value |= static_cast<uint64_t>(bytes[offset + k]) << (8 * k);
  return value;
}

}  // namespace

const StructureLayout& ListViewItemLayout(TargetBitness bitness) {
  return bitness == TargetBitness::Bits32 ? kListViewItem32 : kListViewItem64;
}
const StructureLayout& ListViewColumnLayout(TargetBitness bitness) {
  return bitness == TargetBitness::Bits32 ? kListViewColumn32 : kListViewColumn64;
}
const StructureLayout& TreeViewItemLayout(TargetBitness bitness) {
  return bitness == TargetBitness::Bits32 ? kTreeViewItem32 : kTreeViewItem64;
}
const StructureLayout& TabItemLayout(TargetBitness bitness) {
  return bitness == TargetBitness::Bits32 ? kTabItem32 : kTabItem64;
}
const StructureLayout& ComboBoxExItemLayout(TargetBitness bitness) {
  return bitness == TargetBitness::Bits32 ? kComboBoxExItem32 : kComboBoxExItem64;
}

StructureBytes LayOutStructure(const StructureLayout& layout, const StructureFields& fields) {
  const unsigned pointer = PointerSize(layout.Bitness);
  StructureBytes bytes(layout.Size, 0);
  Put(bytes, layout.Mask, fields.Mask, 4, "mask");
  // An item handle from a 32-bit target may come back sign-extended; its low
  // half is the handle.
  const unsigned handleSize = layout.HandleIsPointer ? pointer : 4;
  // Masking keeps a sign-extended handle such as 0xFFFFFFFFFFFFFFFF as 0xFFFFFFFF, which passes
  // Put's 32-bit check. An 8-byte handle field takes the value unchanged.
  const uint64_t handle = handleSize == 4 ? (fields.Handle & UINT32_MAX) : fields.Handle;
  Put(bytes, layout.Handle, handle, handleSize, "item");
  // The casts turn negative values into their 32-bit two's-complement form, so -1 is stored as
  // 0xFFFFFFFF instead of being rejected.
  Put(bytes, layout.SubItem, static_cast<uint32_t>(fields.SubItem), 4, "iSubItem");
  // In a 32-bit layout the text pointer is 4 bytes wide, so an address above 0xFFFFFFFF throws.
  Put(bytes, layout.Text, fields.Text, pointer, "pszText");
  Put(bytes, layout.TextMax, static_cast<uint32_t>(fields.TextMax), 4, "cchTextMax");
  return bytes;
}

uint64_t TextPointerOf(const StructureLayout& layout, const uint8_t* bytes) {
  return Get(bytes, layout.Text, PointerSize(layout.Bitness));
}

int32_t FormatOf(const StructureLayout& layout, const uint8_t* bytes) {
  // A layout without the field reads as 0. Among the tables here, only the list-view column
  // layouts have Format and Width.
  return layout.Format == kAbsentField ? 0 : static_cast<int32_t>(Get(bytes, layout.Format, 4));
}

int32_t WidthOf(const StructureLayout& layout, const uint8_t* bytes) {
  return layout.Width == kAbsentField ? 0 : static_cast<int32_t>(Get(bytes, layout.Width, 4));
}

}  // namespace quilbo
