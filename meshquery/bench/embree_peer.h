// Embree 3 as a peer: a high-quality BVH over the same triangle soup (single precision),
// single rays through rtcIntersect1 and closest points through rtcPointQuery.
#pragma once

#include "bench_common.h"

#include <embree3/rtcore.h>

namespace mqbench
{

class EmbreePeer
{
  public:
    EmbreePeer() = default;
    EmbreePeer(const EmbreePeer&) = delete;
    EmbreePeer& operator=(const EmbreePeer&) = delete;
    ~EmbreePeer();

    // Builds the scene with RTC_BUILD_QUALITY_HIGH on a device limited to build_threads
    // threads; the time includes filling Embree's vertex and index buffers.
    bool build(const Mesh& mesh, int build_threads, BuildCost& cost, std::string& error);
    void release();

    // Closest point through rtcPointQuery with a closest-point-on-triangle callback that
    // measures in double precision on the caller's own triangles.
    void closest(const Workload& work, int threads, Answers& out) const;
    // Nearest hit through rtcIntersect1 with tnear 0 and tfar the query's far limit.
    void rays(const Workload& work, int threads, Answers& out) const;

  private:
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
    const double* triangles_ = nullptr;
};

} // namespace mqbench
