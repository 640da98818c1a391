// The C entry points: argument checks with their messages, and the tree handle.
#include "meshquery/build.h"

#include "layout.h"
#include "records.h"
#include "tree_builder.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>

// The built tree and the triangle boxes; mqb_tree_copy lays it out straight into the caller's arrays.
struct mqb_tree
{
    // Six doubles a triangle. Kept next to the built tree because mqb_tree_copy computes the node
    // boxes from it.
    meshquery::build::Buffer<double> boxes;
    meshquery::build::BuiltTree built; // no nodes for an empty mesh
};

namespace
{

// Formats the message when there is room for one and hands back `code`, so a check can report and
// return in one statement. vsnprintf cuts a long message to `size` and still ends it with a null
// character.
int fail(int code, char* message, size_t size, const char* format, ...)
{
    // The message is optional: a null buffer or a zero size drops the text, and the code is still
    // returned.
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
    // The 64-bit index matters: at triangle 300,000,000 the offset 9 * t is 2,700,000,000, beyond
    // int32.
    for (int64_t t = 0; t < count; ++t)
        for (int k = 0; k < 9; ++k)
            if (!std::isfinite(triangles[9 * t + k]))
                return t;
    return -1;
}

} // namespace

// clang-format off
extern "C" {
    // clang-format on

    int mqb_abi(void)
    {
        return 1;
    }

    int mqb_build(const double* triangles, int32_t triangle_count, int32_t leaf_size, int max_threads,
                  mqb_tree** out_tree, char* message, size_t message_size)
    {
        // Checked before anything else because the next statement writes through the pointer.
        if (!out_tree)
            return fail(MQB_INVALID_ARGUMENT, message, message_size, "out_tree is null");
        *out_tree = nullptr;
        // From here on *out_tree is null, so each failure return below leaves the caller without a
        // handle to free.
        if (triangle_count < 0 || triangle_count > MQB_MAX_TRIANGLES)
            return fail(MQB_INVALID_ARGUMENT, message, message_size,
                        "triangle_count is %d; it must be 0 to %d", static_cast<int>(triangle_count),
                        MQB_MAX_TRIANGLES);
        if (leaf_size < 1)
            return fail(MQB_INVALID_ARGUMENT, message, message_size, "leaf_size is %d; it must be 1 or more",
                        static_cast<int>(leaf_size));
        // A null array is accepted for an empty mesh, since nothing reads it then.
        if (triangle_count > 0 && !triangles)
            return fail(MQB_INVALID_ARGUMENT, message, message_size,
                        "triangles is null but triangle_count is %d", static_cast<int>(triangle_count));
        if (triangle_count > 0)
        {
            // The build relies on finite input: orderedKey sorts numerically only for finite
            // doubles, and a NaN cost makes an axis lose in the split search.
            const int64_t bad = firstNonFinite(triangles, triangle_count);
            if (bad >= 0)
                return fail(MQB_INVALID_ARGUMENT, message, message_size,
                            "triangle %lld has a coordinate that is NaN or infinite",
                            static_cast<long long>(bad));
        }
        // A C caller cannot catch std::bad_alloc, so it becomes a return code here. Until
        // release() the unique_ptr owns the tree, so a failed build frees what it had and
        // *out_tree stays null.
        try
        {
            // Zero and negative values mean one thread. triangleBoxes divides by this number, so
            // it must be at least 1.
            const int threads = std::max(1, max_threads);
            auto tree = std::make_unique<mqb_tree>();
            // An empty mesh skips the build, because the builder sizes its node array as 2 * count
            // - 1, which is -1 for no triangles. The tree then keeps zero nodes, which
            // mqb_tree_copy tests for.
            if (triangle_count > 0)
            {
                tree->boxes = meshquery::build::triangleBoxes(triangles, triangle_count, threads);
                tree->built = meshquery::build::buildTree(tree->boxes, leaf_size, threads);
            }
            *out_tree = tree.release();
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
        // An empty mesh has no built nodes but reports 1, the row writeEmpty fills, so arrays
        // sized from this call fit mqb_tree_copy. A null tree reports 0.
        if (node_count)
            *node_count = tree ? std::max<int32_t>(1, tree->built.nodeCount) : 0;
        if (entry_count)
            *entry_count = tree ? static_cast<int32_t>(tree->built.entries.size()) : 0;
    }

    int mqb_tree_copy(const mqb_tree* tree, double* node_min, double* node_max, int32_t* nodes,
                      int32_t* triangle_ids)
    {
        // The null test on `tree` must come first, as the last condition reads through it.
        // triangle_ids may be null only when there are no entries to copy.
        if (!tree || !node_min || !node_max || !nodes || (!triangle_ids && tree->built.entries.size() > 0))
            return MQB_INVALID_ARGUMENT;
        // writeDepthFirst starts by reading node 0, so a tree without nodes has to be answered
        // here.
        if (tree->built.nodeCount == 0)
        {
            meshquery::build::writeEmpty(node_min, node_max, nodes);
            return MQB_OK;
        }
        try
        {
            meshquery::build::writeDepthFirst(tree->built, tree->boxes.data(), node_min, node_max, nodes,
                                              triangle_ids);
            return MQB_OK;
        }
        catch (const std::bad_alloc&)
        {
            return MQB_OUT_OF_MEMORY;
        }
    }

    void mqb_tree_free(mqb_tree* tree)
    {
        delete tree;
    }

} // extern "C"
