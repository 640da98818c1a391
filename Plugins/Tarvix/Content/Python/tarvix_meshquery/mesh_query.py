"""`MeshQuery`: one triangle mesh with its hierarchy, answering bulk queries through the native library."""

from __future__ import annotations

import os
import time
from pathlib import Path
from typing import NamedTuple, Optional, Union

import numpy as np

from . import arguments, mesh_file, native
from .hierarchy import (DEFAULT_LEAF_SIZE, MAX_QUERIES, MAX_TRIANGLES, BuilderArgument, Hierarchy,
                        build_hierarchy, check_hierarchy)

# The default epsilon is this fraction of the diagonal of the mesh's bounding box (see `MeshQuery`).
DEFAULT_RELATIVE_EPSILON = 1e-9

# File names `MeshQuery.save_arrays` writes and `MeshQuery.load_arrays` reads, with their element types.
ARRAY_FILES = {
    "triangles": ("triangles.f64", "<f8"),
    "node_min": ("node_min.f64", "<f8"),
    "node_max": ("node_max.f64", "<f8"),
    "nodes": ("nodes.i32", "<i4"),
    "triangle_ids": ("triangle_ids.i32", "<i4"),
}
_ROW_SHAPES = {"triangles": (3, 3), "node_min": (3,), "node_max": (3,), "nodes": (4,), "triangle_ids": ()}


class QueryResult(NamedTuple):
    """Answers of `MeshQuery.closest_points`, `MeshQuery.ray_hits` and `MeshQuery.segment_distances`.

    ``distances``: float64, one per query (+inf when there is no answer).
    ``indices``: int64, the row of ``triangles`` that gave the answer, or -1.
    """

    distances: np.ndarray
    indices: np.ndarray


class InsideResult(NamedTuple):
    """Answers of `MeshQuery.inside`.

    ``inside``: bool, one per point.
    ``indices``: int64, the nearest triangle hit by the parity ray, or -1.
    """

    inside: np.ndarray
    indices: np.ndarray


LibraryArgument = Union[None, str, os.PathLike, native.NativeLibrary]


class MeshQuery:
    """A triangle mesh and its bounding volume hierarchy, answering bulk geometric queries.

    Build one from an ``(N, 3, 3)`` array of triangles (each row holds the vertices V0, V1, V2; an
    ``(N, 9)`` array is read the same way)::

        mq = MeshQuery(triangles)
        distances, indices = mq.closest_points(points)          # points: (M, 3)
        hit_t, hit_triangle = mq.ray_hits(origins, directions)
        gaps, nearest = mq.segment_distances(starts, ends)
        inside, crossed = mq.inside(points)

    Every query takes an ``(M, 3)`` array (or a single ``(3,)`` point, which gives single values back) and
    returns numpy arrays: distances as float64 and triangle numbers (rows of ``triangles``) as int64, -1
    where no triangle answers. Coordinates and distances are in whatever unit the triangles use.

    ``epsilon`` (rays, segments, inside): hits at a ray parameter of ``epsilon`` or less are ignored, so a
    ray leaving a surface does not hit the triangle it starts on; the inside test also merges hits closer
    than 8 x ``epsilon`` (a ray through a shared edge crosses once). The default, `default_epsilon`, is
    1e-9 of the diagonal of the mesh's bounding box.

    ``max_threads``: the most threads one call uses (the calling thread included); None means
    ``os.cpu_count()``. Batches below 32 queries always run on the calling thread. The answers do not
    depend on the thread count.

    Arguments are checked before anything runs: a wrong shape or dtype, NaN or infinity, or a bad value
    raises ValueError naming the argument. The arrays given are never modified. The object holds read-only
    copies of the mesh and the hierarchy (attributes ``triangles``, ``node_min``, ``node_max``, ``nodes``,
    ``triangle_ids``; see `tarvix_meshquery.hierarchy` for their rules), so one object may serve several
    threads at once.

    The native library is loaded at the first query (see `tarvix_meshquery.native` for where it is
    looked for); pass ``library`` (a path or a loaded `NativeLibrary`) to choose it. The hierarchy comes
    from the native builder (`tarvix_meshquery.builder`); ``builder`` (a path or a loaded `NativeBuilder`)
    chooses that one.
    """

    def __init__(self, triangles, *, leaf_size: int = DEFAULT_LEAF_SIZE, library: LibraryArgument = None,
                 builder: BuilderArgument = None):
        """Check ``triangles`` and build the hierarchy over them with the native builder (see
        `tarvix_meshquery.hierarchy.build_hierarchy`; ``builder`` chooses its library file).

        ``leaf_size``: the most triangles a leaf holds (default 4). The time the build took is kept in
        ``build_seconds``.
        """
        leaf_size = arguments.positive_integer(leaf_size, "leaf_size")
        mesh = _checked_triangles(triangles)
        start = time.perf_counter()
        hierarchy = build_hierarchy(mesh, leaf_size, library=builder)
        self._set(mesh, hierarchy, time.perf_counter() - start, library, root_box_is_mesh_box=True)

    @classmethod
    def from_arrays(cls, triangles, node_min, node_max, nodes, triangle_ids, *,
                    library: LibraryArgument = None) -> "MeshQuery":
        """Use a hierarchy built elsewhere: ``node_min`` and ``node_max`` ``(K, 3)``, ``nodes`` ``(K, 4)``
        (``left, right, first, count``), ``triangle_ids`` ``(E,)``.

        The hierarchy is checked in full before it is accepted (see
        `tarvix_meshquery.hierarchy.check_hierarchy`), because the native library trusts it blindly.
        ``build_seconds`` is 0.
        """
        mesh = _checked_triangles(triangles)
        hierarchy = check_hierarchy(mesh, node_min, node_max, nodes, triangle_ids)
        query = cls.__new__(cls)
        query._set(mesh, hierarchy, 0.0, library)
        return query

    @classmethod
    def from_file(cls, path: Union[str, os.PathLike], *, leaf_size: int = DEFAULT_LEAF_SIZE,
                  library: LibraryArgument = None, builder: BuilderArgument = None) -> "MeshQuery":
        """Read the triangles of a mesh file (glTF, OBJ, FBX, STL, PLY, ... : whatever Assimp reads) and build
        the hierarchy over them.

        Faces are triangulated; points and lines are left out; each node's transformation places its meshes
        (see `tarvix_meshquery.mesh_file`). Coordinates keep the file's unit and axes. Raises FileNotFoundError
        for a missing file and `MeshFileError` (a ValueError) for a file Assimp cannot read or one without
        triangles.
        """
        return cls(mesh_file.read_mesh_file(path), leaf_size=leaf_size, library=library, builder=builder)

    def _set(self, mesh: np.ndarray, hierarchy: Hierarchy, build_seconds: float, library, *,
             root_box_is_mesh_box: bool = False) -> None:
        self.triangles = mesh
        self.node_min, self.node_max, self.nodes, self.triangle_ids = hierarchy
        for array in (self.triangles, self.node_min, self.node_max, self.nodes, self.triangle_ids):
            array.flags.writeable = False
        self.build_seconds = build_seconds
        if len(mesh):
            # The builder's root box is exactly the mesh's bounding box; a caller's may be larger.
            if root_box_is_mesh_box:
                low, high = self.node_min[0], self.node_max[0]
            else:
                low, high = mesh.min(axis=(0, 1)), mesh.max(axis=(0, 1))
            diagonal = float(np.linalg.norm(high - low))
        else:
            diagonal = 0.0
        self.default_epsilon = DEFAULT_RELATIVE_EPSILON * diagonal
        if isinstance(library, (str, os.PathLike)):
            library = native.load_library(library)
        self._library = library

    @property
    def library(self) -> native.NativeLibrary:
        """The native library this object calls, loaded on first use."""
        if self._library is None:
            self._library = native.load_library()
        return self._library

    def __repr__(self) -> str:
        return f"MeshQuery({len(self.triangles)} triangles, {len(self.nodes)} nodes)"

    # Queries ------------------------------------------------------------------------------------------

    def closest_points(self, points, *, max_threads: Optional[int] = None) -> QueryResult:
        """Distance from each point to the nearest triangle, and that triangle.

        Among triangles at exactly the same distance the smaller triangle number wins. An empty mesh
        answers +inf and -1.
        """
        points, single = arguments.query_points(points, "points")
        return self._run(native.CLOSEST_POINT, points, None, None, 0.0, max_threads, single)

    def ray_hits(self, origins, directions, max_distances=None, *, epsilon: Optional[float] = None,
                 max_threads: Optional[int] = None) -> QueryResult:
        """Nearest hit of each ray ``origin + t * direction`` with ``epsilon < t <= max_distance``.

        Returns the ray parameter t (a distance only for unit directions; directions are not normalised)
        and the hit triangle, or +inf and -1 on a miss. Triangles are hit from both sides. ``directions``
        must be finite and non-zero; one ``(3,)`` direction (or origin) may serve every ray.
        ``max_distances``: None for no limit, one number for every ray, or one per ray; +inf is allowed,
        NaN is not.
        """
        origins, directions, single = arguments.paired_points(origins, "origins", directions, "directions")
        if len(directions) and not np.any(directions, axis=1).all():
            raise ValueError("directions must be non-zero vectors")
        limits = self._max_distances(max_distances, len(origins))
        epsilon = self._epsilon(epsilon)
        return self._run(native.RAY_HIT, origins, directions, limits, epsilon, max_threads, single)

    def segment_distances(self, starts, ends, *, epsilon: Optional[float] = None,
                          max_threads: Optional[int] = None) -> QueryResult:
        """Distance from each segment ``start``-``end`` to the mesh, and the nearest triangle.

        A segment that crosses a triangle (farther than ``epsilon`` from its start) answers 0 with the
        first triangle crossed. A segment no longer than ``epsilon`` answers as the closest point of its
        start. One ``(3,)`` start (or end) may serve every segment.
        """
        starts, ends, single = arguments.paired_points(starts, "starts", ends, "ends")
        epsilon = self._epsilon(epsilon)
        return self._run(native.SEGMENT_DISTANCE, starts, ends, None, epsilon, max_threads, single)

    def inside(self, points, *, epsilon: Optional[float] = None,
               max_threads: Optional[int] = None) -> InsideResult:
        """Whether each point is inside the mesh, by the parity of the crossings of a fixed ray.

        Meaningful for closed meshes. Points outside the hierarchy's root box are outside at once (index
        -1); otherwise the index is the nearest triangle the ray hits, or -1. An empty mesh has no inside.
        """
        points, single = arguments.query_points(points, "points")
        epsilon = self._epsilon(epsilon)
        values, indices = self._run(native.INSIDE, points, None, None, epsilon, max_threads, single)
        return InsideResult(values == 1.0, indices)

    # Arrays on disk -----------------------------------------------------------------------------------

    def save_arrays(self, directory: Union[str, os.PathLike]) -> dict:
        """Write the five mesh arrays as raw little-endian files into ``directory`` (created if needed).

        Files: ``triangles.f64`` (9 doubles a triangle), ``node_min.f64`` and ``node_max.f64`` (3 doubles a
        node), ``nodes.i32`` (4 int32 a node), ``triangle_ids.i32`` (1 int32 an entry), with no header; the
        row counts follow from the file sizes. Returns the paths by array name.
        """
        folder = Path(directory)
        folder.mkdir(parents=True, exist_ok=True)
        paths = {}
        for name, (file_name, dtype) in ARRAY_FILES.items():
            paths[name] = folder / file_name
            np.ascontiguousarray(getattr(self, name), dtype=dtype).tofile(paths[name])
        return paths

    @classmethod
    def load_arrays(cls, directory: Union[str, os.PathLike], *, library: LibraryArgument = None) -> "MeshQuery":
        """Read the files `save_arrays` writes and check them like `from_arrays`."""
        folder = Path(directory)
        arrays = {}
        for name, (file_name, dtype) in ARRAY_FILES.items():
            flat = np.fromfile(folder / file_name, dtype=dtype)
            row = int(np.prod(_ROW_SHAPES[name], dtype=np.int64))
            if flat.size % row:
                raise ValueError(f"{file_name} holds {flat.size} values, not a whole number of rows of {row}")
            arrays[name] = flat.reshape((-1,) + _ROW_SHAPES[name])
        return cls.from_arrays(**arrays, library=library)

    # Internals ----------------------------------------------------------------------------------------

    def _epsilon(self, epsilon) -> float:
        if epsilon is None:
            return self.default_epsilon
        return arguments.non_negative_number(epsilon, "epsilon")

    @staticmethod
    def _max_distances(max_distances, count: int) -> np.ndarray:
        if max_distances is None:
            return np.full(count, np.inf)
        limits = arguments.real_array(max_distances, "max_distances")
        if limits.ndim == 0:
            limits = np.full(count, limits, dtype=np.float64)
        elif limits.shape != (count,):
            raise ValueError(f"max_distances must be one number or have shape ({count},), not {limits.shape}")
        if np.isnan(limits).any():
            raise ValueError("max_distances must not hold NaN")
        return arguments.float64(limits)

    def _run(self, mode: int, points: np.ndarray, aux_vectors, max_distances, epsilon: float, max_threads,
             single: bool) -> QueryResult:
        if max_threads is None:
            threads = os.cpu_count() or 1
        else:
            threads = arguments.positive_integer(max_threads, "max_threads")
        count = len(points)
        if count > MAX_QUERIES:
            raise ValueError(f"at most {MAX_QUERIES} queries fit in one call, not {count}")
        distances = np.empty(count, dtype=np.float64)
        indices = np.empty(count, dtype=np.int64)
        if count:
            used = self.library.query(mode, self, len(self.triangles), points, aux_vectors, max_distances,
                                      epsilon, threads, distances, indices)
            if used < 0:
                raise RuntimeError("the meshquery library could not start its threads or allocate working "
                                   "storage for this call; the answers are incomplete")
        if single:
            return QueryResult(distances[0], indices[0])
        return QueryResult(distances, indices)


def _checked_triangles(value) -> np.ndarray:
    """A checked C-contiguous ``(N, 3, 3)`` float64 copy of the triangles, which the object then owns."""
    array = arguments.real_array(value, "triangles")
    if array.ndim == 2 and array.shape[1:] == (9,):
        array = array.reshape(-1, 3, 3)
    arguments.require_shape(array, "triangles", (3, 3), "(N, 3, 3) or (N, 9)")
    arguments.require_finite(array, "triangles")
    if len(array) > MAX_TRIANGLES:
        raise ValueError(f"triangles has {len(array)} rows; the library takes at most {MAX_TRIANGLES}")
    return np.array(array, dtype=np.float64, order="C")
