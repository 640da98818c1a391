#pragma once

// The importers plug-ins add for their own file types (a point cloud plug-in for .ply and .xyz files), chosen
// by the file's extension before the mesh importers of unreal.AssetTools.import_asset_tasks.

#include "core/Name.h"

#include <functional>
#include <string>

class UClass;
class UObject;

struct FAssetImportFactory
{
    // The class of the assets it makes (a package holding another class is not imported into).
    UClass* SupportedClass = nullptr;
    // Makes the asset named Name in Package from the file; null with OutError when the file is refused.
    std::function<UObject*(const std::string& Filename, UObject* Package, FName Name, std::string& OutError)>
        Import;
};

namespace FAssetImportFactories
{
// Extension without the dot, compared ignoring case.
void Register(const std::string& Extension, FAssetImportFactory Factory);
void Unregister(const std::string& Extension);
// The factory for the file's extension, or null.
const FAssetImportFactory* Find(const std::string& Filename);
} // namespace FAssetImportFactories
