#pragma once

// FAssetData: what the asset registry knows of one asset without loading it: its package, folder, name and
// class. Registered as the script struct unreal.AssetData.

#include "core/Name.h"
#include "object/TopLevelAssetPath.h"

#include <string>

struct FAssetData
{
    FName PackageName;                 // "/Game/Meshes/SM_Cube"
    FName PackagePath;                 // "/Game/Meshes"
    FName AssetName;                   // "SM_Cube"
    FTopLevelAssetPath AssetClassPath; // /Script/Engine.StaticMesh

    bool IsValid() const { return !PackageName.IsNone() && !AssetName.IsNone(); }
    // "/Game/Meshes/SM_Cube.SM_Cube", or "" when not valid.
    std::string GetObjectPathString() const
    {
        return IsValid() ? PackageName.ToString() + "." + AssetName.ToString() : std::string();
    }
};
