#pragma once

#include "buffer.h"

#include <cstdint>

namespace meshquery::build
{

// A node as the builder makes it. Children come in pairs: an inner node's children are
// `left` and `left + 1`; a leaf has left = -1. `first` and `count` give the run of leaf entries
// the node's subtree covers.
struct BuildNode
{
    int32_t left;
    int32_t first;
    int32_t count;
};

// The builder's result: node 0 is the root; pairs are numbered in whatever order the threads made
// them (layout.h gives the final numbering). `entries` are the leaf entries, in depth-first order.
struct BuiltTree
{
    Buffer<BuildNode> nodes;
    int32_t nodeCount = 0;
    Buffer<int32_t> entries;
};

// Builds the tree over the triangles with the given exact boxes (6 doubles each, see records.h),
// for at least one triangle. Splits follow split.h: the surface area split at depths below 48 for
// nodes of more than 2 x leafSize triangles, halving by count otherwise. Uses up to `threads`
// threads (the calling one included); the tree does not depend on them.
// Throws std::bad_alloc when memory runs out.
BuiltTree buildTree(const Buffer<double>& boxes, int32_t leafSize, int threads);

} // namespace meshquery::build
