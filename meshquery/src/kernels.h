// The four query kernels. Each answers one query against the mesh and its hierarchy, returns
// the query's result value and updates the query's triangle number slot (which the caller sets
// to -1 beforehand). The kernels detect no errors; growing a traversal stack or hit list beyond
// its inline capacity may throw std::bad_alloc.
#pragma once

#include "geometry.h"

#include <cstdint>

namespace meshquery
{

// The caller's mesh arrays (see meshquery.h for their layout) and the geometric tolerance.
struct Mesh
{
    const double* triangles;
    const double* nodeMin;
    const double* nodeMax;
    const int32_t* nodes;
    const int32_t* triangleIds;
    double epsilon;
};

// Mode 0: distance from p to the nearest triangle; ties go to the smaller triangle number.
double closestPointQuery(const Mesh& mesh, Vec3 p, int64_t& slot);

// Mode 1: parameter of the nearest hit of o + t d with epsilon < t <= farLimit, or +infinity.
double rayHitQuery(const Mesh& mesh, Vec3 origin, Vec3 direction, double farLimit, int64_t& slot);

// Mode 2: distance from segment AB to the mesh; 0 when the segment crosses a triangle.
double segmentDistanceQuery(const Mesh& mesh, Vec3 a, Vec3 b, int64_t& slot);

// Mode 3: 1.0 when p is inside the closed mesh by crossing parity, else 0.0.
double insideQuery(const Mesh& mesh, Vec3 p, int64_t& slot);

} // namespace meshquery
