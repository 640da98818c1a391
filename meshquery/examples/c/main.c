/*
 * The smallest meshquery program: the closest triangle of a tetrahedron, and the distance to it,
 * for three points. The hierarchy is a single leaf holding every triangle, which is all a mesh
 * this small needs.
 */
#include <meshquery/meshquery.h>
#include <meshquery/version.h>

#include <stdint.h>
#include <stdio.h>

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
    /* One node, the root, a leaf (left < 0) owning entries 0..3; its box encloses the mesh. */
    static const double node_min[3] = {0, 0, 0};
    static const double node_max[3] = {1, 1, 1};
    static const int32_t nodes[4] = {-1, -1, 0, TRIANGLE_COUNT};
    static const int32_t triangle_ids[TRIANGLE_COUNT] = {0, 1, 2, 3};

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

    printf("meshquery %s\n", MESHQUERY_VERSION_STRING);
    for (int i = 0; i < POINT_COUNT; ++i)
    {
        const double* p = points + 3 * i;
        printf("(%g, %g, %g): triangle %lld at distance %.6f\n", p[0], p[1], p[2], (long long)indices[i],
               distances[i]);
    }
    return 0;
}
