#include "TarvixSnapshotFormat.h"

#include "TarvixNumberText.h"

#include "core/JsonEscape.h"

#include <charconv>
#include <cmath>

namespace TarvixSnapshot
{
namespace
{
// The longest text of one number: "%.17g" of a double, "%g" of a widened float ("-1.17549e-38"), "%lld" of a
// 32-bit integer ("-2147483648") and of a byte.
constexpr size_t MaxDouble = TarvixNumberText::MaxGeneral, MaxFloat = 12, MaxInt32 = 11, MaxByte = 3;
// One element of each array at its longest, with its brackets, commas and the comma before it.
constexpr size_t MaxTripleElement = 3 * MaxDouble + 5;
constexpr size_t MaxUVElement = 2 * MaxFloat + 4;
constexpr size_t MaxColorElement = 4 * MaxByte + 6;
constexpr size_t MaxTriangleElement = 3 * MaxInt32 + 5;
// An escaped character takes at most six bytes ("\u001f").
constexpr size_t MaxEscapedByte = 6;

// Writes Value as printf would with "%.<Precision>g"; At has room for MaxDouble characters.
char* PutGeneral(char* At, double Value, int Precision)
{
    return TarvixNumberText::PutGeneral(At, Value, Precision);
}

char* PutInteger(char* At, int64_t Value)
{
    return std::to_chars(At, At + 24, Value).ptr;
}

void AppendInteger(std::string& Out, int64_t Value)
{
    char Buffer[24];
    Out.append(Buffer, PutInteger(Buffer, Value));
}

// Each element is composed in a small buffer and appended once, with the comma that separates it from the
// previous one.
struct FElement
{
    char Buffer[96];
    char* At = Buffer;

    explicit FElement(bool bFirst)
    {
        if (!bFirst)
        {
            *At++ = ',';
        }
        *At++ = '[';
    }
    void General(double Value, int Precision) { At = PutGeneral(At, Value, Precision); }
    void Integer(int64_t Value) { At = PutInteger(At, Value); }
    void Comma() { *At++ = ','; }
    void AppendTo(std::string& Out)
    {
        *At++ = ']';
        Out.append(Buffer, At);
    }
};

void AppendTriple(std::string& Out, bool bFirst, const FVector& Value)
{
    FElement Element(bFirst);
    Element.General(Value.X, 17);
    Element.Comma();
    Element.General(Value.Y, 17);
    Element.Comma();
    Element.General(Value.Z, 17);
    Element.AppendTo(Out);
}

template <class F> void AppendArray(std::string& Out, std::string_view Key, size_t Count, F&& Element)
{
    Out += ",\"";
    Out += Key;
    Out += "\":[";
    for (size_t Index = 0; Index < Count; ++Index)
    {
        Element(Index);
    }
    Out += ']';
}

// Room for the longest text the geometry can give, so the text is never moved while it grows. Pages of the
// reservation that the text does not reach are never touched, so they take no memory.
size_t MaxTextSize(std::string_view ComponentPath, const FSurfaceGeometry& Geometry)
{
    const size_t PerVertex =
        2 * MaxTripleElement + MaxUVElement + (Geometry.bHasColors ? MaxColorElement : 0);
    return 512 +
           MaxEscapedByte *
               (CoordinateSystem.size() + ComponentPath.size() + Geometry.GeometrySource.size()) +
           Geometry.Vertices.size() * PerVertex + Geometry.Triangles.size() * MaxTriangleElement;
}
} // namespace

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
    Vertex.Normal = Q > Tolerance ? M * (1.0 / std::sqrt(Q)) : FVector(0, 0, 0); // a NaN Q fails the test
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

bool IsMirrored(const FVector& Scale)
{
    return Scale.X * Scale.Y * Scale.Z < 0.0;
}

bool IsSingularScale(const FVector& Scale)
{
    return std::fmin(std::fmin(std::fabs(Scale.X), std::fabs(Scale.Y)), std::fabs(Scale.Z)) <= Tolerance;
}

bool IsFinite(const FSurfaceGeometry& Geometry)
{
    for (const FVertex& Vertex : Geometry.Vertices)
    {
        const double Values[] = {Vertex.Position.X,
                                 Vertex.Position.Y,
                                 Vertex.Position.Z,
                                 Vertex.Normal.X,
                                 Vertex.Normal.Y,
                                 Vertex.Normal.Z,
                                 static_cast<double>(Vertex.UV[0]),
                                 static_cast<double>(Vertex.UV[1])};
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
    Out.reserve(MaxTextSize(ComponentPath, Geometry));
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
    AppendArray(Out, "vertices", Vertices.size(),
                [&](size_t Index) { AppendTriple(Out, Index == 0, Vertices[Index].Position); });
    AppendArray(Out, "triangles", Geometry.Triangles.size(),
                [&](size_t Index)
                {
                    const std::array<int32_t, 3>& Triangle = Geometry.Triangles[Index];
                    FElement Element(Index == 0);
                    Element.Integer(Triangle[0]);
                    Element.Comma();
                    Element.Integer(Triangle[1]);
                    Element.Comma();
                    Element.Integer(Triangle[2]);
                    Element.AppendTo(Out);
                });
    AppendArray(Out, "vertex_normals", Vertices.size(),
                [&](size_t Index) { AppendTriple(Out, Index == 0, Vertices[Index].Normal); });
    AppendArray(Out, "vertex_uvs", Vertices.size(),
                [&](size_t Index)
                {
                    FElement Element(Index == 0);
                    Element.General(static_cast<double>(Vertices[Index].UV[0]), 6);
                    Element.Comma();
                    Element.General(static_cast<double>(Vertices[Index].UV[1]), 6);
                    Element.AppendTo(Out);
                });
    if (Geometry.bHasColors)
    {
        AppendArray(Out, "vertex_colors", Vertices.size(),
                    [&](size_t Index)
                    {
                        const std::array<uint8_t, 4>& Color = Vertices[Index].Color;
                        FElement Element(Index == 0);
                        for (size_t Channel = 0; Channel < 4; ++Channel)
                        {
                            if (Channel)
                            {
                                Element.Comma();
                            }
                            Element.Integer(Color[Channel]);
                        }
                        Element.AppendTo(Out);
                    });
    }
    Out += '}';
    return Out;
}
} // namespace TarvixSnapshot
