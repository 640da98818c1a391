// Embree 3 as a peer: a high-quality BVH over the same triangle soup (single precision),
// single rays through rtcIntersect1, closest points through rtcPointQuery, and inside tests by
// crossing parity with every hit of one rtcIntersect1 collected by a context filter.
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

    // Closest point through rtcPointQuery: the callback measures on Embree's own single-precision
    // vertices and shrinks the query radius; the winner's distance is then measured in double
    // precision on the caller's triangles.
    void closest(const Workload& work, int threads, Answers& out) const;
    // Nearest hit through rtcIntersect1 with tnear epsilon and tfar the query's far limit;
    // coherent selects Embree's context flag for coherent rays (camera rays), else incoherent.
    void rays(const Workload& work, int threads, bool coherent, Answers& out) const;
    // 1.0 inside, 0.0 outside: parity of the crossings along the fixed direction our library
    // uses, hits closer than 8 x epsilon merged into one crossing.
    void inside(const Workload& work, int threads, Answers& out) const;

  private:
    RTCDevice device_ = nullptr;
    RTCScene scene_ = nullptr;
    const float* vertices_ = nullptr;
    const double* triangles_ = nullptr;
    RTCBounds bounds_{};
};

} // namespace mqbench
