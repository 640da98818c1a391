#pragma once

// The axis conventions a mesh file may be written in, and the mapping into the editor's frame.
//
// Editor frame: X forward, Y right, Z up, left-handed; a model's front faces +X.
//
//   YUpRightHanded (glTF's frame, and what OBJ files are taken to use): +Y up, the front faces +Z,
//   the model's right is -X.        editor (X, Y, Z) = ( Zs, -Xs,  Ys)
//   ZUpRightHanded: +Z up, the front faces -Y, the model's right is -X.
//                                   editor (X, Y, Z) = (-Ys, -Xs,  Zs)
//   EditorFrame: no change.         editor (X, Y, Z) = ( Xs,  Ys,  Zs)
//
// The two right-handed mappings are mirrors (determinant -1). A mirror turns each triangle's corner
// order around, so the importer swaps two corners of every triangle whenever the whole transform
// (axis mapping times node transform) has a negative determinant; the front side stays the side the
// normals point to. Normals go through the inverse transpose of the same transform.

#include <cstdint>

enum class EMeshSourceAxes : uint8_t
{
    FromFormat, // the format's own convention: glTF and OBJ are both YUpRightHanded
    YUpRightHanded,
    ZUpRightHanded,
    EditorFrame,
};

// Editor = M * Source, M[Row][Column].
struct FAxisMapping
{
    float M[3][3];
};

FAxisMapping SourceToEditorAxes(EMeshSourceAxes Axes);
