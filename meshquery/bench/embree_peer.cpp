#include "embree_peer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace mqbench
{
namespace
{

template <typename T> struct V3
{
    T x, y, z;
};

template <typename T> V3<T> operator-(V3<T> a, V3<T> b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
template <typename T> V3<T> operator+(V3<T> a, V3<T> b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
template <typename T> V3<T> operator*(V3<T> a, T s)
{
    return {a.x * s, a.y * s, a.z * s};
}
template <typename T> T dot(V3<T> a, V3<T> b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
template <typename T> V3<T> cross(V3<T> a, V3<T> b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Vertex k of triangle t of a soup of 9 values per triangle, less the query point p.
template <typename T, typename S> V3<T> relative(const S* t, int k, V3<T> p)
{
    return V3<T>{static_cast<T>(t[3 * k]), static_cast<T>(t[3 * k + 1]), static_cast<T>(t[3 * k + 2])} - p;
}

// Squared distance from the origin to the triangle (a, b, c): the query point has been moved to
// the origin, which keeps single precision accurate near the surface however far the mesh is
// from the world origin. The usual closest point by Voronoi regions of the vertices, edges and
// face.
template <typename T> T squared_distance_from_origin(V3<T> a, V3<T> b, V3<T> c)
{
    const V3<T> ab = b - a;
    const V3<T> ac = c - a;
    const T d1 = -dot(ab, a);
    const T d2 = -dot(ac, a);
    if (d1 <= T(0) && d2 <= T(0))
    {
        return dot(a, a);
    }
    const T d3 = -dot(ab, b);
    const T d4 = -dot(ac, b);
    if (d3 >= T(0) && d4 <= d3)
    {
        return dot(b, b);
    }
    const T vc = d1 * d4 - d3 * d2;
    if (vc <= T(0) && d1 >= T(0) && d3 <= T(0))
    {
        const V3<T> q = a + ab * (d1 / (d1 - d3));
        return dot(q, q);
    }
    const T d5 = -dot(ab, c);
    const T d6 = -dot(ac, c);
    if (d6 >= T(0) && d5 <= d6)
    {
        return dot(c, c);
    }
    const T vb = d5 * d2 - d1 * d6;
    if (vb <= T(0) && d2 >= T(0) && d6 <= T(0))
    {
        const V3<T> q = a + ac * (d2 / (d2 - d6));
        return dot(q, q);
    }
    const T va = d3 * d6 - d5 * d4;
    if (va <= T(0) && (d4 - d3) >= T(0) && (d5 - d6) >= T(0))
    {
        const V3<T> q = b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
        return dot(q, q);
    }
    const T denom = va + vb + vc;
    if (!(denom != T(0)))
    {
        // Zero-area triangle: the nearest of its vertices is close enough for a peer.
        return std::min(dot(a, a), std::min(dot(b, b), dot(c, c)));
    }
    const V3<T> q = a + ab * (vb / denom) + ac * (vc / denom);
    return dot(q, q);
}

// Per-query state of the closest-point callback: the query point, Embree's own single-precision
// vertices (unshared, 9 floats per triangle) and the best triangle so far.
struct ClosestState
{
    V3<float> p;
    const float* vertices;
    float best_d2;
    unsigned best;
};

// True when the bounding box of (a, b, c) is at least sqrt(bound) from the origin, so no point of
// the triangle can beat the best distance so far: a few min/max instead of the full closest
// point (Embree's leaves hold several triangles and call back for each).
template <typename T> bool box_beyond(V3<T> a, V3<T> b, V3<T> c, T bound)
{
    const T lx = std::min(a.x, std::min(b.x, c.x)), hx = std::max(a.x, std::max(b.x, c.x));
    const T ly = std::min(a.y, std::min(b.y, c.y)), hy = std::max(a.y, std::max(b.y, c.y));
    const T lz = std::min(a.z, std::min(b.z, c.z)), hz = std::max(a.z, std::max(b.z, c.z));
    const T dx = std::max(T(0), std::max(lx, -hx));
    const T dy = std::max(T(0), std::max(ly, -hy));
    const T dz = std::max(T(0), std::max(lz, -hz));
    return dx * dx + dy * dy + dz * dz >= bound;
}

// Measures in single precision on Embree's vertices: near the surface the coordinates relative to
// the query point keep it within the bench's tolerance, and the caller measures the winner again
// in double precision.
bool closest_callback(RTCPointQueryFunctionArguments* args)
{
    auto* state = static_cast<ClosestState*>(args->userPtr);
    const float* t = state->vertices + 9 * static_cast<size_t>(args->primID);
    const V3<float> a = relative(t, 0, state->p);
    const V3<float> b = relative(t, 1, state->p);
    const V3<float> c = relative(t, 2, state->p);
    if (box_beyond(a, b, c, state->best_d2))
    {
        return false;
    }
    const float d2 = squared_distance_from_origin(a, b, c);
    if (d2 < state->best_d2 || (d2 == state->best_d2 && args->primID < state->best))
    {
        state->best_d2 = d2;
        state->best = args->primID;
        // Round the radius up so that rounding in Embree's own box tests never culls a tie.
        args->query->radius =
            std::nextafter(static_cast<float>(std::sqrt(d2)), std::numeric_limits<float>::max());
        return true;
    }
    return false;
}

RTCSceneFlags scene_flags()
{
    return RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION;
}

// Per-thread context of the inside test: Embree's intersection context first, so that the
// filter, which receives the context, reaches the hit list behind it.
struct CollectContext
{
    RTCIntersectContext base;
    std::vector<float> hits;
};

// Records every hit of the ray and rejects it, so that one traversal visits every crossing.
void record_and_reject(const RTCFilterFunctionNArguments* args)
{
    auto* context = reinterpret_cast<CollectContext*>(args->context);
    for (unsigned k = 0; k < args->N; ++k)
    {
        if (args->valid[k] != 0)
        {
            context->hits.push_back(RTCRayN_tfar(args->ray, args->N, k));
            args->valid[k] = 0;
        }
    }
}

// Crossings of the sorted hits, hits within merge_gap of the previous one merged.
int crossings(std::vector<float>& hits, double merge_gap)
{
    std::sort(hits.begin(), hits.end());
    int count = 0;
    double previous = 0.0;
    for (const float h : hits)
    {
        if (count == 0 || static_cast<double>(h) - previous > merge_gap)
        {
            ++count;
        }
        previous = h;
    }
    return count;
}

RTCRayHit make_ray(const double* origin, const double* direction, double tnear, double tfar)
{
    RTCRayHit hit;
    hit.ray.org_x = static_cast<float>(origin[0]);
    hit.ray.org_y = static_cast<float>(origin[1]);
    hit.ray.org_z = static_cast<float>(origin[2]);
    hit.ray.dir_x = static_cast<float>(direction[0]);
    hit.ray.dir_y = static_cast<float>(direction[1]);
    hit.ray.dir_z = static_cast<float>(direction[2]);
    hit.ray.tnear = static_cast<float>(tnear);
    hit.ray.tfar = static_cast<float>(tfar);
    hit.ray.time = 0.0f;
    hit.ray.mask = 0xFFFFFFFFu;
    hit.ray.id = 0;
    hit.ray.flags = 0;
    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
    hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
    return hit;
}

} // namespace

EmbreePeer::~EmbreePeer()
{
    release();
}

void EmbreePeer::release()
{
    if (scene_ != nullptr)
    {
        rtcReleaseScene(scene_);
        scene_ = nullptr;
    }
    if (device_ != nullptr)
    {
        rtcReleaseDevice(device_);
        device_ = nullptr;
    }
    vertices_ = nullptr;
    triangles_ = nullptr;
}

bool EmbreePeer::build(const Mesh& mesh, int build_threads, BuildCost& cost, std::string& error)
{
    release();
    // Huge pages for Embree's own allocations (fewer TLB misses on a tree of a million triangles).
    const std::string config = "threads=" + std::to_string(std::max(1, build_threads)) + ",hugepages=1";
    MemoryMeter meter;
    meter.begin();
    device_ = rtcNewDevice(config.c_str());
    if (device_ == nullptr)
    {
        error = "rtcNewDevice failed";
        return false;
    }
    const size_t triangle_count = static_cast<size_t>(mesh.triangle_count());
    scene_ = rtcNewScene(device_);
    // Neither robust nor compact (both cost speed); the context filter flag lets the inside
    // test collect hits through a filter on its own context while rays run without one.
    rtcSetSceneFlags(scene_, scene_flags());
    rtcSetSceneBuildQuality(scene_, RTC_BUILD_QUALITY_HIGH);
    RTCGeometry geometry = rtcNewGeometry(device_, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetGeometryBuildQuality(geometry, RTC_BUILD_QUALITY_HIGH);
    auto* vertices = static_cast<float*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, 3 * sizeof(float), 3 * triangle_count));
    auto* indices = static_cast<unsigned*>(rtcSetNewGeometryBuffer(
        geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, 3 * sizeof(unsigned), triangle_count));
    if (vertices == nullptr || indices == nullptr)
    {
        rtcReleaseGeometry(geometry);
        error = "Embree could not allocate its geometry buffers";
        return false;
    }
    for (size_t i = 0; i < 9 * triangle_count; ++i)
    {
        vertices[i] = static_cast<float>(mesh.triangles[i]);
    }
    for (size_t i = 0; i < 3 * triangle_count; ++i)
    {
        indices[i] = static_cast<unsigned>(i);
    }
    rtcCommitGeometry(geometry);
    rtcAttachGeometry(scene_, geometry);
    rtcReleaseGeometry(geometry);
    rtcCommitScene(scene_);
    cost = meter.finish();
    if (rtcGetDeviceError(device_) != RTC_ERROR_NONE)
    {
        error = "Embree reported an error while building the scene";
        return false;
    }
    rtcGetSceneBounds(scene_, &bounds_);
    vertices_ = vertices;
    triangles_ = mesh.triangles.data();
    return true;
}

void EmbreePeer::closest(const Workload& work, int threads, Answers& out) const
{
    const double* points = work.points.data();
    run_queries_with(
        work.count, threads,
        []
        {
            RTCPointQueryContext context;
            rtcInitPointQueryContext(&context);
            return context;
        },
        [&](RTCPointQueryContext& context, int i)
        {
            const double* p = points + 3 * static_cast<size_t>(i);
            const V3<float> pf{static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])};
            ClosestState state{pf, vertices_, std::numeric_limits<float>::infinity(),
                               RTC_INVALID_GEOMETRY_ID};
            RTCPointQuery query;
            query.x = pf.x;
            query.y = pf.y;
            query.z = pf.z;
            query.time = 0.0f;
            query.radius = std::numeric_limits<float>::infinity();
            rtcPointQuery(scene_, &query, &context, closest_callback, &state);
            const unsigned best = state.best;
            if (best == RTC_INVALID_GEOMETRY_ID)
            {
                out.distances[i] = std::numeric_limits<double>::infinity();
                out.indices[i] = -1;
                return;
            }
            // The winner's distance in double precision on our own triangles.
            const V3<double> pd{p[0], p[1], p[2]};
            const double* t = triangles_ + 9 * static_cast<size_t>(best);
            out.distances[i] = std::sqrt(
                squared_distance_from_origin(relative(t, 0, pd), relative(t, 1, pd), relative(t, 2, pd)));
            out.indices[i] = best;
        });
}

void EmbreePeer::rays(const Workload& work, int threads, bool coherent, Answers& out) const
{
    const double* origins = work.points.data();
    const double* directions = work.aux.data();
    const double* limits = work.max_distances.data();
    const double tnear = work.epsilon;
    run_queries_with(
        work.count, threads,
        [coherent]
        {
            RTCIntersectContext context;
            rtcInitIntersectContext(&context);
            context.flags =
                coherent ? RTC_INTERSECT_CONTEXT_FLAG_COHERENT : RTC_INTERSECT_CONTEXT_FLAG_INCOHERENT;
            return context;
        },
        [&](RTCIntersectContext& context, int i)
        {
            const size_t r = 3 * static_cast<size_t>(i);
            RTCRayHit hit = make_ray(origins + r, directions + r, tnear, limits[i]);
            rtcIntersect1(scene_, &context, &hit);
            if (hit.hit.geomID == RTC_INVALID_GEOMETRY_ID)
            {
                out.distances[i] = std::numeric_limits<double>::infinity();
                out.indices[i] = -1;
            }
            else
            {
                out.distances[i] = hit.ray.tfar;
                out.indices[i] = hit.hit.primID;
            }
        });
}

void EmbreePeer::inside(const Workload& work, int threads, Answers& out) const
{
    // The direction of our library's inside test, so both count crossings along the same ray.
    const double k = 1.0 / std::sqrt(1.4178819021463145);
    const double direction[3] = {1.0 * k, 0.3713906763541037 * k, 0.529103834482 * k};
    const double* points = work.points.data();
    const double merge_gap = 8.0 * work.epsilon;
    const RTCBounds box = bounds_;
    run_queries_with(
        work.count, threads,
        []
        {
            auto context = std::make_unique<CollectContext>();
            rtcInitIntersectContext(&context->base);
            context->base.filter = record_and_reject;
            context->hits.reserve(64);
            return context;
        },
        [&](std::unique_ptr<CollectContext>& context, int i)
        {
            const double* p = points + 3 * static_cast<size_t>(i);
            out.indices[i] = -1;
            if (p[0] < box.lower_x || p[0] > box.upper_x || p[1] < box.lower_y || p[1] > box.upper_y ||
                p[2] < box.lower_z || p[2] > box.upper_z)
            {
                out.distances[i] = 0.0;
                return;
            }
            context->hits.clear();
            RTCRayHit hit = make_ray(p, direction, work.epsilon, std::numeric_limits<double>::infinity());
            rtcIntersect1(scene_, &context->base, &hit);
            out.distances[i] = crossings(context->hits, merge_gap) % 2 == 1 ? 1.0 : 0.0;
        });
}

} // namespace mqbench
