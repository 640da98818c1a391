#include "embree_peer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mqbench
{
namespace
{

struct Vec3
{
    double x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, double s)
{
    return {a.x * s, a.y * s, a.z * s};
}
double dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 load(const double* p)
{
    return {p[0], p[1], p[2]};
}

// The usual closest-point-on-triangle by Voronoi regions of the vertices, edges and face.
Vec3 closest_on_triangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c)
{
    const Vec3 ab = b - a;
    const Vec3 ac = c - a;
    const Vec3 ap = p - a;
    const double d1 = dot(ab, ap);
    const double d2 = dot(ac, ap);
    if (d1 <= 0.0 && d2 <= 0.0)
    {
        return a;
    }
    const Vec3 bp = p - b;
    const double d3 = dot(ab, bp);
    const double d4 = dot(ac, bp);
    if (d3 >= 0.0 && d4 <= d3)
    {
        return b;
    }
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0 && d1 >= 0.0 && d3 <= 0.0)
    {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vec3 cp = p - c;
    const double d5 = dot(ab, cp);
    const double d6 = dot(ac, cp);
    if (d6 >= 0.0 && d5 <= d6)
    {
        return c;
    }
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0 && d2 >= 0.0 && d6 <= 0.0)
    {
        return a + ac * (d2 / (d2 - d6));
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0.0 && (d4 - d3) >= 0.0 && (d5 - d6) >= 0.0)
    {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const double denom = va + vb + vc;
    if (!(denom != 0.0))
    {
        // Zero-area triangle: the nearest of its vertices is close enough for a peer.
        const double da = dot(p - a, p - a), db = dot(p - b, p - b), dc = dot(p - c, p - c);
        return da <= db && da <= dc ? a : (db <= dc ? b : c);
    }
    const double v = vb / denom;
    const double w = vc / denom;
    return a + ab * v + ac * w;
}

struct ClosestState
{
    Vec3 p;
    const double* triangles;
    double best_d2;
    int64_t best_index;
};

bool closest_callback(RTCPointQueryFunctionArguments* args)
{
    auto* state = static_cast<ClosestState*>(args->userPtr);
    const double* t = state->triangles + 9 * static_cast<size_t>(args->primID);
    const Vec3 q = closest_on_triangle(state->p, load(t), load(t + 3), load(t + 6));
    const Vec3 d = state->p - q;
    const double d2 = dot(d, d);
    const int64_t index = args->primID;
    if (d2 < state->best_d2 || (d2 == state->best_d2 && index < state->best_index))
    {
        state->best_d2 = d2;
        state->best_index = index;
        // Round the search radius up so that a float rounding never culls a tie.
        args->query->radius =
            std::nextafter(static_cast<float>(std::sqrt(d2)), std::numeric_limits<float>::max());
        return true;
    }
    return false;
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
    triangles_ = nullptr;
}

bool EmbreePeer::build(const Mesh& mesh, int build_threads, BuildCost& cost, std::string& error)
{
    release();
    const std::string config = "threads=" + std::to_string(std::max(1, build_threads));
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
    triangles_ = mesh.triangles.data();
    return true;
}

void EmbreePeer::closest(const Workload& work, int threads, Answers& out) const
{
    const double* points = work.points.data();
    run_queries(work.count, threads,
                [&](int i)
                {
                    const double* p = points + 3 * static_cast<size_t>(i);
                    ClosestState state{load(p), triangles_, std::numeric_limits<double>::infinity(), -1};
                    RTCPointQuery query;
                    query.x = static_cast<float>(p[0]);
                    query.y = static_cast<float>(p[1]);
                    query.z = static_cast<float>(p[2]);
                    query.time = 0.0f;
                    query.radius = std::numeric_limits<float>::infinity();
                    RTCPointQueryContext context;
                    rtcInitPointQueryContext(&context);
                    rtcPointQuery(scene_, &query, &context, closest_callback, &state);
                    out.distances[i] = std::sqrt(state.best_d2);
                    out.indices[i] = state.best_index;
                });
}

void EmbreePeer::rays(const Workload& work, int threads, Answers& out) const
{
    const double* origins = work.points.data();
    const double* directions = work.aux.data();
    const double* limits = work.max_distances.data();
    run_queries(work.count, threads,
                [&](int i)
                {
                    const size_t r = 3 * static_cast<size_t>(i);
                    RTCIntersectContext context;
                    rtcInitIntersectContext(&context);
                    RTCRayHit hit;
                    hit.ray.org_x = static_cast<float>(origins[r]);
                    hit.ray.org_y = static_cast<float>(origins[r + 1]);
                    hit.ray.org_z = static_cast<float>(origins[r + 2]);
                    hit.ray.dir_x = static_cast<float>(directions[r]);
                    hit.ray.dir_y = static_cast<float>(directions[r + 1]);
                    hit.ray.dir_z = static_cast<float>(directions[r + 2]);
                    hit.ray.tnear = 0.0f;
                    hit.ray.tfar = static_cast<float>(limits[i]);
                    hit.ray.time = 0.0f;
                    hit.ray.mask = 0xFFFFFFFFu;
                    hit.ray.id = 0;
                    hit.ray.flags = 0;
                    hit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
                    hit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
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

} // namespace mqbench
