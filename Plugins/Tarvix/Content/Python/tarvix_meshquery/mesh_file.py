"""Reading the triangles of a mesh file (glTF, OBJ, FBX, STL, PLY, ...) with Assimp, through ctypes.

The shared library ``libassimp.so.5`` (Debian package ``libassimp5``) reads the file; this module calls its C
interface (``aiImportFile``, ``aiReleaseImport``, ``aiGetErrorString``) and walks the few structures it needs.
The layouts below are those of Assimp 5's public C headers (``assimp/scene.h``, ``assimp/mesh.h``) with
single-precision coordinates, as Debian builds it.

Faces are triangulated on import; points and lines are left out. Every node of the scene places its meshes
with its transformation combined with its parents', so a mesh used by two nodes appears twice, each copy where
the file puts it. Triangles come in depth-first node order, each node's meshes in their listed order, each
mesh's faces in stored order. Coordinates stay in the file's own unit and axes.
"""

from __future__ import annotations

import ctypes
import ctypes.util
import os
import threading
from pathlib import Path
from typing import Union

import numpy as np

ASSIMP_LIBRARY_NAMES = ("libassimp.so.5", "libassimp.so")

# Post-processing steps and flags from Assimp's headers.
_TRIANGULATE = 0x8
_VALIDATE_DATA_STRUCTURE = 0x400
_SORT_BY_PRIMITIVE_TYPE = 0x8000
_TRIANGLE_PRIMITIVE = 0x4
_MAX_COLOR_SETS = 8
_MAX_TEXTURE_COORDS = 8
_MAX_STRING_LENGTH = 1024


class MeshFileError(ValueError):
    """A mesh file that Assimp cannot read, or that holds no triangles."""


class _String(ctypes.Structure):
    _fields_ = [("length", ctypes.c_uint32), ("data", ctypes.c_char * _MAX_STRING_LENGTH)]


class _Vector3(ctypes.Structure):
    _fields_ = [("x", ctypes.c_float), ("y", ctypes.c_float), ("z", ctypes.c_float)]


class _Face(ctypes.Structure):
    _fields_ = [("mNumIndices", ctypes.c_uint), ("mIndices", ctypes.POINTER(ctypes.c_uint))]


class _Mesh(ctypes.Structure):
    # Only the leading fields, up to the faces, are declared: the structure is never allocated here.
    _fields_ = [
        ("mPrimitiveTypes", ctypes.c_uint),
        ("mNumVertices", ctypes.c_uint),
        ("mNumFaces", ctypes.c_uint),
        ("mVertices", ctypes.POINTER(_Vector3)),
        ("mNormals", ctypes.c_void_p),
        ("mTangents", ctypes.c_void_p),
        ("mBitangents", ctypes.c_void_p),
        ("mColors", ctypes.c_void_p * _MAX_COLOR_SETS),
        ("mTextureCoords", ctypes.c_void_p * _MAX_TEXTURE_COORDS),
        ("mNumUVComponents", ctypes.c_uint * _MAX_TEXTURE_COORDS),
        ("mFaces", ctypes.POINTER(_Face)),
    ]


class _Node(ctypes.Structure):
    pass


_Node._fields_ = [
    ("mName", _String),
    ("mTransformation", ctypes.c_float * 16),  # row-major, applied to column vectors
    ("mParent", ctypes.POINTER(_Node)),
    ("mNumChildren", ctypes.c_uint),
    ("mChildren", ctypes.POINTER(ctypes.POINTER(_Node))),
    ("mNumMeshes", ctypes.c_uint),
    ("mMeshes", ctypes.POINTER(ctypes.c_uint)),
]


class _Scene(ctypes.Structure):
    # Only the leading fields, up to the meshes.
    _fields_ = [
        ("mFlags", ctypes.c_uint),
        ("mRootNode", ctypes.POINTER(_Node)),
        ("mNumMeshes", ctypes.c_uint),
        ("mMeshes", ctypes.POINTER(ctypes.POINTER(_Mesh))),
    ]


_assimp = None
# Assimp keeps the last error in one place per process, so an import and its error text are read together.
_import_lock = threading.Lock()


def _library():
    global _assimp
    if _assimp is not None:
        return _assimp
    names = list(ASSIMP_LIBRARY_NAMES)
    found = ctypes.util.find_library("assimp")
    if found:
        names.insert(0, found)
    errors = []
    for name in names:
        try:
            dll = ctypes.CDLL(name)
            break
        except OSError as error:
            errors.append(str(error))
    else:
        raise OSError("cannot load Assimp, which reads mesh files (Debian package libassimp5): "
                      + "; ".join(errors))
    dll.aiImportFile.argtypes = [ctypes.c_char_p, ctypes.c_uint]
    dll.aiImportFile.restype = ctypes.POINTER(_Scene)
    dll.aiReleaseImport.argtypes = [ctypes.POINTER(_Scene)]
    dll.aiReleaseImport.restype = None
    dll.aiGetErrorString.argtypes = []
    dll.aiGetErrorString.restype = ctypes.c_char_p
    _assimp = dll
    return dll


def read_mesh_file(path: Union[str, os.PathLike]) -> np.ndarray:
    """The triangles of the mesh file at ``path`` as a float64 ``(N, 3, 3)`` array (see the module's docstring).

    Raises FileNotFoundError when there is no such file, `MeshFileError` when Assimp cannot read it or it holds
    no triangles, OSError when Assimp itself cannot be loaded.
    """
    file = Path(path)
    if not file.exists():
        raise FileNotFoundError(f"mesh file {file} does not exist")
    if not file.is_file():
        raise MeshFileError(f"mesh file {file} is not a file")
    assimp = _library()
    with _import_lock:
        scene = assimp.aiImportFile(os.fsencode(file),
                                    _TRIANGULATE | _SORT_BY_PRIMITIVE_TYPE | _VALIDATE_DATA_STRUCTURE)
        if not scene:
            reason = (assimp.aiGetErrorString() or b"").decode("utf-8", "replace") or "unknown error"
            raise MeshFileError(f"cannot read mesh file {file}: {reason}")
    try:
        triangles = _scene_triangles(scene.contents)
    finally:
        assimp.aiReleaseImport(scene)
    if not len(triangles):
        raise MeshFileError(f"mesh file {file} holds no triangles")
    return triangles


def _scene_triangles(scene: _Scene) -> np.ndarray:
    meshes = [_mesh_triangles(scene.mMeshes[i].contents) for i in range(scene.mNumMeshes)]
    parts = []
    if scene.mRootNode:
        # Depth first, children in order, without recursion (files may nest nodes deeply).
        stack = [(scene.mRootNode.contents, np.identity(4))]
        while stack:
            node, parent = stack.pop()
            world = parent @ np.array(node.mTransformation, dtype=np.float64).reshape(4, 4)
            for k in range(node.mNumMeshes):
                local = meshes[node.mMeshes[k]]
                if len(local):
                    parts.append(local @ world[:3, :3].T + world[:3, 3])
            stack.extend((node.mChildren[c].contents, world) for c in reversed(range(node.mNumChildren)))
    if not parts:
        return np.empty((0, 3, 3))
    return np.ascontiguousarray(np.concatenate(parts), dtype=np.float64)


def _mesh_triangles(mesh: _Mesh) -> np.ndarray:
    """A mesh's triangles in its own coordinates; faces that are not triangles are left out."""
    if not mesh.mPrimitiveTypes & _TRIANGLE_PRIMITIVE or not mesh.mNumVertices or not mesh.mVertices:
        return np.empty((0, 3, 3))
    vertices = np.ctypeslib.as_array(ctypes.cast(mesh.mVertices, ctypes.POINTER(ctypes.c_float)),
                                     shape=(mesh.mNumVertices, 3)).astype(np.float64)
    corners = []
    for f in range(mesh.mNumFaces):
        face = mesh.mFaces[f]
        if face.mNumIndices == 3:
            corners.append(face.mIndices[:3])
    if not corners:
        return np.empty((0, 3, 3))
    return vertices[np.array(corners, dtype=np.int64)]
