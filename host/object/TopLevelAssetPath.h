#pragma once

// The path of a top-level object by its package and its name: "/Script/Engine" and "StaticMeshActor" for the
// class /Script/Engine.StaticMeshActor.

#include "core/Name.h"

#include <string>

struct FTopLevelAssetPath
{
    FName PackageName;
    FName AssetName;

    FTopLevelAssetPath() = default;
    FTopLevelAssetPath(FName InPackageName, FName InAssetName)
        : PackageName(std::move(InPackageName)), AssetName(std::move(InAssetName))
    {
    }

    bool IsNull() const { return PackageName.IsNone() && AssetName.IsNone(); }
    // "/Script/Engine.StaticMeshActor", or "" when null.
    std::string ToString() const
    {
        return IsNull() ? std::string() : PackageName.ToString() + "." + AssetName.ToString();
    }
    bool operator==(const FTopLevelAssetPath& Other) const
    {
        return PackageName == Other.PackageName && AssetName == Other.AssetName;
    }
};
