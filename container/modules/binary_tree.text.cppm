// The module `binary_tree.text`: the text forms, as <binary_tree/text.h>,
// <binary_tree/level_order_text.h>, <binary_tree/draw.h>,
// <binary_tree/difference.h> and <binary_tree/dot.h> give them, and
// everything of `binary_tree` (which it exports again). They need
// exceptions. Build: container/modules/build.sh.
module;

#include <binary_tree/difference.h>
#include <binary_tree/dot.h>
#include <binary_tree/draw.h>
#include <binary_tree/level_order_text.h>
#include <binary_tree/text.h>

export module binary_tree.text;

export import binary_tree;

export namespace binary_tree {
using binary_tree::FormatError;
using binary_tree::TextFormatError;
// The bracket form, and printing with operator<< and in GoogleTest.
using binary_tree::kPrintedTextLimit;
using binary_tree::ReadText;
using binary_tree::Subtree;
using binary_tree::SubtreeText;
using binary_tree::WriteText;
using binary_tree::operator<<;
using binary_tree::PrintTo;
// The level-order list, drawings, differences and DOT.
using binary_tree::Draw;
using binary_tree::DrawOptions;
using binary_tree::FirstDifference;
using binary_tree::ReadLevelOrder;
using binary_tree::WriteDot;
using binary_tree::WriteLevelOrder;
}  // namespace binary_tree
