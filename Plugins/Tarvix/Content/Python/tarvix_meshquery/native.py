"""Finding, loading and calling the native query library ``libmeshquery.so`` through ctypes.

Where the library is looked for, in order:

1. the file named by the environment variable ``TARVIX_MESHQUERY_LIBRARY`` (when set, it must load);
2. ``Binaries/Linux/libmeshquery.so`` in the plug-in folder this package was imported from: a build
   tree's staged plug-in (``<build>/Plugins/Tarvix``, whose Content links to the source tree), where
   that tree's build places it;
3. the system loader's own search (``LD_LIBRARY_PATH``, the loader cache).
"""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Dict, Optional, Union

import numpy as np

ENVIRONMENT_VARIABLE = "TARVIX_MESHQUERY_LIBRARY"
LIBRARY_FILE = "libmeshquery.so"
# Not resolved: through a staged plug-in's Content link, the Binaries beside it are that tree's.
PLUGIN_LIBRARY = Path(os.path.abspath(__file__)).parents[3] / "Binaries" / "Linux" / LIBRARY_FILE
INTERFACE_VERSION = 1

# Query modes of mi_cpu_query.
CLOSEST_POINT = 0
RAY_HIT = 1
SEGMENT_DISTANCE = 2
INSIDE = 3

_double_p = ctypes.POINTER(ctypes.c_double)
_int32_p = ctypes.POINTER(ctypes.c_int32)
_int64_p = ctypes.POINTER(ctypes.c_int64)


class LibraryError(OSError):
    """The native library cannot be found or loaded, or speaks another interface version."""


class NativeLibrary:
    """One loaded ``libmeshquery.so`` with its two functions declared."""

    def __init__(self, path: Union[str, os.PathLike]):
        self.path = str(path)
        try:
            dll = ctypes.CDLL(self.path)
            abi = dll.mi_cpu_abi
            query = dll.mi_cpu_query
        except (OSError, AttributeError) as error:
            raise LibraryError(f"cannot load the meshquery library {self.path}: {error}") from error
        abi.argtypes = []
        abi.restype = ctypes.c_int
        query.argtypes = [
            ctypes.c_int,  # mode
            _double_p, _double_p, _double_p,  # triangles, node_min, node_max
            _int32_p, _int32_p,  # nodes, triangle_ids
            ctypes.c_int,  # mesh_size
            _double_p, _double_p, _double_p,  # points, aux_vectors, max_distances
            ctypes.c_int,  # point_count
            ctypes.c_double,  # epsilon
            ctypes.c_int,  # max_threads
            _double_p, _int64_p,  # out_distances, out_indices
        ]
        query.restype = ctypes.c_int
        version = abi()
        if version != INTERFACE_VERSION:
            raise LibraryError(f"the meshquery library {self.path} has interface version {version}; "
                               f"this module needs version {INTERFACE_VERSION}")
        self._dll = dll
        self._query = query

    def query(self, mode: int, mesh, mesh_size: int, points: np.ndarray, aux_vectors: Optional[np.ndarray],
              max_distances: Optional[np.ndarray], epsilon: float, max_threads: int,
              out_distances: np.ndarray, out_indices: np.ndarray) -> int:
        """Call ``mi_cpu_query`` on checked, C-contiguous arrays; returns what it returns.

        ``mesh`` holds ``triangles``, ``node_min``, ``node_max`` (float64), ``nodes`` and ``triangle_ids``
        (int32). The arrays must stay referenced for the whole call, which the caller's frame ensures.
        """
        return self._query(
            mode,
            _pointer(mesh.triangles, _double_p), _pointer(mesh.node_min, _double_p),
            _pointer(mesh.node_max, _double_p), _pointer(mesh.nodes, _int32_p),
            _pointer(mesh.triangle_ids, _int32_p), mesh_size,
            _pointer(points, _double_p), _pointer(aux_vectors, _double_p), _pointer(max_distances, _double_p),
            len(points), epsilon, max_threads,
            _pointer(out_distances, _double_p), _pointer(out_indices, _int64_p),
        )


def _pointer(array: Optional[np.ndarray], pointer_type):
    if array is None or array.size == 0:
        return None
    return array.ctypes.data_as(pointer_type)


_loaded: Dict[str, "NativeLibrary"] = {}  # by resolved file path
_loaded_lock = threading.Lock()


def load_library(path: Union[None, str, os.PathLike] = None) -> NativeLibrary:
    """Load the library from ``path``, or from the first place listed in the module's docstring.

    Each file is loaded once per process. Raises `LibraryError` with every place tried when nothing loads.
    """
    return locate(path, ENVIRONMENT_VARIABLE, PLUGIN_LIBRARY, LIBRARY_FILE, "meshquery", _load)


def locate(path, environment_variable: str, plugin_file: Path, file_name: str, target: str, load):
    """Load a native library with ``load``: from ``path`` when given, else from the file named by
    ``environment_variable`` (which must then load), else ``plugin_file``, else the system loader's search
    for ``file_name``. Raises `LibraryError` naming every place tried when nothing loads; ``target`` is
    the CMake target that builds the file.
    """
    if path is not None:
        return load(str(path))
    override = os.environ.get(environment_variable)
    if override:
        if not Path(override).is_file():
            raise LibraryError(f"{environment_variable} names {override}, which is not a file")
        return load(override)
    if plugin_file.is_file():
        return load(str(plugin_file))
    try:
        return load(file_name)
    except LibraryError:
        raise LibraryError(
            f"cannot find the {target} library: {environment_variable} is not set, {plugin_file} does "
            f"not exist and the system loader has no {file_name}. Build it (cmake --build <build folder> "
            f"--target {target}) or set {environment_variable} to the file.") from None


def _load(path: str) -> NativeLibrary:
    with _loaded_lock:
        library = _loaded.get(path)
        if library is None:
            library = _loaded[path] = NativeLibrary(path)
        return library
