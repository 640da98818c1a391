#pragma once

#include "tree_builder.h"

#include <cstdint>
#include <vector>

namespace meshquery::build
{

// The hierarchy in the arrays of meshquery.h: 3 doubles a node for each corner, 4 int32 a node
// (left, right, first, count), one int32 a leaf entry.
struct Hierarchy
{
    std::vector<double> nodeMin;
    std::vector<double> nodeMax;
    std::vector<int32_t> nodes;
    std::vector<int32_t> triangleIds;
};

// Renumbers a built tree so that node 0 is the root, the two children of a node are adjacent rows
// and the pairs come in depth-first order (left subtree before right), and gives every node the exact
// box of the triangle boxes below it (`boxes`: 6 doubles a triangle, see records.h).
Hierarchy depthFirstLayout(const BuiltTree& tree, const std::vector<double>& boxes);

// The hierarchy of an empty mesh: one leaf without entries and a zero box.
Hierarchy emptyHierarchy();

} // namespace meshquery::build
