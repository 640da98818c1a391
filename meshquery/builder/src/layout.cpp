/*
 * Flattens a built tree into the caller's arrays in two passes. The first walks from the root with
 * an explicit stack and renumbers the nodes, the second fills in their boxes from the last row to
 * the first. The second pass depends on the numbering of the first, where a child's row is always
 * higher than its parent's.
 */
#include "layout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace meshquery::build
{

void writeDepthFirst(const BuiltTree& tree, const double* boxes, double* nodeMin, double* nodeMax,
                     int32_t* nodes, int32_t* triangleIds)
{
    const size_t nodeCount = static_cast<size_t>(tree.nodeCount);
    // Renumbering touches nodes only, so `first` and `count` keep pointing at the right entries.
    std::memcpy(triangleIds, tree.entries.data(), tree.entries.size() * sizeof(int32_t));

    // Rows in depth-first order of the pairs: visiting a node gives its children the next two rows.
    struct Visit
    {
        // Index in the output arrays, as opposed to `built`, the index in tree.nodes.
        int32_t row;
        int32_t built;
    };
    std::vector<Visit> stack{{0, 0}};
    int32_t nextRow = 1;
    while (!stack.empty())
    {
        const Visit v = stack.back();
        stack.pop_back();
        const BuildNode& n = tree.nodes[v.built];
        int32_t* row = nodes + 4 * static_cast<size_t>(v.row);
        if (n.left < 0)
        {
            row[0] = -1;
            row[1] = -1;
        }
        else
        {
            row[0] = nextRow;
            row[1] = nextRow + 1;
            nextRow += 2;
            // The right child is pushed first so that the left one is popped first. If both
            // children of the root are split, the root takes rows 1 and 2, the left child's pair 3
            // and 4; the right child's pair follows the whole left subtree.
            stack.push_back({row[1], n.left + 1});
            stack.push_back({row[0], n.left});
        }
        // Inner nodes get their range too: it spans the entries of the whole subtree.
        row[2] = n.first;
        row[3] = n.count;
    }

    // Children have higher rows than their parent, so boxes grow from the last row up.
    for (size_t r = nodeCount; r-- > 0;)
    {
        const int32_t* row = nodes + 4 * r;
        double* lo = nodeMin + 3 * r;
        double* hi = nodeMax + 3 * r;
        if (row[0] < 0)
        {
            // The box starts from the first entry, so a leaf here must hold at least one triangle.
            const int32_t* ids = triangleIds + row[2];
            const double* box = boxes + 6 * static_cast<size_t>(ids[0]);
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = box[a];
                hi[a] = box[3 + a];
            }
            for (int32_t i = 1; i < row[3]; ++i)
            {
                box = boxes + 6 * static_cast<size_t>(ids[i]);
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], box[a]);
                    hi[a] = std::max(hi[a], box[3 + a]);
                }
            }
        }
        else
        {
            // Both child rows are already final, and the right one is l + 1 because pairs are
            // adjacent.
            const size_t l = static_cast<size_t>(row[0]);
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(nodeMin[3 * l + a], nodeMin[3 * (l + 1) + a]);
                hi[a] = std::max(nodeMax[3 * l + a], nodeMax[3 * (l + 1) + a]);
            }
        }
    }
}

void writeEmpty(double* nodeMin, double* nodeMax, int32_t* nodes)
{
    for (int a = 0; a < 3; ++a)
        nodeMin[a] = nodeMax[a] = 0.0;
    const int32_t leaf[4] = {-1, -1, 0, 0};
    std::memcpy(nodes, leaf, sizeof leaf);
}

} // namespace meshquery::build
