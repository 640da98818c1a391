// CGAL's AABB tree as a peer: closest point and primitive, first ray intersection and
// segment crossing on the same triangle soup, and Side_of_triangle_mesh for inside tests
// on closed meshes. CGAL stays behind this header so only one unit pays its compile time.
#pragma once

#include "bench_common.h"

#include <memory>

namespace mqbench
{

class CgalPeer
{
  public:
    CgalPeer();
    CgalPeer(const CgalPeer&) = delete;
    CgalPeer& operator=(const CgalPeer&) = delete;
    ~CgalPeer();

    // The AABB tree over the soup, with its distance-query accelerator built up front
    // (CGAL would otherwise build it inside the first closest-point query).
    bool build_tree(const Mesh& mesh, BuildCost& cost, std::string& error);
    // A surface mesh of the closed mesh and its Side_of_triangle_mesh, whose own tree is
    // built lazily by the first query; the build runs one query so it is counted here.
    bool build_inside(const Mesh& mesh, BuildCost& cost, std::string& error);
    void release();

    void closest(const Workload& work, int threads, Answers& out) const;
    void rays(const Workload& work, int threads, Answers& out) const;
    // do_intersect of each segment with the mesh: distance 0 when it crosses, else 1.
    // The tree has no segment-to-mesh distance, so this is a check, not a peer.
    void segment_crossings(const Workload& work, int threads, Answers& out) const;
    // 1.0 inside, 0.0 outside, 0.5 exactly on the boundary.
    void inside(const Workload& work, int threads, Answers& out) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace mqbench
