#include "layout.h"

#include <algorithm>

namespace meshquery::build
{

Hierarchy depthFirstLayout(const BuiltTree& tree, const std::vector<double>& boxes)
{
    const size_t nodeCount = tree.nodes.size();
    Hierarchy h;
    h.nodeMin.resize(3 * nodeCount);
    h.nodeMax.resize(3 * nodeCount);
    h.nodes.resize(4 * nodeCount);
    h.triangleIds = tree.entries;

    // Rows in depth-first order of the pairs: visiting a node gives its children the next two rows.
    struct Visit
    {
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
        int32_t* row = h.nodes.data() + 4 * static_cast<size_t>(v.row);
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
            stack.push_back({row[1], n.left + 1});
            stack.push_back({row[0], n.left});
        }
        row[2] = n.first;
        row[3] = n.count;
    }

    // Children have higher rows than their parent, so boxes grow from the last row up.
    for (size_t r = nodeCount; r-- > 0;)
    {
        const int32_t* row = h.nodes.data() + 4 * r;
        double* lo = h.nodeMin.data() + 3 * r;
        double* hi = h.nodeMax.data() + 3 * r;
        if (row[0] < 0)
        {
            const int32_t* ids = h.triangleIds.data() + row[2];
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = boxes[6 * static_cast<size_t>(ids[0]) + a];
                hi[a] = boxes[6 * static_cast<size_t>(ids[0]) + 3 + a];
            }
            for (int32_t i = 1; i < row[3]; ++i)
            {
                const double* box = boxes.data() + 6 * static_cast<size_t>(ids[i]);
                for (int a = 0; a < 3; ++a)
                {
                    lo[a] = std::min(lo[a], box[a]);
                    hi[a] = std::max(hi[a], box[3 + a]);
                }
            }
        }
        else
        {
            const size_t l = static_cast<size_t>(row[0]);
            for (int a = 0; a < 3; ++a)
            {
                lo[a] = std::min(h.nodeMin[3 * l + a], h.nodeMin[3 * (l + 1) + a]);
                hi[a] = std::max(h.nodeMax[3 * l + a], h.nodeMax[3 * (l + 1) + a]);
            }
        }
    }
    return h;
}

Hierarchy emptyHierarchy()
{
    Hierarchy h;
    h.nodeMin.assign(3, 0.0);
    h.nodeMax.assign(3, 0.0);
    h.nodes = {-1, -1, 0, 0};
    return h;
}

} // namespace meshquery::build
