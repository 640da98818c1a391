"""Bulk geometric queries against a triangle mesh: closest points, ray hits, segment distances, inside tests.

The work is done by the native library ``libmeshquery.so`` on many threads; this package checks the
arguments, builds the bounding volume hierarchy the library needs (with the native builder
``libmeshquery_build.so``) and returns numpy arrays::

    import numpy as np
    from tarvix_meshquery import MeshQuery

    triangles = np.array([[[0, 0, 0], [1, 0, 0], [0, 1, 0]]], dtype=float)  # (N, 3, 3)
    mq = MeshQuery(triangles)
    distances, indices = mq.closest_points([[0.25, 0.25, 2.0]])            # [2.0], [0]

`MeshQuery.from_file(path)` reads the triangles of a mesh file (glTF, OBJ, ...) with Assimp instead.

`MeshQuery` is the whole interface most callers need; `build_hierarchy` and `check_hierarchy` are there
for callers who want the hierarchy arrays themselves, `load_library` and `load_builder` for choosing the
library files.
"""

from .builder import NativeBuilder, load_builder
from .hierarchy import DEFAULT_LEAF_SIZE, Hierarchy, build_hierarchy, check_hierarchy
from .mesh_file import MeshFileError, read_mesh_file
from .mesh_query import DEFAULT_RELATIVE_EPSILON, InsideResult, MeshQuery, QueryResult
from .native import LibraryError, NativeLibrary, load_library

__all__ = [
    "DEFAULT_LEAF_SIZE",
    "DEFAULT_RELATIVE_EPSILON",
    "Hierarchy",
    "InsideResult",
    "LibraryError",
    "MeshFileError",
    "MeshQuery",
    "NativeBuilder",
    "NativeLibrary",
    "QueryResult",
    "build_hierarchy",
    "check_hierarchy",
    "load_builder",
    "load_library",
    "read_mesh_file",
]
