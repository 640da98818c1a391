/*
 * Answers mesh queries with CGAL, so that its timings and results can be set beside those of other
 * engines. Two independent structures sit behind one hidden state: a tree over loose triangles,
 * which serves closest points, rays and segments, and a connected surface mesh with its side test,
 * which serves the inside query. Each builder must have returned true before its queries run,
 * because they dereference the optionals unchecked. The queries hand a per-row lambda to the
 * shared runner, which reads the built structure and writes only row i of the answers.
 */
#include "cgal_peer.h"

#include <CGAL/AABB_face_graph_triangle_primitive.h>
#include <CGAL/AABB_traits.h>
#include <CGAL/AABB_tree.h>
#include <CGAL/AABB_triangle_primitive.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Side_of_triangle_mesh.h>
#include <CGAL/Surface_mesh.h>

#include <cmath>
#include <limits>
#include <optional>

namespace mqbench
{
namespace
{

using Kernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using Point = Kernel::Point_3;
using Vector = Kernel::Vector_3;
using Triangle = Kernel::Triangle_3;
using Ray = Kernel::Ray_3;
using Segment = Kernel::Segment_3;
using TriangleIterator = std::vector<Triangle>::const_iterator;
// Each primitive keeps a copy of its triangle (CacheDatum): the tree reads the triangles in its
// own order instead of through the iterator into the input order.
using Primitive = CGAL::AABB_triangle_primitive<Kernel, TriangleIterator, CGAL::Tag_true>;
using Tree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, Primitive>>;
using SurfaceMesh = CGAL::Surface_mesh<Point>;
// Side_of_triangle_mesh's tree over the surface mesh's faces, each primitive with a copy of its
// triangle (CacheDatum) rather than one looked up through the mesh's vertices on every test.
using FacePrimitive =
    CGAL::AABB_face_graph_triangle_primitive<SurfaceMesh, CGAL::Default, CGAL::Tag_true, CGAL::Tag_true>;
using FaceTree = CGAL::AABB_tree<CGAL::AABB_traits<Kernel, FacePrimitive>>;
using SideOf = CGAL::Side_of_triangle_mesh<SurfaceMesh, Kernel, CGAL::Default, FaceTree>;

// Row r starts at value 3 * r, so row 4 reads values 12, 13 and 14. There is no bounds check.
Point point_at(const std::vector<double>& values, size_t row)
{
    return Point(values[3 * row], values[3 * row + 1], values[3 * row + 2]);
}

} // namespace

// Members are destroyed in reverse order, so the declaration order matters: side_of refers to
// surface, and tree holds iterators into triangles. Each user must go before what it points to.
struct CgalPeer::Impl
{
    std::vector<Triangle> triangles;
    std::optional<Tree> tree;
    std::optional<SurfaceMesh> surface;
    std::optional<SideOf> side_of;
};

CgalPeer::CgalPeer() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr can only delete Impl where it is a
// complete type.
CgalPeer::~CgalPeer() = default;

void CgalPeer::release()
{
    // Same order as destruction: each structure goes before the data it refers to.
    impl_->side_of.reset();
    impl_->surface.reset();
    impl_->tree.reset();
    impl_->triangles = {};
}

bool CgalPeer::build_tree(const Mesh& mesh, BuildCost& cost, std::string& error)
{
    // The old tree goes first, since its primitives hold iterators that the next assignment
    // invalidates. The inside structures are left alone.
    impl_->tree.reset();
    impl_->triangles = {};
    MemoryMeter meter;
    meter.begin();
    const size_t count = static_cast<size_t>(mesh.triangle_count());
    impl_->triangles.reserve(count);
    for (size_t t = 0; t < count; ++t)
    {
        // Corner k of triangle t is row 3 * t + k: triangle 2 takes rows 6, 7 and 8, which are
        // values 18 to 26.
        impl_->triangles.emplace_back(point_at(mesh.triangles, 3 * t), point_at(mesh.triangles, 3 * t + 1),
                                      point_at(mesh.triangles, 3 * t + 2));
    }
    // The iterators are taken once the vector is full. Adding triangles later could reallocate it
    // and leave the tree dangling.
    impl_->tree.emplace(impl_->triangles.cbegin(), impl_->triangles.cend());
    // CGAL defers construction until a query needs it; asking for it here puts the work inside the
    // measurement and ahead of the threaded queries.
    impl_->tree->build();
    const bool accelerated = impl_->tree->accelerate_distance_queries();
    cost = meter.finish();
    if (!accelerated)
    {
        error = "CGAL could not build the distance-query accelerator";
        return false;
    }
    return true;
}

bool CgalPeer::build_inside(const Mesh& mesh, BuildCost& cost, std::string& error)
{
    impl_->side_of.reset();
    impl_->surface.reset();
    // Checked after the old structures are dropped, so a refused mesh leaves nothing to query, and
    // cost stays unwritten.
    if (!mesh.closed())
    {
        error = "inside tests need a closed mesh";
        return false;
    }
    MemoryMeter meter;
    meter.begin();
    SurfaceMesh& surface = impl_->surface.emplace();
    const size_t vertex_count = mesh.vertices.size() / 3;
    surface.reserve(static_cast<SurfaceMesh::size_type>(vertex_count), 0,
                    static_cast<SurfaceMesh::size_type>(mesh.faces.size()));
    // The surface starts empty, so vertex v receives index v and the entries of mesh.faces can be
    // used unchanged below.
    for (size_t v = 0; v < vertex_count; ++v)
    {
        surface.add_vertex(point_at(mesh.vertices, v));
    }
    // Writing the bound as f + 2 avoids unsigned wraparound on an empty list and ignores an
    // incomplete last triple: with 7 indices, f takes 0 and 3 only.
    for (size_t f = 0; f + 2 < mesh.faces.size(); f += 3)
    {
        const auto face = surface.add_face(SurfaceMesh::Vertex_index(mesh.faces[f]),
                                           SurfaceMesh::Vertex_index(mesh.faces[f + 1]),
                                           SurfaceMesh::Vertex_index(mesh.faces[f + 2]));
        // CGAL returns the null face when a face cannot be joined on, for example when two faces
        // run along a shared edge in the same direction.
        if (face == SurfaceMesh::null_face())
        {
            error = "the closed mesh is not a valid oriented surface";
            return false;
        }
    }
    // The side test keeps referring to this surface, so the surface must stay in place as long as
    // side_of exists.
    SideOf& side_of = impl_->side_of.emplace(surface);
    // The first row of the node boxes supplies the query point, its centre: bounds 2 and 6 give 4.
    // A point outside the mesh's bounding box would be answered without building the tree.
    const double* lo = mesh.node_min.data();
    const double* hi = mesh.node_max.data();
    (void)side_of(Point(0.5 * (lo[0] + hi[0]), 0.5 * (lo[1] + hi[1]), 0.5 * (lo[2] + hi[2])));
    cost = meter.finish();
    return true;
}

void CgalPeer::closest(const Workload& work, int threads, Answers& out) const
{
    const Tree& tree = *impl_->tree;
    const TriangleIterator first = impl_->triangles.cbegin();
    run_queries(work.count, threads,
                [&](int i)
                {
                    const Point p = point_at(work.points, static_cast<size_t>(i));
                    const auto [q, primitive] = tree.closest_point_and_primitive(p);
                    out.distances[i] = std::sqrt(CGAL::to_double(CGAL::squared_distance(p, q)));
                    // The primitive id is an iterator into triangles, so the difference is the
                    // triangle's number in input order, however the tree arranged it.
                    out.indices[i] = primitive - first;
                });
}

void CgalPeer::rays(const Workload& work, int threads, Answers& out) const
{
    const Tree& tree = *impl_->tree;
    const TriangleIterator first = impl_->triangles.cbegin();
    run_queries(work.count, threads,
                [&](int i)
                {
                    const size_t row = static_cast<size_t>(i);
                    const Point o = point_at(work.points, row);
                    const Vector d(work.aux[3 * row], work.aux[3 * row + 1], work.aux[3 * row + 2]);
                    // The search has no far limit and starts at the origin itself; the limit is
                    // applied to the result afterwards.
                    const auto hit = tree.first_intersection(Ray(o, d));
                    double t = std::numeric_limits<double>::infinity();
                    int64_t index = -1;
                    if (hit)
                    {
                        Point at = o;
                        // The pointer form of boost::get yields null on a type mismatch instead of
                        // throwing, which lets the two result types be tried in turn.
                        if (const Point* p = boost::get<Point>(&hit->first))
                        {
                            at = *p;
                        }
                        else if (const Segment* s = boost::get<Segment>(&hit->first))
                        {
                            // A ray lying in a triangle's plane meets it along a segment; take the
                            // end nearer to the origin.
                            at = CGAL::squared_distance(o, s->source()) <=
                                         CGAL::squared_distance(o, s->target())
                                     ? s->source()
                                     : s->target();
                        }
                        // Projects the hit onto d, giving t in units of d's length: from the
                        // origin with d = (0, 0, 2), a hit at (0, 0, 6) gives 12 / 4 = 3.
                        t = CGAL::to_double((at - o) * d) / CGAL::to_double(d * d);
                        index = hit->second - first;
                        // A hit exactly at the limit is kept. One beyond it becomes a miss, and no
                        // nearer hit is lost because this was the first.
                        if (t > work.max_distances[row])
                        {
                            t = std::numeric_limits<double>::infinity();
                            index = -1;
                        }
                    }
                    out.distances[i] = t;
                    out.indices[i] = index;
                });
}

void CgalPeer::segment_crossings(const Workload& work, int threads, Answers& out) const
{
    const Tree& tree = *impl_->tree;
    run_queries(work.count, threads,
                [&](int i)
                {
                    const size_t row = static_cast<size_t>(i);
                    const Segment s(point_at(work.points, row), point_at(work.aux, row));
                    // Here aux holds end points, not directions. A zero-length segment counts as
                    // not crossing, and the short circuit keeps it away from the tree.
                    const bool crosses = !s.is_degenerate() && tree.do_intersect(s);
                    out.distances[i] = crosses ? 0.0 : 1.0;
                    out.indices[i] = -1;
                });
}

void CgalPeer::inside(const Workload& work, int threads, Answers& out) const
{
    const SideOf& side_of = *impl_->side_of;
    run_queries(work.count, threads,
                [&](int i)
                {
                    // The threads can share side_of because build_inside has already triggered its
                    // lazy tree construction.
                    const CGAL::Bounded_side side = side_of(point_at(work.points, static_cast<size_t>(i)));
                    out.distances[i] =
                        side == CGAL::ON_BOUNDED_SIDE ? 1.0 : (side == CGAL::ON_BOUNDARY ? 0.5 : 0.0);
                    out.indices[i] = -1;
                });
}

} // namespace mqbench
