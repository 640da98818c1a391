/*
 * The smallest meshquery program: the closest triangle of a tetrahedron, and the distance to it,
 * for three points. libmeshquery_build builds the hierarchy (leaves of one triangle, so even this
 * small mesh gets a real tree); libmeshquery answers the queries.
 */
#include <meshquery/build.h>
#include <meshquery/meshquery.h>
#include <meshquery/version.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

enum
{
    TRIANGLE_COUNT = 4,
    POINT_COUNT = 3
};

int main(void)
{
    /* The tetrahedron with corners at the origin and on the three axes, 9 doubles a triangle. */
    static const double triangles[9 * TRIANGLE_COUNT] = {
        0, 0, 0, 0, 1, 0, 1, 0, 0, /* 0: in the plane z = 0 */
        0, 0, 0, 1, 0, 0, 0, 0, 1, /* 1: in the plane y = 0 */
        0, 0, 0, 0, 0, 1, 0, 1, 0, /* 2: in the plane x = 0 */
        1, 0, 0, 0, 1, 0, 0, 0, 1, /* 3: the slanted face x + y + z = 1 */
    };
    /* The hierarchy: build it, ask for its sizes, copy it into arrays of our own, free it. */
    char message[256];
    mqb_tree* tree = NULL;
    if (mqb_build(triangles, TRIANGLE_COUNT, 1, 1, &tree, message, sizeof message) != MQB_OK)
    {
        fprintf(stderr, "mqb_build failed: %s\n", message);
        return 1;
    }
    int32_t node_count = 0, entry_count = 0;
    mqb_tree_sizes(tree, &node_count, &entry_count);
    double* node_min = malloc(3 * sizeof(double) * (size_t)node_count);
    double* node_max = malloc(3 * sizeof(double) * (size_t)node_count);
    int32_t* nodes = malloc(4 * sizeof(int32_t) * (size_t)node_count);
    int32_t* triangle_ids = malloc(sizeof(int32_t) * (size_t)entry_count);
    if (!node_min || !node_max || !nodes || !triangle_ids ||
        mqb_tree_copy(tree, node_min, node_max, nodes, triangle_ids) != MQB_OK)
    {
        fprintf(stderr, "cannot copy the hierarchy\n");
        return 1;
    }
    mqb_tree_free(tree);

    static const double points[3 * POINT_COUNT] = {
        0.2,  0.2,  -2.0, /* below the base */
        1.0,  1.0,  1.0,  /* beyond the slanted face */
        -1.0, 0.25, 0.25,
    };
    double distances[POINT_COUNT];
    int64_t indices[POINT_COUNT];

    if (mi_cpu_abi() != MESHQUERY_VERSION_MAJOR)
    {
        fprintf(stderr, "libmeshquery speaks interface %d, this program was built for %d\n", mi_cpu_abi(),
                MESHQUERY_VERSION_MAJOR);
        return 1;
    }
    /* Mode 0: closest point. Rays and segments are not asked, so their arrays are null. */
    int threads = mi_cpu_query(0, triangles, node_min, node_max, nodes, triangle_ids, TRIANGLE_COUNT, points,
                               NULL, NULL, POINT_COUNT, 0.0, 1, distances, indices);
    if (threads < 1)
    {
        fprintf(stderr, "mi_cpu_query failed: %d\n", threads);
        return 1;
    }

    free(node_min);
    free(node_max);
    free(nodes);
    free(triangle_ids);

    printf("meshquery %s\n", MESHQUERY_VERSION_STRING);
    for (int i = 0; i < POINT_COUNT; ++i)
    {
        const double* p = points + 3 * i;
        printf("(%g, %g, %g): triangle %lld at distance %.6f\n", p[0], p[1], p[2], (long long)indices[i],
               distances[i]);
    }
    return 0;
}
