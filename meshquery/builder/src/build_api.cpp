// The C entry points: argument checks with their messages, and the tree handle.
#include "meshquery/build.h"

#include "layout.h"
#include "records.h"
#include "tree_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

struct mqb_tree
{
    meshquery::build::Hierarchy hierarchy;
};

namespace
{

int fail(int code, char* message, size_t size, const char* format, ...)
{
    if (message && size > 0)
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(message, size, format, args);
        va_end(args);
    }
    return code;
}

// The first triangle with a coordinate that is NaN or infinite, or -1.
int64_t firstNonFinite(const double* triangles, int32_t count)
{
    for (int64_t t = 0; t < count; ++t)
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(triangles[9 * t + k]))
                return t;
    return -1;
}

} // namespace

extern "C"
{

    int mqb_abi(void)
    {
        return 1;
    }

    int mqb_build(const double* triangles, int32_t triangle_count, int32_t leaf_size, int max_threads,
                  mqb_tree** out_tree, char* message, size_t message_size)
    {
        if (!out_tree)
            return fail(MQB_INVALID_ARGUMENT, message, message_size, "out_tree is null");
        *out_tree = nullptr;
        if (triangle_count < 0 || triangle_count > MQB_MAX_TRIANGLES)
            return fail(MQB_INVALID_ARGUMENT, message, message_size,
                        "triangle_count is %d; it must be 0 to %d", static_cast<int>(triangle_count),
                        MQB_MAX_TRIANGLES);
        if (leaf_size < 1)
            return fail(MQB_INVALID_ARGUMENT, message, message_size, "leaf_size is %d; it must be 1 or more",
                        static_cast<int>(leaf_size));
        if (triangle_count > 0 && !triangles)
            return fail(MQB_INVALID_ARGUMENT, message, message_size,
                        "triangles is null but triangle_count is %d", static_cast<int>(triangle_count));
        if (triangle_count > 0)
        {
            const int64_t bad = firstNonFinite(triangles, triangle_count);
            if (bad >= 0)
                return fail(MQB_INVALID_ARGUMENT, message, message_size,
                            "triangle %lld has a coordinate that is NaN or infinite",
                            static_cast<long long>(bad));
        }
        try
        {
            auto tree = new mqb_tree;
            try
            {
                if (triangle_count == 0)
                {
                    tree->hierarchy = meshquery::build::emptyHierarchy();
                }
                else
                {
                    const std::vector<double> boxes =
                        meshquery::build::triangleBoxes(triangles, triangle_count);
                    const meshquery::build::BuiltTree built =
                        meshquery::build::buildTree(boxes, leaf_size, std::max(1, max_threads));
                    tree->hierarchy = meshquery::build::depthFirstLayout(built, boxes);
                }
            }
            catch (...)
            {
                delete tree;
                throw;
            }
            *out_tree = tree;
            return MQB_OK;
        }
        catch (const std::bad_alloc&)
        {
            return fail(MQB_OUT_OF_MEMORY, message, message_size,
                        "out of memory while building the hierarchy over %d triangles",
                        static_cast<int>(triangle_count));
        }
    }

    void mqb_tree_sizes(const mqb_tree* tree, int32_t* node_count, int32_t* entry_count)
    {
        if (node_count)
            *node_count = tree ? static_cast<int32_t>(tree->hierarchy.nodes.size() / 4) : 0;
        if (entry_count)
            *entry_count = tree ? static_cast<int32_t>(tree->hierarchy.triangleIds.size()) : 0;
    }

    int mqb_tree_copy(const mqb_tree* tree, double* node_min, double* node_max, int32_t* nodes,
                      int32_t* triangle_ids)
    {
        if (!tree || !node_min || !node_max || !nodes ||
            (!triangle_ids && !tree->hierarchy.triangleIds.empty()))
            return MQB_INVALID_ARGUMENT;
        const meshquery::build::Hierarchy& h = tree->hierarchy;
        std::memcpy(node_min, h.nodeMin.data(), h.nodeMin.size() * sizeof(double));
        std::memcpy(node_max, h.nodeMax.data(), h.nodeMax.size() * sizeof(double));
        std::memcpy(nodes, h.nodes.data(), h.nodes.size() * sizeof(int32_t));
        if (!h.triangleIds.empty())
            std::memcpy(triangle_ids, h.triangleIds.data(), h.triangleIds.size() * sizeof(int32_t));
        return MQB_OK;
    }

    void mqb_tree_free(mqb_tree* tree)
    {
        delete tree;
    }

} // extern "C"
