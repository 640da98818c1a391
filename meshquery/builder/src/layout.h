#pragma once

#include "tree_builder.h"

#include <cstdint>

namespace meshquery::build
{

// Writes a built tree in the arrays of meshquery.h: node 0 is the root, the two children of a node are
// adjacent rows and the pairs come in depth-first order (left subtree before right); every node gets
// the exact box of the triangle boxes below it (`boxes`: 6 doubles a triangle, see records.h).
// nodeMin and nodeMax take 3 doubles a node, nodes 4 int32 a node (left, right, first, count),
// triangleIds one int32 a leaf entry. Throws std::bad_alloc when memory runs out.
void writeDepthFirst(const BuiltTree& tree, const double* boxes, double* nodeMin, double* nodeMax,
                     int32_t* nodes, int32_t* triangleIds);

// Writes the hierarchy of an empty mesh: one leaf without entries and a zero box.
void writeEmpty(double* nodeMin, double* nodeMax, int32_t* nodes);

} // namespace meshquery::build
