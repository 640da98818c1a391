#include "render/RayScene.h"

#include <embree3/rtcore.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

static_assert(sizeof(FVector3f) == 12, "Embree reads positions as packed float triples");
static_assert(sizeof(std::array<uint32_t, 3>) == 12, "Embree reads triangles as packed index triples");

namespace
{
// One Embree device for the process; Embree's own threads build the scenes.
struct FDevice
{
    RTCDevice Device = nullptr;
    std::string Error;
    std::atomic<int64_t> Bytes{0};

    FDevice()
    {
        Device = rtcNewDevice(nullptr);
        if (!Device)
        {
            Error =
                "Embree could not make a device (error " + std::to_string(rtcGetDeviceError(nullptr)) + ")";
            return;
        }
        rtcSetDeviceMemoryMonitorFunction(
            Device,
            [](void* User, ssize_t Change, bool)
            {
                static_cast<std::atomic<int64_t>*>(User)->fetch_add(Change, std::memory_order_relaxed);
                return true;
            },
            &Bytes);
    }
    ~FDevice()
    {
        if (Device)
        {
            rtcReleaseDevice(Device);
        }
    }
};

FDevice& SharedDevice()
{
    // Never destroyed: scenes held by other objects that outlive static destruction release into it.
    static FDevice* Device = new FDevice();
    return *Device;
}

const char* ErrorText(RTCError Code)
{
    switch (Code)
    {
    case RTC_ERROR_NONE:
        return "no error";
    case RTC_ERROR_INVALID_ARGUMENT:
        return "an invalid argument";
    case RTC_ERROR_INVALID_OPERATION:
        return "an invalid operation";
    case RTC_ERROR_OUT_OF_MEMORY:
        return "out of memory";
    case RTC_ERROR_UNSUPPORTED_CPU:
        return "the processor is not supported";
    case RTC_ERROR_CANCELLED:
        return "the build was cancelled";
    default:
        return "an unknown error";
    }
}

// The query context: Embree's, followed by the primitives to skip.
struct FQueryContext
{
    RTCIntersectContext Context;
    const uint8_t* Excluded = nullptr;
    uint32_t NumExcluded = 0;
};

void SkipExcluded(const RTCFilterFunctionNArguments* Args)
{
    const auto* Query = reinterpret_cast<const FQueryContext*>(Args->context);
    for (unsigned int Lane = 0; Lane < Args->N; ++Lane)
    {
        if (Args->valid[Lane] == 0)
        {
            continue;
        }
        const unsigned int Geometry = RTCHitN_geomID(Args->hit, Args->N, Lane);
        if (Geometry < Query->NumExcluded && Query->Excluded[Geometry])
        {
            Args->valid[Lane] = 0;
        }
    }
}

void InitContext(FQueryContext& Query, const FPrimitiveExclusion* Excluded, bool bCoherent)
{
    rtcInitIntersectContext(&Query.Context);
    Query.Context.flags =
        bCoherent ? RTC_INTERSECT_CONTEXT_FLAG_COHERENT : RTC_INTERSECT_CONTEXT_FLAG_INCOHERENT;
    if (Excluded && std::any_of(Excluded->begin(), Excluded->end(), [](uint8_t E) { return E != 0; }))
    {
        Query.Context.filter = &SkipExcluded;
        Query.Excluded = Excluded->data();
        Query.NumExcluded = static_cast<uint32_t>(Excluded->size());
    }
}

FVector3f FacingUnit(float NX, float NY, float NZ, const FVector3f& Direction)
{
    float Length = std::sqrt(NX * NX + NY * NY + NZ * NZ);
    if (!(Length > 0.0f))
    {
        return FVector3f(0.0f, 0.0f, 1.0f);
    }
    if (NX * Direction.X + NY * Direction.Y + NZ * Direction.Z > 0.0f)
    {
        Length = -Length;
    }
    return FVector3f(NX / Length, NY / Length, NZ / Length);
}

constexpr int PacketSize = 16;
} // namespace

struct FRayScene::FEmbree
{
    RTCScene Scene = nullptr;
    ~FEmbree()
    {
        if (Scene)
        {
            rtcReleaseScene(Scene);
        }
    }
};

bool FRayDevice::IsAvailable(std::string& OutError)
{
    FDevice& Device = SharedDevice();
    OutError = Device.Error;
    return Device.Device != nullptr;
}

int64_t FRayDevice::GetEmbreeBytes()
{
    return SharedDevice().Bytes.load(std::memory_order_relaxed);
}

std::unique_ptr<FRayScene> FRayScene::Build(std::vector<FPrimitiveGeometry> Geometry, uint64_t Revision,
                                            std::string& OutError)
{
    FDevice& Device = SharedDevice();
    if (!Device.Device)
    {
        OutError = Device.Error;
        return nullptr;
    }
    std::unique_ptr<FRayScene> Result(new FRayScene());
    Result->Embree = std::make_unique<FEmbree>();
    Result->Primitives = std::move(Geometry);
    Result->Revision = Revision;
    RTCScene Scene = rtcNewScene(Device.Device);
    if (!Scene)
    {
        OutError =
            std::string("Embree could not make a scene: ") + ErrorText(rtcGetDeviceError(Device.Device));
        return nullptr;
    }
    Result->Embree->Scene = Scene;
    rtcSetSceneFlags(Scene, RTC_SCENE_FLAG_CONTEXT_FILTER_FUNCTION);
    for (size_t Index = 0; Index < Result->Primitives.size(); ++Index)
    {
        FPrimitiveGeometry& Primitive = Result->Primitives[Index];
        if (Primitive.Positions.capacity() < Primitive.Positions.size() + 1)
        {
            Primitive.Positions.reserve(Primitive.Positions.size() + 1); // Embree reads 4 bytes past the last
        }
        RTCGeometry Mesh = rtcNewGeometry(Device.Device, RTC_GEOMETRY_TYPE_TRIANGLE);
        rtcSetSharedGeometryBuffer(Mesh, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                   Primitive.Positions.data(), 0, sizeof(FVector3f),
                                   Primitive.Positions.size());
        rtcSetSharedGeometryBuffer(Mesh, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                   Primitive.Triangles.data(), 0, sizeof(std::array<uint32_t, 3>),
                                   Primitive.Triangles.size());
        rtcSetGeometryMask(Mesh, RayMask::Kind(Primitive.Kind) |
                                     (Primitive.bCastShadow ? RayMask::ShadowCaster(Primitive.Kind) : 0u));
        rtcCommitGeometry(Mesh);
        rtcAttachGeometryByID(Scene, Mesh, static_cast<unsigned int>(Index));
        rtcReleaseGeometry(Mesh);
        Result->NumTriangles += Primitive.Triangles.size();
        const auto Highest = std::max_element(Primitive.TriangleSlots.begin(), Primitive.TriangleSlots.end());
        Result->SlotCounts.push_back(Highest == Primitive.TriangleSlots.end() ? 0
                                                                              : std::max(0, *Highest) + 1);
    }
    rtcCommitScene(Scene);
    const RTCError Error = rtcGetDeviceError(Device.Device);
    if (Error != RTC_ERROR_NONE)
    {
        OutError = std::string("Embree could not build the scene: ") + ErrorText(Error);
        return nullptr;
    }
    return Result;
}

FRayScene::~FRayScene() = default;

bool FRayScene::Intersect(const FRay& Ray, FRayHit& OutHit, const FPrimitiveExclusion* Excluded) const
{
    IntersectBatch(&Ray, &OutHit, 1, Excluded, false);
    return OutHit.bHit;
}

void FRayScene::IntersectBatch(const FRay* Rays, FRayHit* OutHits, size_t Count,
                               const FPrimitiveExclusion* Excluded, bool bCoherent) const
{
    FQueryContext Query;
    InitContext(Query, Excluded, bCoherent);
    if (Count == 1)
    {
        const FRay& Ray = Rays[0];
        RTCRayHit RayHit;
        RayHit.ray = {Ray.Origin.X,
                      Ray.Origin.Y,
                      Ray.Origin.Z,
                      Ray.TNear,
                      Ray.Direction.X,
                      Ray.Direction.Y,
                      Ray.Direction.Z,
                      0.0f,
                      Ray.TFar,
                      Ray.Mask,
                      0,
                      0};
        RayHit.hit.geomID = RTC_INVALID_GEOMETRY_ID;
        RayHit.hit.instID[0] = RTC_INVALID_GEOMETRY_ID;
        rtcIntersect1(Embree->Scene, &Query.Context, &RayHit);
        FRayHit& Hit = OutHits[0];
        Hit = FRayHit();
        if (RayHit.hit.geomID != RTC_INVALID_GEOMETRY_ID)
        {
            Hit.bHit = true;
            Hit.Distance = RayHit.ray.tfar;
            Hit.Primitive = RayHit.hit.geomID;
            Hit.Triangle = RayHit.hit.primID;
            Hit.U = RayHit.hit.u;
            Hit.V = RayHit.hit.v;
            Hit.Normal = FacingUnit(RayHit.hit.Ng_x, RayHit.hit.Ng_y, RayHit.hit.Ng_z, Ray.Direction);
            Hit.Component = Primitives[Hit.Primitive].Component;
        }
        return;
    }
    alignas(64) RTCRayHit16 Packet;
    alignas(64) int Valid[PacketSize];
    for (size_t First = 0; First < Count; First += PacketSize)
    {
        const int Lanes = static_cast<int>(std::min<size_t>(PacketSize, Count - First));
        for (int Lane = 0; Lane < PacketSize; ++Lane)
        {
            const FRay& Ray = Rays[First + std::min(Lane, Lanes - 1)];
            Valid[Lane] = Lane < Lanes ? -1 : 0;
            Packet.ray.org_x[Lane] = Ray.Origin.X;
            Packet.ray.org_y[Lane] = Ray.Origin.Y;
            Packet.ray.org_z[Lane] = Ray.Origin.Z;
            Packet.ray.dir_x[Lane] = Ray.Direction.X;
            Packet.ray.dir_y[Lane] = Ray.Direction.Y;
            Packet.ray.dir_z[Lane] = Ray.Direction.Z;
            Packet.ray.tnear[Lane] = Ray.TNear;
            Packet.ray.tfar[Lane] = Ray.TFar;
            Packet.ray.time[Lane] = 0.0f;
            Packet.ray.mask[Lane] = Ray.Mask;
            Packet.ray.id[Lane] = 0;
            Packet.ray.flags[Lane] = 0;
            Packet.hit.geomID[Lane] = RTC_INVALID_GEOMETRY_ID;
            Packet.hit.instID[0][Lane] = RTC_INVALID_GEOMETRY_ID;
        }
        rtcIntersect16(Valid, Embree->Scene, &Query.Context, &Packet);
        for (int Lane = 0; Lane < Lanes; ++Lane)
        {
            FRayHit& Hit = OutHits[First + Lane];
            const unsigned int Geometry = Packet.hit.geomID[Lane];
            if (Geometry == RTC_INVALID_GEOMETRY_ID)
            {
                Hit = FRayHit();
                continue;
            }
            Hit.bHit = true;
            Hit.Distance = Packet.ray.tfar[Lane];
            Hit.Primitive = Geometry;
            Hit.Triangle = Packet.hit.primID[Lane];
            Hit.U = Packet.hit.u[Lane];
            Hit.V = Packet.hit.v[Lane];
            Hit.Normal = FacingUnit(Packet.hit.Ng_x[Lane], Packet.hit.Ng_y[Lane], Packet.hit.Ng_z[Lane],
                                    Rays[First + Lane].Direction);
            Hit.Component = Primitives[Geometry].Component;
        }
    }
}

bool FRayScene::Occluded(const FRay& Ray, const FPrimitiveExclusion* Excluded) const
{
    uint8_t Blocked = 0;
    OccludedBatch(&Ray, &Blocked, 1, Excluded, false);
    return Blocked != 0;
}

void FRayScene::OccludedBatch(const FRay* Rays, uint8_t* OutOccluded, size_t Count,
                              const FPrimitiveExclusion* Excluded, bool bCoherent) const
{
    FQueryContext Query;
    InitContext(Query, Excluded, bCoherent);
    if (Count == 1)
    {
        const FRay& R = Rays[0];
        RTCRay Ray = {
            R.Origin.X, R.Origin.Y, R.Origin.Z, R.TNear, R.Direction.X, R.Direction.Y, R.Direction.Z, 0.0f,
            R.TFar,     R.Mask,     0,          0};
        rtcOccluded1(Embree->Scene, &Query.Context, &Ray);
        OutOccluded[0] = Ray.tfar < 0.0f ? 1 : 0; // Embree marks a blocked ray with tfar = -inf
        return;
    }
    alignas(64) RTCRay16 Packet;
    alignas(64) int Valid[PacketSize];
    for (size_t First = 0; First < Count; First += PacketSize)
    {
        const int Lanes = static_cast<int>(std::min<size_t>(PacketSize, Count - First));
        for (int Lane = 0; Lane < PacketSize; ++Lane)
        {
            const FRay& Ray = Rays[First + std::min(Lane, Lanes - 1)];
            // A ray given an empty interval (TFar below TNear) takes no part.
            Valid[Lane] = Lane < Lanes && Ray.TFar >= Ray.TNear ? -1 : 0;
            Packet.org_x[Lane] = Ray.Origin.X;
            Packet.org_y[Lane] = Ray.Origin.Y;
            Packet.org_z[Lane] = Ray.Origin.Z;
            Packet.dir_x[Lane] = Ray.Direction.X;
            Packet.dir_y[Lane] = Ray.Direction.Y;
            Packet.dir_z[Lane] = Ray.Direction.Z;
            Packet.tnear[Lane] = Ray.TNear;
            Packet.tfar[Lane] = Ray.TFar;
            Packet.time[Lane] = 0.0f;
            Packet.mask[Lane] = Ray.Mask;
            Packet.id[Lane] = 0;
            Packet.flags[Lane] = 0;
        }
        rtcOccluded16(Valid, Embree->Scene, &Query.Context, &Packet);
        for (int Lane = 0; Lane < Lanes; ++Lane)
        {
            OutOccluded[First + Lane] = Valid[Lane] != 0 && Packet.tfar[Lane] < 0.0f ? 1 : 0;
        }
    }
}

FVector3f FRayScene::ShadingNormal(const FRayHit& Hit) const
{
    const FPrimitiveGeometry& Primitive = Primitives[Hit.Primitive];
    if (Primitive.Normals.empty())
    {
        return Hit.Normal;
    }
    const std::array<uint32_t, 3>& Corners = Primitive.Triangles[Hit.Triangle];
    const float W = 1.0f - Hit.U - Hit.V;
    const FVector3f& A = Primitive.Normals[Corners[0]];
    const FVector3f& B = Primitive.Normals[Corners[1]];
    const FVector3f& C = Primitive.Normals[Corners[2]];
    const float X = W * A.X + Hit.U * B.X + Hit.V * C.X;
    const float Y = W * A.Y + Hit.U * B.Y + Hit.V * C.Y;
    const float Z = W * A.Z + Hit.U * B.Z + Hit.V * C.Z;
    const float Length = std::sqrt(X * X + Y * Y + Z * Z);
    return Length > 1e-12f ? FVector3f(X / Length, Y / Length, Z / Length) : Hit.Normal;
}

FVector2f FRayScene::TextureCoordinate(const FRayHit& Hit) const
{
    const FPrimitiveGeometry& Primitive = Primitives[Hit.Primitive];
    if (Primitive.UVs.empty())
    {
        return FVector2f(0.0f, 0.0f);
    }
    const std::array<uint32_t, 3>& Corners = Primitive.Triangles[Hit.Triangle];
    const float W = 1.0f - Hit.U - Hit.V;
    const FVector2f& A = Primitive.UVs[Corners[0]];
    const FVector2f& B = Primitive.UVs[Corners[1]];
    const FVector2f& C = Primitive.UVs[Corners[2]];
    return FVector2f(W * A.X + Hit.U * B.X + Hit.V * C.X, W * A.Y + Hit.U * B.Y + Hit.V * C.Y);
}
