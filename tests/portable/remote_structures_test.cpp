/*
 * Checks the byte layouts for list view, tree view, tab and combo box item structures in a target
 * of either pointer size, and the reading of zero-terminated strings from another process's
 * memory. LayOutStructure writes StructureFields at a layout's offsets, and accessors such as
 * TextPointerOf, FormatOf and WidthOf read fields back. ReadZeroTerminated fetches memory page by
 * page through a callback. FakeMemory plays that callback and logs each read, so the tests can
 * check how much was fetched.
 */
#include "portable/remote_structures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace quilbo {
namespace {

// Rebuilds a little-endian field of size bytes at offset; at() throws if the field runs past the
// end.
uint64_t Field(const StructureBytes& bytes, uint32_t offset, unsigned size) {
  uint64_t value = 0;
  for (unsigned k = 0; k < size; ++k) value |= uint64_t{bytes.at(offset + k)} << (8 * k);
  return value;
}

// The offsets are the platform headers' own, written down for both pointer
// sizes, so a 64-bit reader lays out what a 32-bit list view expects.
TEST(RemoteStructures, ListViewItemInBothLayouts) {
  // Designated initialisers leave every other field at its default.
  StructureFields fields{.Mask = 1, .Handle = 7, .SubItem = 2, .Text = 0x12345678, .TextMax = 1024};
  StructureBytes small = LayOutStructure(ListViewItemLayout(TargetBitness::Bits32), fields);
  // The 32-bit layout is 60 bytes, with Text at offset 20 and TextMax right after it at 24.
  ASSERT_EQ(small.size(), 60u);
  EXPECT_EQ(Field(small, 0, 4), 1u);
  EXPECT_EQ(Field(small, 4, 4), 7u);
  EXPECT_EQ(Field(small, 8, 4), 2u);
  EXPECT_EQ(Field(small, 20, 4), 0x12345678u);
  EXPECT_EQ(Field(small, 24, 4), 1024u);

  // A value above 32 bits, which only the 64-bit layout can hold.
  fields.Text = 0x7FF612345678;
  StructureBytes large = LayOutStructure(ListViewItemLayout(TargetBitness::Bits64), fields);
  // In the 64-bit layout the pointer is aligned to 8, so 4 padding bytes at 20 push Text to 24 and
  // TextMax to 32, and the size grows to 88.
  ASSERT_EQ(large.size(), 88u);
  EXPECT_EQ(Field(large, 8, 4), 2u);
  EXPECT_EQ(Field(large, 20, 4), 0u);  // padding before the pointer
  EXPECT_EQ(Field(large, 24, 8), 0x7FF612345678u);
  EXPECT_EQ(Field(large, 32, 4), 1024u);
  // TextPointerOf reads the pointer back at the layout's own offset and width.
  EXPECT_EQ(TextPointerOf(ListViewItemLayout(TargetBitness::Bits64), large.data()),
            0x7FF612345678u);
}

TEST(RemoteStructures, EveryStructureSizeTextAndLengthOffsets) {
  struct Expected {
    uint32_t size, text, textMax;
  };
  using Getter = const StructureLayout& (*)(TargetBitness);
  // For each structure: size, Text offset and TextMax offset for 32-bit, then the same for 64-bit.
  const std::map<std::string, std::pair<Getter, std::pair<Expected, Expected>>> cases = {
      {"LVCOLUMNW", {&ListViewColumnLayout, {{44, 12, 16}, {56, 16, 24}}}},
      {"TVITEMW", {&TreeViewItemLayout, {{40, 16, 20}, {56, 24, 32}}}},
      {"TCITEMW", {&TabItemLayout, {{28, 12, 16}, {40, 16, 24}}}},
      {"COMBOBOXEXITEMW", {&ComboBoxExItemLayout, {{36, 8, 12}, {56, 16, 24}}}},
  };
  for (const auto& [name, entry] : cases) {
    SCOPED_TRACE(name);
    const auto& [layoutOf, expected] = entry;
    for (auto [bitness, want] : {std::pair{TargetBitness::Bits32, expected.first},
                                 std::pair{TargetBitness::Bits64, expected.second}}) {
      // Text is pointer-sized, so it is checked over 4 or 8 bytes.
      const unsigned pointer = bitness == TargetBitness::Bits32 ? 4 : 8;
      StructureBytes bytes =
          LayOutStructure(layoutOf(bitness), {.Mask = 9, .Text = 0xABCDEF01, .TextMax = 1024});
      ASSERT_EQ(bytes.size(), want.size);
      EXPECT_EQ(Field(bytes, 0, 4), 9u);
      EXPECT_EQ(Field(bytes, want.text, pointer), 0xABCDEF01u);
      EXPECT_EQ(Field(bytes, want.textMax, 4), 1024u);
      EXPECT_EQ(TextPointerOf(layoutOf(bitness), bytes.data()), 0xABCDEF01u);
    }
  }
}

TEST(RemoteStructures, ItemHandlesFollowThePointerSize) {
  // hItem of a tree item and iItem of a combo box item are pointer-sized.
  StructureBytes small =
      LayOutStructure(TreeViewItemLayout(TargetBitness::Bits32), {.Handle = 0xFFFFFFFF80001234});
  EXPECT_EQ(Field(small, 4, 4), 0x80001234u);  // a sign-extended 32-bit handle keeps its low half
  // The next field starts at 8 and must stay zero, so nothing of the handle's high half spills
  // into it.
  EXPECT_EQ(Field(small, 8, 4), 0u);
  StructureBytes large =
      LayOutStructure(TreeViewItemLayout(TargetBitness::Bits64), {.Handle = 0x1122334455667788});
  // In the 64-bit layout the handle is aligned to 8 and fills all eight bytes.
  EXPECT_EQ(Field(large, 8, 8), 0x1122334455667788u);
  StructureBytes combo =
      LayOutStructure(ComboBoxExItemLayout(TargetBitness::Bits64), {.Handle = 3});
  EXPECT_EQ(Field(combo, 8, 8), 3u);
}

TEST(RemoteStructures, ColumnFormatAndWidthReadBack) {
  for (TargetBitness bitness : {TargetBitness::Bits32, TargetBitness::Bits64}) {
    const StructureLayout& layout = ListViewColumnLayout(bitness);
    // The same byte positions serve both layouts, so fmt is at 4 and cx at 8 in each. The two cx
    // bytes are little-endian: 0x012C = 300.
    StructureBytes bytes = LayOutStructure(layout, {.Mask = 7, .SubItem = 1});
    bytes[4] = 2;     // fmt: centre
    bytes[8] = 0x2C;  // cx: 300
    bytes[9] = 0x01;
    EXPECT_EQ(FormatOf(layout, bytes.data()), 2);
    EXPECT_EQ(WidthOf(layout, bytes.data()), 300);
  }
}

TEST(RemoteStructures, RefusesWhatTheLayoutCannotHold) {
  // The tab item layout cannot hold a SubItem, so a nonzero one throws.
  EXPECT_THROW(LayOutStructure(TabItemLayout(TargetBitness::Bits64), {.SubItem = 1}),
               std::invalid_argument);
  // A Text of 1 << 32 does not fit a 32-bit pointer and throws.
  EXPECT_THROW(LayOutStructure(ListViewItemLayout(TargetBitness::Bits32), {.Text = 1ull << 32}),
               std::invalid_argument);
}

// A pretend target: memory with a terminator placed at will; every read is logged.
struct FakeMemory {
  uint64_t base;
  std::string content;
  std::vector<std::pair<uint64_t, size_t>> reads;
  // Copies size bytes starting at address, shifted by base. Any byte outside content throws, so a
  // read that goes too far fails the test.
  void operator()(uint64_t address, char* into, size_t size) {
    reads.emplace_back(address, size);
    for (size_t k = 0; k < size; ++k) {
      uint64_t at = address + k - base;
      if (at >= content.size()) throw std::out_of_range("read beyond the target's memory");
      into[k] = content[at];
    }
  }
};

TEST(ReadZeroTerminated, StopsAtThePageHoldingTheTerminator) {
  // Terminator 3 bytes before the page end: exactly one read, to that page's end.
  FakeMemory memory{0x10000, std::string(4096, 'x'), {}};
  memory.content[4093] = '\0';
  const uint64_t start = 0x10000 + 100;
  // The start is 100 bytes into a page-aligned block. The one read runs to the page end, 4096 -
  // 100 = 3996 bytes, and finds the zero at 4093, giving 4093 - 100 = 3993 bytes of text.
  std::string text = ReadZeroTerminated(start, 1, std::ref(memory));
  EXPECT_EQ(text.size(), 3993u);
  ASSERT_EQ(memory.reads.size(), 1u);
  EXPECT_EQ(memory.reads[0], (std::pair<uint64_t, size_t>{start, 3996}));
}

TEST(ReadZeroTerminated, LongStringsGoOnPageByPage) {
  FakeMemory memory{0x20000, std::string(3 * 4096, 'y'), {}};
  memory.content[2 * 4096 + 10] = '\0';
  // Starting 4000 bytes into the first page gives three reads: 96 bytes, a full page at 0x21000,
  // then the third page, whose byte 10 is the terminator.
  std::string text = ReadZeroTerminated(0x20000 + 4000, 1, std::ref(memory));
  EXPECT_EQ(text, std::string(2 * 4096 + 10 - 4000, 'y'));
  ASSERT_EQ(memory.reads.size(), 3u);
  EXPECT_EQ(memory.reads[1], (std::pair<uint64_t, size_t>{0x21000, 4096}));
}

TEST(ReadZeroTerminated, TextWithoutTerminatorEndsAtTheLimit) {
  struct Case {
    unsigned unitSize;
    size_t limit;
    size_t expected;
  };
  // With unitSize 2, a limit of 10001 is cut to 10000 bytes of whole characters. The last case
  // reads right up to kMaxTerminatedBytes.
  for (const Case& c : {Case{1, 10000, 10000}, Case{2, 10001, 10000},
                        Case{2, kMaxTerminatedBytes, kMaxTerminatedBytes}}) {
    // The memory reaches well past every limit, so only the limit stops the read.
    FakeMemory memory{0x50000, std::string(kMaxTerminatedBytes + 3 * 4096, 'z'), {}};
    std::string text = ReadZeroTerminated(0x50000 + 7, c.unitSize, std::ref(memory), c.limit);
    EXPECT_EQ(text.size(), c.expected) << c.limit;
    size_t read = 0;
    for (const auto& piece : memory.reads) read += piece.second;
    EXPECT_EQ(read, c.expected) << "nothing beyond the limit is read";
  }
}

TEST(ReadZeroTerminated, AddressZeroReadsNothing) {
  FakeMemory memory{0x10000, "", {}};
  // Address zero counts as no string and is never read.
  EXPECT_EQ(ReadZeroTerminated(0, 2, std::ref(memory)), "");
  EXPECT_TRUE(memory.reads.empty());
}

TEST(ReadZeroTerminated, WideCharactersNeedTwoZeroBytesOnACharacterBoundary) {
  // "A\u0100" in UTF-16LE: 41 00 00 01 - the zero pair at offset 1 is no terminator.
  FakeMemory memory{0x30000, std::string(4096, '\0'), {}};
  memory.content.replace(0, 4, std::string("\x41\x00\x00\x01", 4));
  std::string text = ReadZeroTerminated(0x30000, 2, std::ref(memory));
  // The zero bytes at offsets 1 and 2 belong to different characters, so reading goes on to the
  // aligned pair at offset 4, which is left out of the text.
  EXPECT_EQ(text, std::string("\x41\x00\x00\x01", 4));
}

TEST(ReadZeroTerminated, WideStringAcrossAPageBoundary) {
  // A string starting one byte before a page end: its characters straddle pages.
  FakeMemory memory{0x40000, std::string(8192, '\0'), {}};
  const size_t offset = 4095;
  memory.content.replace(offset, 6, std::string("a\0b\0c\0", 6));
  // The first read reaches only to the page end, one byte in, and the second covers the next page,
  // so a character split across two pages is still joined.
  std::string text = ReadZeroTerminated(0x40000 + offset, 2, std::ref(memory));
  EXPECT_EQ(text, std::string("a\0b\0c\0", 6));
  EXPECT_EQ(memory.reads.size(), 2u);
}

}  // namespace
}  // namespace quilbo
