"""C8 camera generation for a 200,000-camera panorama volume beside a plain NumPy grid of the same count.

    /usr/bin/python3 Plugins/Tarvix/bench/rig_bench.py [--count N] [--repeat R]

Ours: `tarvix_rig.generate` of a C8 carrier (balanced layers and rows, 100 overrides applied, the carrier's
rotated and scaled transform into world positions), and the same through `camera_poses` (which builds editor
values only when read). The peer: a plain NumPy regular grid of the same count, the cells of the smallest cube
of side k with k^3 >= N, cut to N, moved into the same box. Medians of R runs each, and their ratio.
"""

import argparse
import statistics
import sys
import time
from dataclasses import replace
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "Content" / "Python"))

from tarvix_rig import CarrierSettings, camera_poses, generate  # noqa: E402


def peer_grid(count, size_cm, location):
    side = int(np.ceil(count ** (1.0 / 3.0)))
    axis = (np.arange(side) + 0.5) / side - 0.5
    z, y, x = np.meshgrid(axis, axis, axis, indexing="ij")
    points = np.stack([x.ravel(), y.ravel(), z.ravel()], axis=1)[:count]
    return points * size_cm + location


def median_seconds(run, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        run()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--count", type=int, default=200000)
    parser.add_argument("--repeat", type=int, default=15)
    args = parser.parse_args()
    overrides = {k: (0.1, 0.2, 0.3) for k in range(1, args.count + 1, max(1, args.count // 100))}
    settings = replace(CarrierSettings(carrier_id="Bench"), camera_category=11, volume_samples=args.count,
                       box_size_meters=(10.0, 6.0, 3.0), location=(100.0, 200.0, 50.0), rotation=(0.0, 30.0, 0.0),
                       scale=(1.0, 1.0, 2.0), camera_position_overrides=overrides)
    size_cm = np.array(settings.box_size_meters) * 100.0
    assert len(generate(settings)) == len(peer_grid(args.count, size_cm, settings.location)) == args.count
    ours = median_seconds(lambda: generate(settings), args.repeat)
    poses = median_seconds(lambda: camera_poses(settings), args.repeat)
    peer = median_seconds(lambda: peer_grid(args.count, size_cm, settings.location), args.repeat)
    print(f"C8 cameras: {args.count}, medians of {args.repeat} runs, NumPy {np.__version__}, Python "
          f"{sys.version.split()[0]}")
    print(f"{'work':<44} {'median ms':>10} {'ratio to peer':>14}")
    for name, seconds in (("tarvix_rig.generate (layers, overrides, world)", ours),
                          ("tarvix_rig.camera_poses (same, lazy values)", poses),
                          ("peer: plain NumPy grid of the same count", peer)):
        print(f"{name:<44} {seconds * 1000:>10.2f} {seconds / peer:>14.2f}")


if __name__ == "__main__":
    main()
