#include "TarvixSnapshotFormat.h"

#include "core/JsonEscape.h"

#include <charconv>
#include <cmath>

namespace TarvixSnapshot
{
    namespace
    {
        // Appends text as printf would with "%.<Precision>g" (std::to_chars with a precision is specified to give
        // exactly those characters, and is much faster).
        void AppendGeneral(std::string& Out, double Value, int Precision)
        {
            char Buffer[40];
            const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value, std::chars_format::general, Precision);
            Out.append(Buffer, Result.ptr);
        }

        void AppendInteger(std::string& Out, int64_t Value)
        {
            char Buffer[24];
            const auto Result = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
            Out.append(Buffer, Result.ptr);
        }

        void AppendTriple(std::string& Out, const FVector& Value)
        {
            Out += '[';
            AppendGeneral(Out, Value.X, 17);
            Out += ',';
            AppendGeneral(Out, Value.Y, 17);
            Out += ',';
            AppendGeneral(Out, Value.Z, 17);
            Out += ']';
        }

        template <class F> void AppendArray(std::string& Out, std::string_view Key, size_t Count, F&& Element)
        {
            Out += ",\"";
            Out += Key;
            Out += "\":[";
            for (size_t Index = 0; Index < Count; ++Index)
            {
                if (Index)
                {
                    Out += ',';
                }
                Element(Index);
            }
            Out += ']';
        }
    }

    FVertex MakeWorldVertex(const FVector& LocalPosition, const FVector& LocalNormal, std::array<float, 2> UV,
                            std::array<uint8_t, 4> Color, const FTransform& Transform)
    {
        const FVector& Scale = Transform.GetScale3D();
        const FQuat& Rotation = Transform.GetRotation();
        FVertex Vertex;
        Vertex.Position = Rotation.RotateVector(LocalPosition * Scale) + Transform.GetTranslation();
        const FVector M = Rotation.RotateVector(
            FVector(LocalNormal.X / Scale.X, LocalNormal.Y / Scale.Y, LocalNormal.Z / Scale.Z));
        const double Q = M.X * M.X + M.Y * M.Y + M.Z * M.Z;
        Vertex.Normal = Q > Tolerance ? M * (1.0 / std::sqrt(Q)) : FVector(0, 0, 0);   // a NaN Q fails the test
        Vertex.UV = UV;
        Vertex.Color = Color;
        return Vertex;
    }

    std::vector<std::string> FidelityReasons(const std::vector<FMaterialFacts>& Materials, bool bLandscape)
    {
        std::vector<std::string> Reasons;
        for (const FMaterialFacts& Material : Materials)
        {
            if (Material.bBaseWorldPositionOffset || Material.bDisplacement)
            {
                Reasons.push_back(std::string(DisplacementReason) + Material.PathName);
            }
            if (Material.Blend != EBlendClass::Opaque && !(Material.Blend == EBlendClass::Masked && bLandscape))
            {
                Reasons.push_back(std::string(TransparencyReason) + Material.PathName);
            }
        }
        return Reasons;
    }

    bool IsMirrored(const FVector& Scale) { return Scale.X * Scale.Y * Scale.Z < 0.0; }

    bool IsSingularScale(const FVector& Scale)
    {
        return std::fmin(std::fmin(std::fabs(Scale.X), std::fabs(Scale.Y)), std::fabs(Scale.Z)) <= Tolerance;
    }

    bool IsFinite(const FSurfaceGeometry& Geometry)
    {
        for (const FVertex& Vertex : Geometry.Vertices)
        {
            const double Values[] = {Vertex.Position.X, Vertex.Position.Y, Vertex.Position.Z,
                                     Vertex.Normal.X,   Vertex.Normal.Y,   Vertex.Normal.Z,
                                     static_cast<double>(Vertex.UV[0]), static_cast<double>(Vertex.UV[1])};
            for (const double Value : Values)
            {
                if (!std::isfinite(Value))
                {
                    return false;
                }
            }
        }
        return true;
    }

    std::string Serialize(std::string_view ComponentPath, int32_t LODIndex, const FSurfaceGeometry& Geometry)
    {
        const std::vector<FVertex>& Vertices = Geometry.Vertices;
        std::string Out;
        // About 150 bytes a vertex and 30 a triangle: one allocation for most snapshots.
        Out.reserve(256 + ComponentPath.size() + Vertices.size() * 150 + Geometry.Triangles.size() * 30);
        Out += "{\"schema\":";
        AppendInteger(Out, Schema);
        Out += ",\"coordinate_system\":";
        JsonEscape::AppendQuoted(Out, CoordinateSystem);
        Out += ",\"component\":";
        JsonEscape::AppendQuoted(Out, ComponentPath);
        Out += ",\"geometry_source\":";
        JsonEscape::AppendQuoted(Out, Geometry.GeometrySource);
        Out += ",\"lod_index\":";
        AppendInteger(Out, LODIndex);
        AppendArray(Out, "vertices", Vertices.size(), [&](size_t Index) { AppendTriple(Out, Vertices[Index].Position); });
        AppendArray(Out, "triangles", Geometry.Triangles.size(), [&](size_t Index) {
            const std::array<int32_t, 3>& Triangle = Geometry.Triangles[Index];
            Out += '[';
            AppendInteger(Out, Triangle[0]);
            Out += ',';
            AppendInteger(Out, Triangle[1]);
            Out += ',';
            AppendInteger(Out, Triangle[2]);
            Out += ']';
        });
        AppendArray(Out, "vertex_normals", Vertices.size(), [&](size_t Index) { AppendTriple(Out, Vertices[Index].Normal); });
        AppendArray(Out, "vertex_uvs", Vertices.size(), [&](size_t Index) {
            Out += '[';
            AppendGeneral(Out, static_cast<double>(Vertices[Index].UV[0]), 6);
            Out += ',';
            AppendGeneral(Out, static_cast<double>(Vertices[Index].UV[1]), 6);
            Out += ']';
        });
        if (Geometry.bHasColors)
        {
            AppendArray(Out, "vertex_colors", Vertices.size(), [&](size_t Index) {
                const std::array<uint8_t, 4>& Color = Vertices[Index].Color;
                Out += '[';
                for (size_t Channel = 0; Channel < 4; ++Channel)
                {
                    if (Channel)
                    {
                        Out += ',';
                    }
                    AppendInteger(Out, Color[Channel]);
                }
                Out += ']';
            });
        }
        Out += '}';
        return Out;
    }
}
