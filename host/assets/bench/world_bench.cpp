// One case of the world benchmark per run: our level, mesh asset and edit code, or the peer doing the same
// work (nlohmann's JSON parse and dump, Assimp's reader, a native member write). Each run prints one JSON
// line:
//   {"case": ..., "seconds": ..., "cpu_seconds": ..., "peak_mib": ..., "base_mib": ..., ...}
// "seconds" is the wall time of the measured work alone, "cpu_seconds" the process's CPU time (user and
// system) during it; "peak_mib" the process's VmHWM after it, with the high-water mark reset just before it
// (so set-up such as loading the level before a save does not count); "base_mib" the resident set just before
// it. run_bench.py starts one process per case and prints the table.

#include "assets/AssetFiles.h"
#include "assets/LevelFiles.h"
#include "core/bench/ProcessMemory.h"
#include "meshimport/ConfinedIOSystem.h"

#include "core/GameThread.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "meshimport/ImportedMesh.h"
#include "meshimport/MeshImport.h"
#include "object/CoreUObjectDelegates.h"
#include "object/PropertyChange.h"
#include "object/PropertyEdit.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/MeshDescription.h"
#include "world/SceneComponent.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"
#include "world/World.h"
#include "world/WorldPartition.h"

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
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
constexpr const char* LevelPackage = "/Game/Maps/BenchLevel";
constexpr const char* MeshFolder = "/Game/Meshes";
constexpr const char* SmallMeshName = "BenchCube";
constexpr const char* DenseMeshName = "DenseMesh";

// The post-processing host/meshimport/MeshImport.cpp asks for after reading a glTF file (it reads with no
// steps, checks the values, then applies these).
constexpr unsigned ImporterPostProcessing =
    aiProcess_Triangulate | aiProcess_SortByPType | aiProcess_GenSmoothNormals | aiProcess_FlipUVs;
constexpr float ImporterSmoothingAngle = 66.0f; // FMeshImportOptions' default

// --- memory of this process ---------------------------------------------------------------------------

struct FMeasure
{
    double Seconds = 0.0;
    double CpuSeconds = 0.0;
    double BaseMiB = 0.0;
    double PeakMiB = 0.0;
    bool bPeakReset = false;
};

FMeasure Measure(const std::function<void()>& Work)
{
    FMeasure Result;
    Result.bPeakReset = ResetPeak();
    Result.BaseMiB = ReadStatusMiB("VmRSS");
    const double CpuStart = ProcessCpuSeconds();
    const auto Start = std::chrono::steady_clock::now();
    Work();
    Result.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    Result.CpuSeconds = ProcessCpuSeconds() - CpuStart;
    Result.PeakMiB = ReadStatusMiB("VmHWM");
    return Result;
}

int Report(const std::string& Case, const FMeasure& Measured, FJson Extra = FJson::object())
{
    Extra["case"] = Case;
    Extra["seconds"] = Measured.Seconds;
    Extra["cpu_seconds"] = Measured.CpuSeconds;
    Extra["base_mib"] = Measured.BaseMiB;
    Extra["peak_mib"] = Measured.PeakMiB;
    Extra["peak_reset"] = Measured.bPeakReset;
    std::cout << Extra.dump() << std::endl;
    return 0;
}

int Fail(const std::string& Case, const std::string& Error)
{
    std::cout << FJson{{"case", Case}, {"error", Error}}.dump() << std::endl;
    return 1;
}

std::string ReadWholeFile(const std::string& FileName)
{
    std::ifstream Stream(FileName, std::ios::binary);
    std::ostringstream Text;
    Text << Stream.rdbuf();
    return Text.str();
}

void OpenProject(const std::string& Project)
{
    FPaths::SetProjectDir(Project);
    FAssetFiles::InstallLoader();
}

// --- the level --------------------------------------------------------------------------------------

// Writes the level: Actors actors, alternately a StaticMeshActor showing the small mesh and a plain actor
// whose scene component root carries a child; every actor with a transform, a label and a folder.
int MakeLevel(const std::string& Project, const std::string& SmallMeshFile, int Actors)
{
    OpenProject(Project);
    std::string Error;
    UStaticMesh* Mesh = FAssetFiles::ImportStaticMesh(SmallMeshFile, MeshFolder, SmallMeshName, true, Error);
    if (!Mesh)
    {
        return Fail("make-level", Error);
    }
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, fs::path(LevelPackage).filename().string(),
                                        &Error, LevelPackage);
    if (!World)
    {
        return Fail("make-level", Error);
    }
    for (int Index = 0; Index < Actors; ++Index)
    {
        const FVector Location(100.0 * (Index % 100), 100.0 * (Index / 100), 10.0 * (Index % 7));
        const FRotator Rotation(0.0, 3.6 * (Index % 100), 0.0);
        const std::string Folder = "Props/Row" + std::to_string(Index / 1000);
        AActor* Actor = nullptr;
        if (Index % 2 == 0)
        {
            AStaticMeshActor* MeshActor = World->SpawnActor<AStaticMeshActor>(Location, Rotation);
            if (MeshActor)
            {
                MeshActor->GetStaticMeshComponent()->SetStaticMesh(Mesh);
                MeshActor->SetActorScale3D(FVector(1.0 + 0.01 * (Index % 50)));
            }
            Actor = MeshActor;
        }
        else
        {
            Actor = World->SpawnActor(AActor::StaticClass(), &Location, &Rotation);
            if (Actor)
            {
                USceneComponent* Root = NewObject<USceneComponent>(Actor, "Root", RF_Transactional);
                Actor->AddInstanceComponent(Root);
                Actor->SetRootComponent(Root);
                Root->SetWorldLocationAndRotation(Location, Rotation);
                USceneComponent* Arm = NewObject<USceneComponent>(Actor, "Arm", RF_Transactional);
                Actor->AddInstanceComponent(Arm);
                Arm->SetupAttachment(Root);
                Arm->SetRelativeLocation(FVector(0.0, 0.0, 50.0));
            }
        }
        if (!Actor)
        {
            return Fail("make-level", "cannot spawn actor " + std::to_string(Index));
        }
        Actor->SetActorLabel((Index % 2 == 0 ? "Crate " : "Rig ") + std::to_string(Index));
        Actor->SetFolderPath(FName(Folder));
    }
    if (!FLevelFiles::SaveLevel(World, Error))
    {
        return Fail("make-level", Error);
    }
    const std::string FileName = FLevelFiles::LevelFileOf(LevelPackage);
    std::cout << FJson{{"case", "make-level"},
                       {"file", FileName},
                       {"bytes", fs::file_size(FileName)},
                       {"actors", World->GetActors().size()}}
                     .dump()
              << std::endl;
    return 0;
}

// Loads a level (the actors' level, or another package such as a World Partition level).
int LevelLoad(const std::string& Project, const std::string& Package)
{
    OpenProject(Project);
    std::string Error;
    UWorld* World = nullptr;
    const FMeasure Measured = Measure([&] { World = FLevelFiles::LoadLevel(Package, Error); });
    if (!World)
    {
        return Fail("level-load", Error);
    }
    const UWorldPartition* Partition = World->GetWorldPartition();
    return Report("level-load", Measured,
                  {{"actors", World->GetActors().size()},
                   {"descriptors", Partition ? Partition->GetActorDescs().size() : 0}});
}

int LevelSave(const std::string& Project)
{
    OpenProject(Project);
    std::string Error;
    UWorld* World = FLevelFiles::LoadLevel(LevelPackage, Error);
    if (!World)
    {
        return Fail("level-save", Error);
    }
    bool bSaved = false;
    const FMeasure Measured = Measure([&] { bSaved = FLevelFiles::SaveLevel(World, Error); });
    if (!bSaved)
    {
        return Fail("level-save", Error);
    }
    return Report("level-save", Measured, {{"actors", World->GetActors().size()}});
}

// The peer of loading: read the file and parse it into nlohmann's document, nothing else. TDocument is
// nlohmann::json, or the key-ordered document our loader parses into.
template <class TDocument> int JsonParse(const std::string& Case, const std::string& FileName)
{
    TDocument Document;
    const FMeasure Measured = Measure([&] { Document = TDocument::parse(ReadWholeFile(FileName)); });
    size_t Descriptors = 0;
    if (const auto Section = Document.find("world_partition");
        Section != Document.end() && Section->is_object())
    {
        for (const auto& Container : Section->at("containers"))
        {
            Descriptors += Container.at("actors").size();
        }
    }
    return Report(Case, Measured, {{"actors", Document.at("actors").size()}, {"descriptors", Descriptors}});
}

// The peer of saving: the same document dumped as our writer indents it, and written to a file.
int JsonDump(const std::string& FileName, const std::string& OutFile)
{
    const FJson Document = FJson::parse(ReadWholeFile(FileName));
    const FMeasure Measured = Measure(
        [&]
        {
            std::ofstream Stream(OutFile, std::ios::binary);
            Stream << Document.dump(2, ' ', false, FJson::error_handler_t::replace) << "\n";
        });
    return Report("json-dump", Measured, {{"bytes", fs::file_size(OutFile)}});
}

// --- the dense mesh ---------------------------------------------------------------------------------

int MeshImport(const std::string& Project, const std::string& MeshFile)
{
    OpenProject(Project);
    std::string Error;
    UStaticMesh* Mesh = nullptr;
    const FMeasure Measured = Measure(
        [&] { Mesh = FAssetFiles::ImportStaticMesh(MeshFile, MeshFolder, DenseMeshName, true, Error); });
    if (!Mesh)
    {
        return Fail("mesh-import", Error);
    }
    return Report("mesh-import", Measured, {{"triangles", Mesh->GetMeshDescription(0)->NumTriangles()}});
}

// Our reading of the file alone: Assimp, its post-processing and flattening into plain arrays, no asset.
int MeshRead(const std::string& MeshFile)
{
    FImportedMesh Mesh;
    std::string Error;
    bool bRead = false;
    const FMeasure Measured =
        Measure([&] { bRead = ImportMeshFile(MeshFile, FMeshImportOptions(), Mesh, Error); });
    if (!bRead)
    {
        return Fail("mesh-read", Error);
    }
    return Report("mesh-read", Measured, {{"triangles", Mesh.NumTriangles()}});
}

// Loads the asset the import wrote, in a fresh process: nothing of it is in memory before.
int MeshLoad(const std::string& Project)
{
    OpenProject(Project);
    std::string Error;
    UObject* Asset = nullptr;
    const FMeasure Measured = Measure(
        [&] { Asset = FAssetFiles::LoadAsset(std::string(MeshFolder) + "/" + DenseMeshName, Error); });
    UStaticMesh* Mesh = Cast<UStaticMesh>(Asset);
    if (!Mesh)
    {
        return Fail("mesh-load", Error.empty() ? "the asset is not a static mesh" : Error);
    }
    return Report("mesh-load", Measured, {{"triangles", Mesh->GetMeshDescription(0)->NumTriangles()}});
}

// Bare Assimp on the mesh file; with bConfined through our confined file system (the one imports use)
// instead of Assimp's default one, which is what confinement costs.
int AssimpRead(const std::string& MeshFile, bool bPostProcess, bool bConfined = false)
{
    const std::string Case =
        std::string(bPostProcess ? "assimp-read-pp" : "assimp-read") + (bConfined ? "-confined" : "");
    Assimp::Importer Importer;
    const aiScene* Scene = nullptr;
    const FMeasure Measured = Measure(
        [&]
        {
            if (bConfined)
            {
                Importer.SetIOHandler(new FConfinedIOSystem(MeshFile)); // the importer owns it
            }
            Importer.SetPropertyFloat(AI_CONFIG_PP_GSN_MAX_SMOOTHING_ANGLE, ImporterSmoothingAngle);
            Importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, 0);
            Scene = Importer.ReadFile(MeshFile, 0);
            if (Scene && bPostProcess)
            {
                Scene = Importer.ApplyPostProcessing(ImporterPostProcessing);
            }
        });
    if (!Scene)
    {
        return Fail(Case, Importer.GetErrorString());
    }
    size_t Triangles = 0;
    for (unsigned Index = 0; Index < Scene->mNumMeshes; ++Index)
    {
        Triangles += Scene->mMeshes[Index]->mNumFaces;
    }
    return Report(Case, Measured, {{"triangles", Triangles}});
}

// --- property edits ---------------------------------------------------------------------------------

// The object Python's unreal.StaticMeshActor() makes: a transactional actor in the transient package.
USceneComponent* MakeEditTarget()
{
    AStaticMeshActor* Actor = NewObject<AStaticMeshActor>(nullptr, NAME_None, RF_Transactional);
    return Actor ? Actor->GetStaticMeshComponent() : nullptr;
}

FVector EditValue(int Index)
{
    return FVector(Index, 2.0 * Index, 0.5 * Index);
}

// N edits of RelativeLocation through the edit pipeline, in one transaction per repeat, with a listener on
// the property-changed notification; the fastest repeat counts. Undo must bring the start value back.
int EditPipeline(int Edits, int Repeats)
{
    USceneComponent* Component = MakeEditTarget();
    if (!Component)
    {
        return Fail("edit-native", "cannot make the edited actor");
    }
    std::vector<FJson> Values;
    Values.reserve(static_cast<size_t>(Edits));
    for (int Index = 0; Index < Edits; ++Index)
    {
        const FVector Value = EditValue(Index);
        Values.push_back(FJson{{"X", Value.X}, {"Y", Value.Y}, {"Z", Value.Z}});
    }
    long Notified = 0;
    const FDelegateHandle Listener = FCoreUObjectDelegates::OnObjectPropertyChanged.AddLambda(
        [&](UObject*, FPropertyChangedEvent&) { ++Notified; });
    FMeasure Best;
    bool bUndone = true;
    std::string Error;
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        const FVector Before = Component->GetRelativeLocation();
        const FMeasure Measured = Measure(
            [&]
            {
                FScopedTransaction Transaction("Bench edits");
                for (const FJson& Value : Values)
                {
                    if (FPropertyEditResult Result =
                            FPropertyEdit::SetValue(Component, "RelativeLocation", Value);
                        !Result && Error.empty())
                    {
                        Error = Result.Error;
                    }
                }
            });
        if (Repeat == 0 || Measured.Seconds < Best.Seconds)
        {
            Best = Measured;
        }
        bUndone = bUndone && Component->GetRelativeLocation() == EditValue(Edits - 1) &&
                  FTransactionBuffer::Get().Undo() && Component->GetRelativeLocation() == Before;
    }
    FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Listener);
    if (!Error.empty())
    {
        return Fail("edit-native", Error);
    }
    return Report("edit-native", Best,
                  {{"edits", Edits},
                   {"notified", Notified},
                   {"expected_notifications", static_cast<long>(Edits) * Repeats},
                   {"undo_ok", bUndone}});
}

// The same values written through the native setter: no Modify, no notification, no undo record.
int EditDirect(int Edits, int Repeats)
{
    USceneComponent* Component = MakeEditTarget();
    if (!Component)
    {
        return Fail("edit-direct", "cannot make the edited actor");
    }
    std::vector<FVector> Values;
    Values.reserve(static_cast<size_t>(Edits));
    for (int Index = 0; Index < Edits; ++Index)
    {
        Values.push_back(EditValue(Index));
    }
    FMeasure Best;
    for (int Repeat = 0; Repeat < Repeats; ++Repeat)
    {
        const FMeasure Measured = Measure(
            [&]
            {
                for (const FVector& Value : Values)
                {
                    Component->SetRelativeLocation(Value);
                }
            });
        if (Repeat == 0 || Measured.Seconds < Best.Seconds)
        {
            Best = Measured;
        }
    }
    return Report("edit-direct", Best,
                  {{"edits", Edits}, {"ok", Component->GetRelativeLocation() == Values.back()}});
}

int Usage()
{
    std::cerr << "usage: world_bench CASE ARGS...\n"
                 "  make-level PROJECT SMALL_MESH_FILE ACTORS\n"
                 "  level-load PROJECT [PACKAGE] | level-save PROJECT\n"
                 "  json-parse LEVEL_FILE | json-parse-ordered LEVEL_FILE | json-dump LEVEL_FILE OUT_FILE\n"
                 "  mesh-import PROJECT MESH_FILE | mesh-read MESH_FILE | mesh-load PROJECT\n"
                 "  assimp-read MESH_FILE | assimp-read-pp MESH_FILE | assimp-read-pp-confined MESH_FILE\n"
                 "  edit-native EDITS REPEATS | edit-direct EDITS REPEATS\n";
    return 2;
}
} // namespace

int main(int Argc, char** Argv)
{
    const std::vector<std::string> Args(Argv + 1, Argv + Argc);
    if (Args.empty())
    {
        return Usage();
    }
    FGameThread::BindCurrentThread();
    FLog::SetConsoleOutput(false);
    const std::string& Case = Args[0];
    const auto Has = [&](size_t Count) { return Args.size() == Count + 1; };
    if (Case == "make-level" && Has(3))
    {
        return MakeLevel(Args[1], Args[2], std::atoi(Args[3].c_str()));
    }
    if (Case == "level-load" && (Has(1) || Has(2)))
    {
        return LevelLoad(Args[1], Has(2) ? Args[2] : LevelPackage);
    }
    if (Case == "level-save" && Has(1))
    {
        return LevelSave(Args[1]);
    }
    if (Case == "json-parse" && Has(1))
    {
        return JsonParse<FJson>(Case, Args[1]);
    }
    if (Case == "json-parse-ordered" && Has(1))
    {
        return JsonParse<nlohmann::ordered_json>(Case, Args[1]);
    }
    if (Case == "json-dump" && Has(2))
    {
        return JsonDump(Args[1], Args[2]);
    }
    if (Case == "mesh-import" && Has(2))
    {
        return MeshImport(Args[1], Args[2]);
    }
    if (Case == "mesh-read" && Has(1))
    {
        return MeshRead(Args[1]);
    }
    if (Case == "mesh-load" && Has(1))
    {
        return MeshLoad(Args[1]);
    }
    if ((Case == "assimp-read" || Case == "assimp-read-pp") && Has(1))
    {
        return AssimpRead(Args[1], Case == "assimp-read-pp");
    }
    if (Case == "assimp-read-pp-confined" && Has(1))
    {
        return AssimpRead(Args[1], true, true);
    }
    if ((Case == "edit-native" || Case == "edit-direct") && Has(2))
    {
        const int Edits = std::atoi(Args[1].c_str());
        const int Repeats = std::max(1, std::atoi(Args[2].c_str()));
        return Case == "edit-native" ? EditPipeline(Edits, Repeats) : EditDirect(Edits, Repeats);
    }
    return Usage();
}
