#pragma once
// What the control readers hand to the content viewer, the exports and the
// command-line tool: a list (columns and rows) or a tree of texts. Texts are
// UTF-8, as everywhere in the portable core.
#include <string>
#include <vector>

namespace quilbo {

enum class ColumnAlign { Left, Right, Center };

struct ContentColumn {
  std::string Caption;
  ColumnAlign Align = ColumnAlign::Left;
  int Width = 0;  // pixels, as the source control reported them
};

// Every row carries one text per column (a list without columns has rows of
// one text).
struct ListContent {
  std::vector<ContentColumn> Columns;
  std::vector<std::vector<std::string>> Rows;
};

struct TreeContentNode {
  std::string Text;
  std::vector<TreeContentNode> Children;
};

struct TreeContent {
  std::vector<TreeContentNode> Roots;
};

}  // namespace quilbo
