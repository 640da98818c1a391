"""Finding, loading and calling the native hierarchy builder ``libmeshquery_build.so`` through ctypes.

Where the builder is looked for, in order:

1. the file named by the environment variable ``TARVIX_MESHQUERY_BUILD_LIBRARY`` (when set, it must load);
2. ``Binaries/Linux/libmeshquery_build.so`` in the plug-in folder this package was imported from: a build
   tree's staged plug-in (``<build>/Plugins/Tarvix``, whose Content links to the source tree), where
   that tree's build places it;
3. the system loader's own search (``LD_LIBRARY_PATH``, the loader cache).
"""

from __future__ import annotations

import ctypes
import os
import threading
from pathlib import Path
from typing import Dict, Union

import numpy as np

from .native import LibraryError, locate

ENVIRONMENT_VARIABLE = "TARVIX_MESHQUERY_BUILD_LIBRARY"
LIBRARY_FILE = "libmeshquery_build.so"
# Not resolved: through a staged plug-in's Content link, the Binaries beside it are that tree's.
PLUGIN_LIBRARY = Path(os.path.abspath(__file__)).parents[3] / "Binaries" / "Linux" / LIBRARY_FILE
INTERFACE_VERSION = 1

# Results of mqb_build and mqb_tree_copy.
_OK = 0
_INVALID_ARGUMENT = 1
_OUT_OF_MEMORY = 2

# Every array the builder returns starts on a 64-byte boundary, a cache line.
ALIGNMENT = 64

_MESSAGE_SIZE = 512


class NativeBuilder:
    """One loaded ``libmeshquery_build.so`` with its functions declared."""

    def __init__(self, path: Union[str, os.PathLike]):
        self.path = str(path)
        try:
            dll = ctypes.CDLL(self.path)
            abi, build, sizes, copy, free = (dll.mqb_abi, dll.mqb_build, dll.mqb_tree_sizes, dll.mqb_tree_copy,
                                             dll.mqb_tree_free)
        except (OSError, AttributeError) as error:
            raise LibraryError(f"cannot load the meshquery_build library {self.path}: {error}") from error
        abi.argtypes = []
        abi.restype = ctypes.c_int
        build.argtypes = [ctypes.c_void_p, ctypes.c_int32, ctypes.c_int32, ctypes.c_int,
                          ctypes.POINTER(ctypes.c_void_p), ctypes.c_char_p, ctypes.c_size_t]
        build.restype = ctypes.c_int
        sizes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_int32)]
        sizes.restype = None
        copy.argtypes = [ctypes.c_void_p] * 5
        copy.restype = ctypes.c_int
        free.argtypes = [ctypes.c_void_p]
        free.restype = None
        version = abi()
        if version != INTERFACE_VERSION:
            raise LibraryError(f"the meshquery_build library {self.path} has interface version {version}; "
                               f"this module needs version {INTERFACE_VERSION}")
        self._dll = dll
        self._build, self._sizes, self._copy, self._free = build, sizes, copy, free

    def build(self, triangles: np.ndarray, leaf_size: int, max_threads: int):
        """Build over a C-contiguous ``(N, 3, 3)`` float64 array; returns ``node_min``, ``node_max``,
        ``nodes`` and ``triangle_ids``, each over a buffer aligned to `ALIGNMENT` bytes.

        Raises ValueError with the library's message for bad input (NaN, infinity, too many triangles,
        a bad leaf size) and MemoryError when the library runs out of memory.
        """
        tree = ctypes.c_void_p()
        message = ctypes.create_string_buffer(_MESSAGE_SIZE)
        status = self._build(triangles.ctypes.data if triangles.size else None, len(triangles), leaf_size,
                             max_threads, ctypes.byref(tree), message, _MESSAGE_SIZE)
        if status != _OK:
            text = message.value.decode("utf-8", "replace")
            if status == _OUT_OF_MEMORY:
                raise MemoryError(f"meshquery_build: {text}")
            raise ValueError(text)
        try:
            node_count, entry_count = ctypes.c_int32(), ctypes.c_int32()
            self._sizes(tree, ctypes.byref(node_count), ctypes.byref(entry_count))
            node_min = aligned_empty((node_count.value, 3), np.float64)
            node_max = aligned_empty((node_count.value, 3), np.float64)
            nodes = aligned_empty((node_count.value, 4), np.int32)
            triangle_ids = aligned_empty((entry_count.value,), np.int32)
            status = self._copy(tree, node_min.ctypes.data, node_max.ctypes.data, nodes.ctypes.data,
                                triangle_ids.ctypes.data)
            if status != _OK:
                raise RuntimeError(f"meshquery_build could not copy its tree out ({status})")
        finally:
            self._free(tree)
        return node_min, node_max, nodes, triangle_ids


def aligned_empty(shape, dtype) -> np.ndarray:
    """An uninitialised C-contiguous array whose data starts on an `ALIGNMENT`-byte boundary."""
    dtype = np.dtype(dtype)
    size = int(np.prod(shape, dtype=np.int64)) * dtype.itemsize
    raw = np.empty(size + ALIGNMENT, dtype=np.uint8)
    offset = -raw.ctypes.data % ALIGNMENT
    return raw[offset:offset + size].view(dtype).reshape(shape)


_loaded: Dict[str, "NativeBuilder"] = {}  # by resolved file path
_loaded_lock = threading.Lock()


def load_builder(path: Union[None, str, os.PathLike] = None) -> NativeBuilder:
    """Load the builder from ``path``, or from the first place listed in the module's docstring.

    Each file is loaded once per process. Raises `LibraryError` with every place tried when nothing loads.
    """
    return locate(path, ENVIRONMENT_VARIABLE, PLUGIN_LIBRARY, LIBRARY_FILE, "meshquery_build", _load)


def _load(path: str) -> NativeBuilder:
    with _loaded_lock:
        builder = _loaded.get(path)
        if builder is None:
            builder = _loaded[path] = NativeBuilder(path)
        return builder
