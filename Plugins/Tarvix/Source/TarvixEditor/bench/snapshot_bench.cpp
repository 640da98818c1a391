// One case of the mesh snapshot benchmark per run: a dense mesh is built and placed in an editor world, then
// written twice, by the bridge's UTarvixBridge::ExportEvaluatedMeshComponent and by a plain snprintf writer
// of the same bytes from the same adapter output; the two files must be byte-identical. Prints one JSON line:
//   {"case": ..., "vertices": ..., "triangles": ..., "file_bytes": ..., "geometry_bytes": ...,
//   "build_rss_mib":
//    ..., "ours": {"seconds", "cpu_seconds", "base_mib", "peak_mib", "maxrss_mib"}, "baseline": {...},
//    "identical": ..., "phases": {...}}
// "seconds" is the wall time of one side alone; "base_mib" the resident set just before it; "peak_mib" the
// process's VmHWM after it, reset through /proc/self/clear_refs just before it (so the mesh build and the
// other side do not count); "maxrss_mib" getrusage's ru_maxrss at the same moment (the same high-water mark).
// run_bench.py starts one process per case and repeat and prints the table.

#include "TarvixBridge.h"
#include "TarvixSnapshotFormat.h"
#include "TarvixSurfaceAdapters.h"
#include "core/bench/ProcessMemory.h"

#include "core/FileHelper.h"
#include "core/GameThread.h"
#include "core/JsonEscape.h"
#include "core/Math/Rotator.h"
#include "object/Package.h"
#include "world/MeshDescription.h"
#include "world/ReferenceSkeleton.h"
#include "world/SkeletalMesh.h"
#include "world/SkeletalMeshActor.h"
#include "world/SkeletalMeshComponent.h"
#include "world/SkeletalMeshRenderData.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"

#include <nlohmann/json.hpp>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <numbers>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using FJson = nlohmann::json;

namespace
{
using ProcessMemory::MaxRssMiB;
using ProcessMemory::ProcessCpuSeconds;
using ProcessMemory::ReadStatusMiB;
using ProcessMemory::ResetPeak;
// --- memory and time of this process --------------------------------------------------------------------

double Since(std::chrono::steady_clock::time_point Start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

FJson Measure(const std::function<bool()>& Work, bool& bOk)
{
    FJson Result;
    Result["peak_reset"] = ResetPeak();
    Result["base_mib"] = ReadStatusMiB("VmRSS");
    const double CpuStart = ProcessCpuSeconds();
    const auto Start = std::chrono::steady_clock::now();
    bOk = Work();
    Result["seconds"] = Since(Start);
    Result["cpu_seconds"] = ProcessCpuSeconds() - CpuStart;
    Result["peak_mib"] = ReadStatusMiB("VmHWM");
    Result["maxrss_mib"] = MaxRssMiB();
    return Result;
}

// --- the meshes -----------------------------------------------------------------------------------------

// A Quads x Quads grid 10 m across with a gentle height field, its exact normals, one UV channel and linear
// colours, each grid point one vertex instance shared by its triangles (the snapshot unwelds them).
UStaticMesh* MakeGridMesh(int32_t Quads)
{
    UPackage* Package = CreatePackage("/Game/Bench/SM_Grid");
    UStaticMesh* Mesh = NewObject<UStaticMesh>(Package, FName("SM_Grid"), RF_Public | RF_Standalone);
    FMeshDescription& Description = Mesh->AddSourceModel().CreateMeshDescription();
    const int32_t Side = Quads + 1;
    const size_t Points = static_cast<size_t>(Side) * Side;
    const double Step = 1000.0 / Quads;
    Description.VertexPositions.reserve(Points);
    Description.VertexInstanceVertices.reserve(Points);
    Description.VertexInstanceNormals.reserve(Points);
    Description.VertexInstanceColors.reserve(Points);
    Description.VertexInstanceUVs.assign(1, {});
    Description.VertexInstanceUVs[0].reserve(Points);
    for (int32_t Row = 0; Row < Side; ++Row)
    {
        for (int32_t Column = 0; Column < Side; ++Column)
        {
            const double X = Column * Step - 500.0, Y = Row * Step - 500.0;
            const double Z = 15.0 * std::sin(X / 90.0) * std::cos(Y / 130.0);
            const double Dx = 15.0 / 90.0 * std::cos(X / 90.0) * std::cos(Y / 130.0);
            const double Dy = -15.0 / 130.0 * std::sin(X / 90.0) * std::sin(Y / 130.0);
            const double Length = std::sqrt(Dx * Dx + Dy * Dy + 1.0);
            const int32_t Index = static_cast<int32_t>(Description.VertexPositions.size());
            Description.VertexPositions.emplace_back(static_cast<float>(X), static_cast<float>(Y),
                                                     static_cast<float>(Z));
            Description.VertexInstanceVertices.push_back(Index);
            Description.VertexInstanceNormals.emplace_back(static_cast<float>(-Dx / Length),
                                                           static_cast<float>(-Dy / Length),
                                                           static_cast<float>(1.0 / Length));
            const float U = static_cast<float>(Column) / Quads, V = static_cast<float>(Row) / Quads;
            Description.VertexInstanceUVs[0].emplace_back(U, V);
            Description.VertexInstanceColors.emplace_back(U, V, 0.5f + 0.02f * static_cast<float>(Z), 1.0f);
        }
    }
    Description.TriangleVertexInstances.reserve(static_cast<size_t>(Quads) * Quads * 2);
    for (int32_t Row = 0; Row < Quads; ++Row)
    {
        for (int32_t Column = 0; Column < Quads; ++Column)
        {
            const int32_t A = Row * Side + Column, B = A + 1, C = A + Side + 1, D = A + Side;
            Description.TriangleVertexInstances.push_back({A, B, C});
            Description.TriangleVertexInstances.push_back({A, C, D});
        }
    }
    Description.TrianglePolygonGroups.assign(Description.TriangleVertexInstances.size(), 0);
    return Mesh;
}

constexpr int32_t TubeBones = 4;
constexpr double BoneLength = 100.0;

// A tube of Rings rings of Segments vertices, 20 cm in radius, along a chain of four bones 1 m apart; each
// vertex blended between the two bones nearest it. Colours on every vertex; one section.
USkeletalMesh* MakeTubeMesh(int32_t Rings, int32_t Segments)
{
    USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
    FReferenceSkeleton Skeleton;
    std::vector<FMatrix> InverseBinds;
    std::string Error;
    for (int32_t Bone = 0; Bone < TubeBones; ++Bone)
    {
        Skeleton.AddBone("Bone" + std::to_string(Bone), Bone - 1,
                         FTransform(FVector(0, 0, Bone == 0 ? 0.0 : BoneLength)), Error);
        FMatrix InverseBind;
        InverseBind.M[3][2] = -BoneLength * Bone;
        InverseBinds.push_back(InverseBind);
    }
    if (!Mesh->SetSkeleton(Skeleton, InverseBinds, Error))
    {
        std::cerr << Error << '\n';
        return nullptr;
    }

    auto LOD = std::make_unique<FSkeletalMeshLODRenderData>();
    const size_t Count = static_cast<size_t>(Rings) * Segments;
    const double Height = BoneLength * (TubeBones - 1) + 50.0;
    LOD->Positions.reserve(Count);
    LOD->TangentX.reserve(Count);
    LOD->TangentZ.reserve(Count);
    LOD->TexCoords.assign(1, {});
    LOD->TexCoords[0].reserve(Count);
    LOD->SkinWeights.reserve(Count);
    LOD->ColorVertexBuffer.Colors.reserve(Count);
    for (int32_t Ring = 0; Ring < Rings; ++Ring)
    {
        const double Z = Height * Ring / (Rings - 1);
        const double Along = std::min(Z / BoneLength, static_cast<double>(TubeBones - 1));
        const int32_t Lower = std::min(static_cast<int32_t>(Along), TubeBones - 2);
        const float Upper = static_cast<float>(Along - Lower);
        for (int32_t Segment = 0; Segment < Segments; ++Segment)
        {
            const double Angle = 2.0 * std::numbers::pi * Segment / Segments;
            const double C = std::cos(Angle), S = std::sin(Angle);
            LOD->Positions.emplace_back(static_cast<float>(20.0 * C), static_cast<float>(20.0 * S),
                                        static_cast<float>(Z));
            LOD->TangentZ.emplace_back(static_cast<float>(C), static_cast<float>(S), 0.0f);
            LOD->TangentX.emplace_back(static_cast<float>(-S), static_cast<float>(C), 0.0f);
            LOD->TexCoords[0].emplace_back(static_cast<float>(Segment) / Segments,
                                           static_cast<float>(Ring) / (Rings - 1));
            FSkinWeightInfo Weights;
            const bool bUpperFirst = Upper > 0.5f;
            Weights.InfluenceBones[0] = static_cast<uint16_t>(bUpperFirst ? Lower + 1 : Lower);
            Weights.InfluenceBones[1] = static_cast<uint16_t>(bUpperFirst ? Lower : Lower + 1);
            Weights.InfluenceWeights[0] = bUpperFirst ? Upper : 1.0f - Upper;
            Weights.InfluenceWeights[1] = 1.0f - Weights.InfluenceWeights[0];
            LOD->SkinWeights.push_back(Weights);
            LOD->ColorVertexBuffer.Colors.emplace_back(static_cast<uint8_t>(Segment % 256),
                                                       static_cast<uint8_t>(Ring % 256), 128, 255);
        }
    }
    std::vector<uint32_t>& Indices = LOD->MultiSizeIndexContainer.Indices;
    Indices.reserve(static_cast<size_t>(Rings - 1) * Segments * 6);
    for (int32_t Ring = 0; Ring + 1 < Rings; ++Ring)
    {
        for (int32_t Segment = 0; Segment < Segments; ++Segment)
        {
            const uint32_t A = Ring * Segments + Segment, B = Ring * Segments + (Segment + 1) % Segments;
            const uint32_t C = B + Segments, D = A + Segments;
            Indices.insert(Indices.end(), {A, B, C, A, C, D});
        }
    }
    LOD->RenderSections = {{0, 0, static_cast<uint32_t>(Indices.size() / 3), false}};
    auto RenderData = std::make_unique<FSkeletalMeshRenderData>();
    RenderData->LODRenderData.push_back(std::move(LOD));
    Mesh->SetRenderData(std::move(RenderData));
    Mesh->AddMaterial(nullptr, "Skin");
    return Mesh;
}

// --- the baseline writer --------------------------------------------------------------------------------

// The snapshot text written the plain way: each number through snprintf with the format the file names.
class FPrintfWriter
{
  public:
    explicit FPrintfWriter(size_t Reserve) { Out.reserve(Reserve); }

    void Text(std::string_view Value) { Out.append(Value); }
    void Char(char Value) { Out.push_back(Value); }
    void Quoted(std::string_view Value) { JsonEscape::AppendQuoted(Out, Value); }
    void Print(const char* Format, double Value)
    {
        Append(std::snprintf(Buffer, sizeof(Buffer), Format, Value));
    }
    void Integer(long long Value) { Append(std::snprintf(Buffer, sizeof(Buffer), "%lld", Value)); }
    std::string Take() { return std::move(Out); }

  private:
    void Append(int Length) { Out.append(Buffer, static_cast<size_t>(Length)); }
    std::string Out;
    char Buffer[64];
};

std::string BaselineText(std::string_view ComponentPath, int32_t LODIndex,
                         const TarvixSnapshot::FSurfaceGeometry& Geometry)
{
    const auto& Vertices = Geometry.Vertices;
    // The same room as the module reserves (the longest text each element can take), so both writers fill one
    // buffer that never moves and the comparison is of the number formatting alone.
    FPrintfWriter W(512 +
                    6 * (TarvixSnapshot::CoordinateSystem.size() + ComponentPath.size() +
                         Geometry.GeometrySource.size()) +
                    Vertices.size() * (2 * 77 + 28 + (Geometry.bHasColors ? 18 : 0)) +
                    Geometry.Triangles.size() * 38);
    const auto Triple = [&](const FVector& V)
    {
        W.Char('[');
        W.Print("%.17g", V.X);
        W.Char(',');
        W.Print("%.17g", V.Y);
        W.Char(',');
        W.Print("%.17g", V.Z);
        W.Char(']');
    };
    const auto Array = [&](const char* Key, size_t Count, const std::function<void(size_t)>& Element)
    {
        W.Text(",\"");
        W.Text(Key);
        W.Text("\":[");
        for (size_t Index = 0; Index < Count; ++Index)
        {
            if (Index)
            {
                W.Char(',');
            }
            Element(Index);
        }
        W.Char(']');
    };
    W.Text("{\"schema\":");
    W.Integer(TarvixSnapshot::Schema);
    W.Text(",\"coordinate_system\":");
    W.Quoted(TarvixSnapshot::CoordinateSystem);
    W.Text(",\"component\":");
    W.Quoted(ComponentPath);
    W.Text(",\"geometry_source\":");
    W.Quoted(Geometry.GeometrySource);
    W.Text(",\"lod_index\":");
    W.Integer(LODIndex);
    Array("vertices", Vertices.size(), [&](size_t I) { Triple(Vertices[I].Position); });
    Array("triangles", Geometry.Triangles.size(),
          [&](size_t I)
          {
              const auto& T = Geometry.Triangles[I];
              W.Char('[');
              W.Integer(T[0]);
              W.Char(',');
              W.Integer(T[1]);
              W.Char(',');
              W.Integer(T[2]);
              W.Char(']');
          });
    Array("vertex_normals", Vertices.size(), [&](size_t I) { Triple(Vertices[I].Normal); });
    Array("vertex_uvs", Vertices.size(),
          [&](size_t I)
          {
              W.Char('[');
              W.Print("%g", static_cast<double>(Vertices[I].UV[0]));
              W.Char(',');
              W.Print("%g", static_cast<double>(Vertices[I].UV[1]));
              W.Char(']');
          });
    if (Geometry.bHasColors)
    {
        Array("vertex_colors", Vertices.size(),
              [&](size_t I)
              {
                  const auto& C = Vertices[I].Color;
                  W.Char('[');
                  for (size_t Channel = 0; Channel < 4; ++Channel)
                  {
                      if (Channel)
                      {
                          W.Char(',');
                      }
                      W.Integer(C[Channel]);
                  }
                  W.Char(']');
              });
    }
    W.Char('}');
    return W.Take();
}

bool WriteWholeFile(const std::string& Path, const std::string& Text)
{
    FILE* File = std::fopen(Path.c_str(), "wb");
    if (!File)
    {
        return false;
    }
    const bool bWritten = std::fwrite(Text.data(), 1, Text.size(), File) == Text.size();
    return std::fclose(File) == 0 && bWritten;
}

bool ReadGeometry(UPrimitiveComponent& Component, TarvixSnapshot::FSurfaceGeometry& Geometry)
{
    TarvixSurfaceAdapters::FFailure Failure;
    return TarvixSurfaceAdapters::ReadSurface(TarvixSurfaceAdapters::ChooseAdapter(Component), Component, 0,
                                              Geometry, Failure) &&
           TarvixSnapshot::IsFinite(Geometry);
}

// The same adapter output written by the plain writer: read, check, print, one write.
bool WriteBaseline(UPrimitiveComponent& Component, const std::string& Path)
{
    TarvixSnapshot::FSurfaceGeometry Geometry;
    return ReadGeometry(Component, Geometry) &&
           WriteWholeFile(Path, BaselineText(Component.GetPathName(), 0, Geometry));
}

bool WriteOurs(UPrimitiveComponent& Component, const std::string& Path, FJson& Result)
{
    Result = FJson::parse(UTarvixBridge::ExportEvaluatedMeshComponent(&Component, Path, 0));
    return Result.value("status", "") == "ok";
}

// Compares two files in blocks.
bool SameBytes(const std::string& A, const std::string& B)
{
    std::ifstream First(A, std::ios::binary), Second(B, std::ios::binary);
    std::vector<char> BlockA(1 << 20), BlockB(1 << 20);
    while (First && Second)
    {
        First.read(BlockA.data(), static_cast<std::streamsize>(BlockA.size()));
        Second.read(BlockB.data(), static_cast<std::streamsize>(BlockB.size()));
        if (First.gcount() != Second.gcount() ||
            !std::equal(BlockA.begin(), BlockA.begin() + First.gcount(), BlockB.begin()))
        {
            return false;
        }
    }
    return First.eof() && Second.eof();
}

// Where the time of our call goes: the adapter, the text, the save (each timed alone, once).
FJson Phases(UPrimitiveComponent& Component, const std::string& Path)
{
    FJson Result;
    auto Start = std::chrono::steady_clock::now();
    TarvixSnapshot::FSurfaceGeometry Geometry;
    ReadGeometry(Component, Geometry);
    Result["adapter"] = Since(Start);
    const std::string ComponentPath = Component.GetPathName();
    Start = std::chrono::steady_clock::now();
    std::string Text = TarvixSnapshot::Serialize(ComponentPath, 0, Geometry);
    Result["serialise"] = Since(Start);
    Start = std::chrono::steady_clock::now();
    FFileHelper::SaveStringToFile(Text, Path, EEncodingOptions::ForceUTF8WithoutBOM);
    Result["write"] = Since(Start);
    Text = {};
    Start = std::chrono::steady_clock::now();
    Text = BaselineText(ComponentPath, 0, Geometry);
    Result["baseline_serialise"] = Since(Start);
    fs::remove(Path);
    return Result;
}

int Fail(const std::string& Case, const std::string& Error)
{
    std::cout << FJson{{"case", Case}, {"error", Error}}.dump() << std::endl;
    return 1;
}

int Usage()
{
    std::cerr
        << "usage: snapshot_bench static|skinned <output folder> [--grid N] [--rings N] [--segments N]\n"
           "                      [--baseline-first] [--phases] [--keep]\n";
    return 2;
}
} // namespace

int main(int Argc, char** Argv)
{
    if (Argc < 3)
    {
        return Usage();
    }
    const std::string Case = Argv[1];
    const fs::path Folder = Argv[2];
    int32_t Grid = 708, Rings = 500, Segments = 400;
    bool bBaselineFirst = false, bPhases = false, bKeep = false;
    for (int Index = 3; Index < Argc; ++Index)
    {
        const std::string Option = Argv[Index];
        const bool bHasValue = Index + 1 < Argc;
        if (Option == "--grid" && bHasValue)
            Grid = std::atoi(Argv[++Index]);
        else if (Option == "--rings" && bHasValue)
            Rings = std::atoi(Argv[++Index]);
        else if (Option == "--segments" && bHasValue)
            Segments = std::atoi(Argv[++Index]);
        else if (Option == "--baseline-first")
            bBaselineFirst = true;
        else if (Option == "--phases")
            bPhases = true;
        else if (Option == "--keep")
            bKeep = true;
        else
            return Usage();
    }
    if ((Case != "static" && Case != "skinned") || Grid < 1 || Rings < 2 || Segments < 3)
    {
        return Usage();
    }

    FGameThread::BindCurrentThread();
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "SnapshotBench");
    if (!World)
    {
        return Fail(Case, "no editor world");
    }
    const double StartRss = ReadStatusMiB("VmRSS");
    UPrimitiveComponent* Component = nullptr;
    if (Case == "static")
    {
        UStaticMesh* Mesh = MakeGridMesh(Grid);
        const FTransform Placement(FRotator(0, 30, 0).Quaternion(), FVector(1234.5, -678.25, 50.0),
                                   FVector(1.5));
        AStaticMeshActor* Actor =
            World->SpawnActor<AStaticMeshActor>(Placement.GetLocation(), Placement.Rotator());
        Actor->GetStaticMeshComponent()->SetWorldTransform(Placement);
        Actor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
        Component = Actor->GetStaticMeshComponent();
    }
    else
    {
        USkeletalMesh* Mesh = MakeTubeMesh(Rings, Segments);
        if (!Mesh)
        {
            return Fail(Case, "the tube's skeleton was refused");
        }
        ASkeletalMeshActor* Actor = World->SpawnActor<ASkeletalMeshActor>();
        USkeletalMeshComponent* Skinned = Actor->GetSkeletalMeshComponent();
        Skinned->SetWorldTransform(
            FTransform(FRotator(0, 45, 0).Quaternion(), FVector(-250.5, 310.75, 12.0)));
        Skinned->SetSkeletalMesh(Mesh);
        // Away from the reference pose: the third bone bends the tube's upper half.
        if (!Skinned->SetBoneRotationByName("Bone2", FRotator(35, 20, 10)))
        {
            return Fail(Case, "no bone to pose");
        }
        Component = Skinned;
    }
    FJson Report;
    Report["case"] = Case;
    Report["build_rss_mib"] = ReadStatusMiB("VmRSS") - StartRss;
    Report["process_rss_mib"] = ReadStatusMiB("VmRSS");

    fs::create_directories(Folder);
    const std::string OursPath = (Folder / (Case + "_ours.json")).string();
    const std::string BaselinePath = (Folder / (Case + "_baseline.json")).string();
    FJson OursResult;
    bool bOursOk = false, bBaselineOk = false;
    const auto RunOurs = [&]
    { Report["ours"] = Measure([&] { return WriteOurs(*Component, OursPath, OursResult); }, bOursOk); };
    const auto RunBaseline = [&]
    { Report["baseline"] = Measure([&] { return WriteBaseline(*Component, BaselinePath); }, bBaselineOk); };
    if (bBaselineFirst)
    {
        RunBaseline();
        RunOurs();
    }
    else
    {
        RunOurs();
        RunBaseline();
    }
    if (!bOursOk || !bBaselineOk)
    {
        return Fail(Case, bOursOk ? "the baseline writer failed" : "our export failed: " + OursResult.dump());
    }

    const size_t Vertices = OursResult["vertex_count"], Triangles = OursResult["triangle_count"];
    Report["vertices"] = Vertices;
    Report["triangles"] = Triangles;
    // What the adapter's geometry holds in memory while the text is made.
    Report["geometry_bytes"] =
        Vertices * sizeof(TarvixSnapshot::FVertex) + Triangles * sizeof(std::array<int32_t, 3>);
    Report["file_bytes"] = fs::file_size(OursPath);
    Report["identical"] = SameBytes(OursPath, BaselinePath);
    if (bPhases)
    {
        Report["phases"] = Phases(*Component, (Folder / (Case + "_phases.json")).string());
    }
    if (!bKeep)
    {
        fs::remove(OursPath);
        fs::remove(BaselinePath);
    }
    std::cout << Report.dump() << std::endl;
    return 0;
}
