#include "assets/AssetRegistry.h"

#include "assets/AssetFiles.h"
#include "assets/ContentPaths.h"
#include "assets/JsonFile.h"
#include "object/Class.h"
#include "object/ClassBuilder.h"
#include "object/Package.h"
#include "object/WeakObjectPtr.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace
{
constexpr const char* RegistryPackage = "/Script/AssetRegistry";

bool RegisterAssetData()
{
    RegisterStruct<FAssetData>("FAssetData", "/Script/CoreUObject")
        .Property("PackageName", &FAssetData::PackageName, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The package that holds the asset (/Game/Meshes/SM_Cube)."}})
        .Property("PackagePath", &FAssetData::PackagePath, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The folder of the package (/Game/Meshes)."}})
        .Property("AssetName", &FAssetData::AssetName, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The asset's name (SM_Cube)."}})
        .Property("AssetClassPath", &FAssetData::AssetClassPath, CPF_BlueprintVisible | CPF_BlueprintReadOnly,
                  {{"ToolTip", "The path of the asset's class (/Script/Engine.StaticMesh)."}});
    return true;
}
const bool AssetDataRegistered = RegisterAssetData();

FTopLevelAssetPath ClassPathOf(const UClass* Class)
{
    return Class ? FTopLevelAssetPath(FName(Class->GetPackageName()), FName(Class->GetName()))
                 : FTopLevelAssetPath();
}

// The class an asset file names, read from the file; null when it names none this host knows.
const UClass* ClassInFile(const std::string& PackageName)
{
    nlohmann::json Document;
    std::string Error;
    const std::string File = FContentPaths::PackageFile(PackageName, FContentPaths::AssetExtension);
    if (File.empty() || !FJsonFile::Read(File, Document, Error) || !Document.is_object() ||
        !Document.value("class", nlohmann::json()).is_string())
    {
        return nullptr;
    }
    return UClass::Find(Document["class"].get<std::string>());
}

// The loaded asset of a package (the object named after it), or null.
UObject* LoadedAssetOf(const std::string& PackageName)
{
    UPackage* Package = FindPackage(PackageName);
    UObject* Asset =
        Package ? StaticFindObjectFast(Package, FName(FContentPaths::ShortName(PackageName))) : nullptr;
    return IsValid(Asset) ? Asset : nullptr;
}

FAssetData DataOf(const std::string& PackageName, const UClass* Class)
{
    FAssetData Data;
    Data.PackageName = FName(PackageName);
    Data.PackagePath = FName(PackageName.substr(0, PackageName.rfind('/')));
    Data.AssetName = FName(FContentPaths::ShortName(PackageName));
    Data.AssetClassPath = ClassPathOf(Class);
    return Data;
}

std::vector<FAssetData> Filtered(std::vector<FAssetData> Assets, const UClass* Class, bool bSubclasses)
{
    std::vector<FAssetData> Kept;
    for (FAssetData& Data : Assets)
    {
        const UClass* Of = UClass::Find(Data.AssetClassPath.AssetName.ToString());
        if (Of && (Of == Class || (bSubclasses && Of->IsChildOf(Class))))
        {
            Kept.push_back(std::move(Data));
        }
    }
    return Kept;
}
} // namespace

namespace FAssetRegistryQueries
{
FAssetData FindAsset(const std::string& AssetPath)
{
    (void)AssetDataRegistered;
    const std::string PackageName = FContentPaths::PackageOfObjectPath(AssetPath);
    if (!FContentPaths::IsContentPackageName(PackageName))
    {
        return FAssetData();
    }
    if (const UObject* Loaded = LoadedAssetOf(PackageName))
    {
        return DataOf(PackageName, Loaded->GetClass());
    }
    const std::string File = FContentPaths::PackageFile(PackageName, FContentPaths::AssetExtension);
    if (File.empty() || !fs::is_regular_file(File))
    {
        return FAssetData();
    }
    return DataOf(PackageName, ClassInFile(PackageName));
}

std::vector<FAssetData> AssetsInFolder(const std::string& PackagePath, bool bRecursive)
{
    std::string Folder = PackagePath;
    while (Folder.size() > 1 && Folder.back() == '/')
    {
        Folder.pop_back();
    }
    std::vector<FAssetData> Assets;
    for (const std::string& ObjectPath : FAssetFiles::ListAssets(Folder, bRecursive))
    {
        if (FAssetData Data = FindAsset(ObjectPath); Data.IsValid())
        {
            Assets.push_back(std::move(Data));
        }
    }
    return Assets;
}

std::map<std::string, std::string> TagsOf(const FAssetData& AssetData)
{
    if (!AssetData.IsValid())
    {
        return {};
    }
    if (const UObject* Loaded = LoadedAssetOf(AssetData.PackageName.ToString()))
    {
        return FAssetFiles::GetMetadataTags(Loaded);
    }
    nlohmann::json Document;
    std::string Error;
    std::map<std::string, std::string> Tags;
    const std::string File =
        FContentPaths::PackageFile(AssetData.PackageName.ToString(), FContentPaths::AssetExtension);
    if (FJsonFile::Read(File, Document, Error) && Document.is_object() && Document.contains("metadata") &&
        Document["metadata"].is_object())
    {
        for (auto Tag = Document["metadata"].begin(); Tag != Document["metadata"].end(); ++Tag)
        {
            if (Tag->is_string())
            {
                Tags[Tag.key()] = Tag->get<std::string>();
            }
        }
    }
    return Tags;
}
} // namespace FAssetRegistryQueries

TARVIX_IMPLEMENT_CLASS(UAssetRegistry, RegistryPackage)
{
    using R = UAssetRegistry;
    constexpr uint32_t Callable = FUNC_BlueprintCallable;
    auto Meta = [](const char* ToolTip) {
        return FMetadataMap{{"Category", "AssetRegistry"}, {"ToolTip", ToolTip}};
    };
    Builder.Super<UObject>()
        .Function("GetAssetByObjectPath", &R::GetAssetByObjectPath,
                  {Param("ObjectPath"), Param("bIncludeOnlyOnDiskAssets", false)}, Callable,
                  Meta("The asset data of an object path; invalid asset data when there is none."))
        .Function(
            "GetAssetsByPath", &R::GetAssetsByPath,
            {Param("PackagePath"), Param("bRecursive", false), Param("bIncludeOnlyOnDiskAssets", false)},
            Callable, Meta("The assets in a folder (and its sub-folders when recursive)."))
        .Function("GetAssetsByPackageName", &R::GetAssetsByPackageName,
                  {Param("PackageName"), Param("bIncludeOnlyOnDiskAssets", false)}, Callable,
                  Meta("The assets of a package."))
        .Function("GetAssetsByClass", &R::GetAssetsByClass,
                  {Param("ClassPathName"), Param("bSearchSubClasses", false)}, Callable,
                  Meta("The assets of a class (and its children when search_sub_classes)."))
        .Function("GetAllAssets", &R::GetAllAssets, {Param("bIncludeOnlyOnDiskAssets", false)}, Callable,
                  Meta("Every asset of every content folder."))
        .Function("HasAssets", &R::HasAssets, {Param("PackagePath"), Param("bRecursive", false)}, Callable,
                  Meta("Whether a folder (or, when recursive, one below it) holds an asset."))
        .Function("IsLoadingAssets", &R::IsLoadingAssets, {}, Callable,
                  Meta("Whether the registry is still searching for assets; never, here."))
        .Function("WaitForCompletion", &R::WaitForCompletion, {}, Callable,
                  Meta("Waits for the search for assets to finish; it is always finished here."));
}

TARVIX_IMPLEMENT_CLASS(UAssetRegistryHelpers, RegistryPackage)
{
    using H = UAssetRegistryHelpers;
    constexpr uint32_t Pure = FUNC_BlueprintCallable | FUNC_BlueprintPure;
    auto Method = [](const char* ScriptMethod, const char* ToolTip) {
        return FMetadataMap{{"Category", "Asset Data"}, {"ToolTip", ToolTip}, {"ScriptMethod", ScriptMethod}};
    };
    Builder.Super<UObject>()
        .Function("GetAssetRegistry", &H::GetAssetRegistry, {}, Pure,
                  {{"Category", "Asset Registry"}, {"ToolTip", "The asset registry."}})
        .Function("GetAsset", &H::GetAsset, {Param("InAssetData")}, Pure,
                  Method("GetAsset", "The asset, loaded when it is not yet."))
        .Function("GetClass", &H::GetClass, {Param("InAssetData")}, Pure,
                  Method("GetClass", "The asset's class."))
        .Function("IsValid", &H::IsValid, {Param("InAssetData")}, Pure,
                  Method("IsValid", "Whether the asset data names an asset."))
        .Function("IsAssetLoaded", &H::IsAssetLoaded, {Param("InAssetData")}, Pure,
                  Method("IsAssetLoaded", "Whether the asset is in memory."))
        .Function("GetFullName", &H::GetFullName, {Param("InAssetData")}, Pure,
                  Method("GetFullName", "The class name, a space, and the object path."))
        .Function("GetExportTextName", &H::GetExportTextName, {Param("InAssetData")}, Pure,
                  Method("GetExportTextName", "The class path and the quoted object path."))
        .Function("ToSoftObjectPath", &H::ToSoftObjectPath, {Param("InAssetData")}, Pure,
                  Method("ToSoftObjectPath", "The asset's object path."))
        .Function("GetTagValue", &H::GetTagValue,
                  {Param("InAssetData"), Param("InTagName"), Param("OutTagValue")}, Pure,
                  Method("GetTagValue", "The value of one of the asset's tags, or None."));
}

FAssetData UAssetRegistry::GetAssetByObjectPath(const FSoftObjectPath& ObjectPath, bool)
{
    return FAssetRegistryQueries::FindAsset(ObjectPath.ToString());
}

std::vector<FAssetData> UAssetRegistry::GetAssetsByPath(FName PackagePath, bool bRecursive, bool)
{
    return FAssetRegistryQueries::AssetsInFolder(PackagePath.ToString(), bRecursive);
}

std::vector<FAssetData> UAssetRegistry::GetAssetsByPackageName(FName PackageName, bool)
{
    FAssetData Data = FAssetRegistryQueries::FindAsset(PackageName.ToString());
    return Data.IsValid() ? std::vector<FAssetData>{Data} : std::vector<FAssetData>();
}

std::vector<FAssetData> UAssetRegistry::GetAssetsByClass(FTopLevelAssetPath ClassPathName,
                                                         bool bSearchSubClasses)
{
    const UClass* Class = UClass::Find(ClassPathName.AssetName.ToString());
    if (!Class || Class->GetPackageName() != ClassPathName.PackageName.ToString())
    {
        return {};
    }
    return Filtered(GetAllAssets(false), Class, bSearchSubClasses);
}

std::vector<FAssetData> UAssetRegistry::GetAllAssets(bool)
{
    return FAssetRegistryQueries::AssetsInFolder("/Game", true);
}

bool UAssetRegistry::HasAssets(FName PackagePath, bool bRecursive)
{
    return !FAssetRegistryQueries::AssetsInFolder(PackagePath.ToString(), bRecursive).empty();
}

bool UAssetRegistry::IsLoadingAssets() const
{
    return false;
}

void UAssetRegistry::WaitForCompletion() {}

UAssetRegistry* UAssetRegistryHelpers::GetAssetRegistry()
{
    static TWeakObjectPtr<UAssetRegistry> Registry;
    if (!Registry.Get())
    {
        UAssetRegistry* Made = NewObject<UAssetRegistry>(GetTransientPackage(), NAME_None, RF_Transient);
        Made->AddToRoot();
        Registry = Made;
    }
    return Registry.Get();
}

UObject* UAssetRegistryHelpers::GetAsset(const FAssetData& InAssetData)
{
    std::string Error;
    return InAssetData.IsValid() ? FAssetFiles::LoadAsset(InAssetData.GetObjectPathString(), Error) : nullptr;
}

UClass* UAssetRegistryHelpers::GetClass(const FAssetData& InAssetData)
{
    return UClass::Find(InAssetData.AssetClassPath.AssetName.ToString());
}

bool UAssetRegistryHelpers::IsValid(const FAssetData& InAssetData)
{
    return InAssetData.IsValid();
}

bool UAssetRegistryHelpers::IsAssetLoaded(const FAssetData& InAssetData)
{
    return InAssetData.IsValid() && LoadedAssetOf(InAssetData.PackageName.ToString()) != nullptr;
}

std::string UAssetRegistryHelpers::GetFullName(const FAssetData& InAssetData)
{
    return InAssetData.IsValid()
               ? InAssetData.AssetClassPath.AssetName.ToString() + " " + InAssetData.GetObjectPathString()
               : "None";
}

std::string UAssetRegistryHelpers::GetExportTextName(const FAssetData& InAssetData)
{
    return InAssetData.IsValid()
               ? InAssetData.AssetClassPath.ToString() + "'" + InAssetData.GetObjectPathString() + "'"
               : "None";
}

FSoftObjectPath UAssetRegistryHelpers::ToSoftObjectPath(const FAssetData& InAssetData)
{
    return FSoftObjectPath(InAssetData.GetObjectPathString());
}

bool UAssetRegistryHelpers::GetTagValue(const FAssetData& InAssetData, FName InTagName,
                                        std::string& OutTagValue)
{
    const std::map<std::string, std::string> Tags = FAssetRegistryQueries::TagsOf(InAssetData);
    const auto Found = Tags.find(InTagName.ToString());
    if (Found == Tags.end())
    {
        return false;
    }
    OutTagValue = Found->second;
    return true;
}
