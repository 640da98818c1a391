#include "assets/TextureAssets.h"

#include "assets/ContentPaths.h"

#include "core/Paths.h"
#include "meshimport/ConfinedPath.h"
#include "meshimport/ImageDecode.h"
#include "world/Texture.h"

#include <cctype>
#include <filesystem>

namespace fs = std::filesystem;

namespace FTextureAssets
{
void SetImage(UTexture2D& Texture, FDecodedImage&& Image)
{
    FTexture2DMipMap Mip;
    Mip.SizeX = Image.Width;
    Mip.SizeY = Image.Height;
    Mip.Bytes = std::move(Image.BGRA);
    std::vector<FTexture2DMipMap> Mips;
    Mips.push_back(std::move(Mip));
    if (Texture.SetPixels(PF_B8G8R8A8, std::move(Mips)))
    {
        Texture.SizeX = Image.Width;
        Texture.SizeY = Image.Height;
    }
}

bool ReadImage(UTexture2D& Texture, const std::string& AssetFile, const std::string& Source,
               std::string& OutMessage)
{
    Texture.ReleaseResource();
    Texture.SizeX = 0;
    Texture.SizeY = 0;
    FConfinement Content;
    // Files an asset names stay inside the content folder that holds the asset: the project's or a plug-in's.
    const std::string Package = FContentPaths::PackageNameOfFile(AssetFile);
    Content.Root = Package.empty() ? FPaths::ProjectContentDir() : FContentPaths::ContentFolderOf(Package);
    Content.BaseFolder = fs::path(AssetFile).parent_path();
    Content.RootDescription = FContentPaths::ContentFolderDescription(Package);
    Content.bAllowParentSteps = true;
    Content.Referrer = AssetFile;
    fs::path File;
    std::string Relative, Error;
    std::vector<uint8_t> Bytes;
    FDecodedImage Image;
    if (!ResolveConfinedFile(Content, Source, File, Relative, Error) ||
        !ReadImageFileBytes(File.string(), Bytes, Error) ||
        !DecodeImage(Bytes.data(), Bytes.size(), Image, Error))
    {
        OutMessage = AssetFile + ": /source_files/0: the image '" + Source + "' is not used: " + Error +
                     "; the texture has no pixels";
        return false;
    }
    SetImage(Texture, std::move(Image));
    return true;
}

std::string DerivedAssetName(const std::string& Prefix, const std::string& MeshAssetName,
                             const std::string& MaterialName)
{
    std::string Base = MeshAssetName.rfind("SM_", 0) == 0 ? MeshAssetName.substr(3) : MeshAssetName;
    std::string Name = Prefix + Base + "_" + MaterialName;
    for (char& C : Name)
    {
        const unsigned char Byte = static_cast<unsigned char>(C);
        if (!(std::isalnum(Byte) && Byte < 128) && C != '_' && C != '-')
        {
            C = '_';
        }
    }
    return Name;
}
} // namespace FTextureAssets
