#include "world/LandscapeMeshExport.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
struct FSampler
{
    const FLandscapeHeightfieldView& View;
    int32_t Side() const { return View.ComponentSizeQuads + 1; }
    double Z(int32_t X, int32_t Y) const
    {
        X = std::clamp(X, 0, View.ComponentSizeQuads);
        Y = std::clamp(Y, 0, View.ComponentSizeQuads);
        return LandscapeHeights::ToLocalZ((*View.Heights)[static_cast<size_t>(Y * Side() + X)]);
    }
    // Central differences, one-sided at the edges: dZ/dX and dZ/dY in local units.
    FVector LocalNormal(int32_t X, int32_t Y) const
    {
        const int32_t N = View.ComponentSizeQuads;
        const int32_t X0 = std::max(X - 1, 0), X1 = std::min(X + 1, N);
        const int32_t Y0 = std::max(Y - 1, 0), Y1 = std::min(Y + 1, N);
        const double DX = (Z(X1, Y) - Z(X0, Y)) / static_cast<double>(X1 - X0);
        const double DY = (Z(X, Y1) - Z(X, Y0)) / static_cast<double>(Y1 - Y0);
        return FVector(-DX, -DY, 1.0);
    }
    bool IsHole(int32_t QuadX, int32_t QuadY) const
    {
        return View.Visibility && !View.Visibility->empty() &&
               (*View.Visibility)[static_cast<size_t>(QuadY * View.ComponentSizeQuads + QuadX)] > 127;
    }
    bool AnyHole(int32_t X0, int32_t Y0, int32_t X1, int32_t Y1) const
    {
        for (int32_t Y = Y0; Y < Y1; ++Y)
        {
            for (int32_t X = X0; X < X1; ++X)
            {
                if (IsHole(X, Y))
                {
                    return true;
                }
            }
        }
        return false;
    }
};

FVector3f ToFloat(const FVector& V)
{
    return FVector3f(static_cast<float>(V.X), static_cast<float>(V.Y), static_cast<float>(V.Z));
}

// A normal through the transform: rotation of the normal divided by the scale (the inverse transpose).
FVector TransformNormal(const FTransform& Transform, const FVector& Normal)
{
    const FVector Scale = Transform.GetScale3D();
    auto Divide = [](double Value, double By) { return By == 0.0 ? 0.0 : Value / By; };
    FVector Result = Transform.TransformVectorNoScale(
        FVector(Divide(Normal.X, Scale.X), Divide(Normal.Y, Scale.Y), Divide(Normal.Z, Scale.Z)));
    const double Length = Result.Size();
    return Length > 0.0 ? Result / Length : FVector(0.0, 0.0, 1.0);
}
} // namespace

namespace LandscapeMeshExport
{
int32_t ClampLOD(int32_t ComponentSizeQuads, int32_t LOD)
{
    int32_t Highest = 0;
    while ((int64_t{2} << Highest) <= ComponentSizeQuads)
    {
        ++Highest;
    }
    return std::clamp(LOD, 0, Highest);
}

std::vector<int32_t> SampledLines(int32_t ComponentSizeQuads, int32_t LOD)
{
    const int32_t Step = 1 << ClampLOD(ComponentSizeQuads, LOD);
    std::vector<int32_t> Lines;
    for (int32_t Line = 0; Line < ComponentSizeQuads; Line += Step)
    {
        Lines.push_back(Line);
    }
    Lines.push_back(std::max(ComponentSizeQuads, 0));
    return Lines;
}

bool CheckView(const FLandscapeHeightfieldView& View, std::string& OutWhy)
{
    const int64_t N = View.ComponentSizeQuads;
    if (N <= 0)
    {
        OutWhy = "ComponentSizeQuads is " + std::to_string(N) + ", not a positive number of quads";
        return false;
    }
    const size_t Samples = static_cast<size_t>((N + 1) * (N + 1));
    const size_t HeightCount = View.Heights ? View.Heights->size() : 0;
    if (HeightCount != Samples)
    {
        OutWhy = "HeightData holds " + std::to_string(HeightCount) + " samples where " + std::to_string(N) +
                 " quads a side need " + std::to_string(Samples) + " ((ComponentSizeQuads+1)^2)";
        return false;
    }
    const size_t VisibilityCount = View.Visibility ? View.Visibility->size() : 0;
    if (VisibilityCount != 0 && VisibilityCount != static_cast<size_t>(N * N))
    {
        OutWhy = "VisibilityData holds " + std::to_string(VisibilityCount) + " values where " +
                 std::to_string(N) + " quads a side need " + std::to_string(N * N) +
                 " (one per quad) or none";
        return false;
    }
    return true;
}

void AppendComponent(const FLandscapeHeightfieldView& View, int32_t LOD, const FTransform& ToOutput,
                     ELandscapeUVMapping UVMapping, int32_t PolygonGroup, FMeshDescription& Out)
{
    const FSampler Sampler{View};
    const int32_t N = View.ComponentSizeQuads;
    const std::vector<int32_t> Lines = SampledLines(N, LOD);
    const size_t Count = Lines.size();
    const FVector Scale = ToOutput.GetScale3D();
    const bool bMirrored = Scale.X * Scale.Y * Scale.Z < 0.0;
    if (Out.NumUVChannels() < 1)
    {
        Out.SetNumUVChannels(1);
    }

    // One vertex instance per sample, made when a kept quad first uses it.
    std::vector<int32_t> Instances(Count * Count, -1);
    auto InstanceAt = [&](size_t Column, size_t Row)
    {
        int32_t& Instance = Instances[Row * Count + Column];
        if (Instance >= 0)
        {
            return Instance;
        }
        const int32_t X = Lines[Column];
        const int32_t Y = Lines[Row];
        const FVector Local(View.SectionBaseX + X, View.SectionBaseY + Y, Sampler.Z(X, Y));
        Instance = Out.AddVertexInstance(Out.AddVertex(ToFloat(ToOutput.TransformPosition(Local))));
        Out.VertexInstanceNormals[static_cast<size_t>(Instance)] =
            ToFloat(TransformNormal(ToOutput, Sampler.LocalNormal(X, Y)));
        FVector2f UV(0.0f, 0.0f);
        if (UVMapping == ELandscapeUVMapping::RelativeToProxyXY)
        {
            UV = FVector2f(static_cast<float>(Local.X), static_cast<float>(Local.Y));
        }
        else if (UVMapping == ELandscapeUVMapping::NormalizedToComponent)
        {
            UV = FVector2f(static_cast<float>(X) / static_cast<float>(N),
                           static_cast<float>(Y) / static_cast<float>(N));
        }
        Out.VertexInstanceUVs[0][static_cast<size_t>(Instance)] = UV;
        return Instance;
    };

    for (size_t Row = 0; Row + 1 < Count; ++Row)
    {
        for (size_t Column = 0; Column + 1 < Count; ++Column)
        {
            if (Sampler.AnyHole(Lines[Column], Lines[Row], Lines[Column + 1], Lines[Row + 1]))
            {
                continue;
            }
            const int32_t A = InstanceAt(Column, Row);
            const int32_t B = InstanceAt(Column + 1, Row);
            const int32_t C = InstanceAt(Column + 1, Row + 1);
            const int32_t D = InstanceAt(Column, Row + 1);
            if (bMirrored)
            {
                Out.AddTriangle(A, C, B, PolygonGroup);
                Out.AddTriangle(A, D, C, PolygonGroup);
            }
            else
            {
                Out.AddTriangle(A, B, C, PolygonGroup);
                Out.AddTriangle(A, C, D, PolygonGroup);
            }
        }
    }
}
} // namespace LandscapeMeshExport
