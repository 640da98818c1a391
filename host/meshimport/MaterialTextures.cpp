#include "meshimport/MaterialTextures.h"

#include "meshimport/ConfinedPath.h"

#include <assimp/material.h>
#include <assimp/scene.h>

#include <cctype>
#include <map>
#include <utility>

namespace
{
// References longer than this are cut short in messages.
constexpr size_t MaxReferenceInMessage = 200;

FImportedColor BaseColorOf(const aiMaterial& Material)
{
    aiColor4D Color;
    if (Material.Get(AI_MATKEY_BASE_COLOR, Color) == aiReturn_SUCCESS)
    {
        return {Color.r, Color.g, Color.b, Color.a};
    }
    FImportedColor Result;
    if (Material.Get(AI_MATKEY_COLOR_DIFFUSE, Color) == aiReturn_SUCCESS)
    {
        Result = {Color.r, Color.g, Color.b, 1.0f};
    }
    float Opacity = 1.0f;
    if (Material.Get(AI_MATKEY_OPACITY, Opacity) == aiReturn_SUCCESS)
    {
        Result.A = Opacity;
    }
    return Result;
}

// The URI scheme of a glTF image reference ("file" of "file:///x.png"), or "" for a relative reference. A
// single letter before ':' is a drive letter, which the confinement refuses as an absolute path.
std::string UriScheme(const std::string& Reference)
{
    size_t End = 0;
    while (End < Reference.size() &&
           (std::isalnum(static_cast<unsigned char>(Reference[End])) || Reference[End] == '+' ||
            Reference[End] == '-' || Reference[End] == '.'))
    {
        ++End;
    }
    const bool bScheme = End >= 2 && End < Reference.size() && Reference[End] == ':' &&
                         std::isalpha(static_cast<unsigned char>(Reference[0]));
    return bScheme ? Reference.substr(0, End) : std::string();
}

// Reads each image once, however many materials use it; a failure is remembered too.
class FTextureReader
{
  public:
    FTextureReader(const aiScene& InScene, const std::string& MeshPath, bool bInGltf,
                   const FMeshImportOptions& InOptions, FImportedMesh& InOut)
        : Scene(InScene), bGltf(bInGltf), Options(InOptions), Out(InOut)
    {
        const std::filesystem::path Folder = std::filesystem::path(MeshPath).parent_path();
        Confinement.Root = Folder.empty() ? std::filesystem::path(".") : Folder;
        Confinement.BaseFolder = Confinement.Root;
        Confinement.RootDescription = "the mesh file's folder";
        Confinement.Referrer = MeshPath;
    }

    // The index into Out.Textures of the image Reference names (as the material gives it), or -1 with the
    // reason.
    int32_t Read(const std::string& Reference, std::string& OutError)
    {
        if (Reference.empty())
        {
            OutError = "the texture names no image";
            return -1;
        }
        if (const int32_t Embedded = EmbeddedIndex(Reference); Embedded >= 0)
        {
            return Cached("*" + std::to_string(Embedded), OutError,
                          [&](FImportedTexture& Texture, std::string& Error)
                          { return ReadEmbedded(static_cast<uint32_t>(Embedded), Texture, Error); });
        }
        std::string Path = Reference;
        if (bGltf)
        {
            if (const std::string Scheme = UriScheme(Reference); !Scheme.empty())
            {
                OutError =
                    "it is a URI of the '" + Scheme + "' scheme; only relative paths and data URIs are read";
                return -1;
            }
            if (!DecodePercentEscapes(Reference, Path))
            {
                OutError = "it is not a valid URI (a malformed %-escape)";
                return -1;
            }
        }
        std::filesystem::path File;
        std::string Relative;
        if (!ResolveConfinedFile(Confinement, Path, File, Relative, OutError))
        {
            return -1;
        }
        return Cached(File.string(), OutError,
                      [&](FImportedTexture& Texture, std::string& Error)
                      {
                          Texture.RelativePath = Relative;
                          Texture.SourceFile = File.string();
                          std::vector<uint8_t> Bytes;
                          return ReadImageFileBytes(Texture.SourceFile, Bytes, Error) &&
                                 Decode(Bytes, Texture, Error);
                      });
    }

  private:
    // "*3" names the scene's embedded image 3 (a data URI or a buffer view); -1 for anything else.
    int32_t EmbeddedIndex(const std::string& Reference) const
    {
        if (Reference.size() < 2 || Reference[0] != '*' || Reference.size() > 10)
        {
            return -1;
        }
        uint32_t Index = 0;
        for (size_t I = 1; I < Reference.size(); ++I)
        {
            if (!std::isdigit(static_cast<unsigned char>(Reference[I])))
            {
                return -1;
            }
            Index = Index * 10 + static_cast<uint32_t>(Reference[I] - '0');
        }
        return Index < Scene.mNumTextures ? static_cast<int32_t>(Index) : -1;
    }

    template <typename TRead> int32_t Cached(const std::string& Key, std::string& OutError, TRead ReadTexture)
    {
        auto Found = Results.find(Key);
        if (Found == Results.end())
        {
            FImportedTexture Texture;
            std::string Error;
            int32_t Index = -1;
            if (ReadTexture(Texture, Error))
            {
                Index = static_cast<int32_t>(Out.Textures.size());
                Out.Textures.push_back(std::move(Texture));
            }
            Found = Results.emplace(Key, std::make_pair(Index, Error)).first;
        }
        OutError = Found->second.second;
        return Found->second.first;
    }

    bool ReadEmbedded(uint32_t Index, FImportedTexture& Texture, std::string& OutError) const
    {
        const aiTexture* Embedded = Scene.mTextures[Index];
        if (Embedded == nullptr || Embedded->pcData == nullptr)
        {
            OutError = "the embedded image holds no data";
            return false;
        }
        if (Embedded->mHeight != 0)
        {
            OutError =
                "it is an uncompressed embedded image, which is not read (only PNG and JPEG images are)";
            return false;
        }
        const auto* Bytes = reinterpret_cast<const uint8_t*>(Embedded->pcData);
        Texture.EmbeddedBytes.assign(Bytes, Bytes + Embedded->mWidth);
        return Decode(Texture.EmbeddedBytes, Texture, OutError);
    }

    bool Decode(const std::vector<uint8_t>& Bytes, FImportedTexture& Texture, std::string& OutError) const
    {
        Texture.Format = SniffImageFormat(Bytes.data(), Bytes.size());
        return DecodeImage(Bytes.data(), Bytes.size(), Texture.Image, OutError, Options.TextureLimits);
    }

    const aiScene& Scene;
    const bool bGltf;
    const FMeshImportOptions& Options;
    FImportedMesh& Out;
    FConfinement Confinement;
    std::map<std::string, std::pair<int32_t, std::string>> Results;
};

// The image a material takes its base colour from: glTF's base colour texture (which the reader also gives as
// the diffuse texture), or OBJ's map_Kd (the diffuse texture). False when it names none.
bool BaseColorTextureOf(const aiMaterial& Material, std::string& OutReference, uint32_t& OutUVChannel)
{
    for (const aiTextureType Type : {aiTextureType_BASE_COLOR, aiTextureType_DIFFUSE})
    {
        if (Material.GetTextureCount(Type) == 0)
        {
            continue;
        }
        aiString Path;
        unsigned UVChannel = 0;
        if (Material.GetTexture(Type, 0, &Path, nullptr, &UVChannel) != aiReturn_SUCCESS)
        {
            UVChannel = 0;
        }
        OutReference = Path.C_Str();
        OutUVChannel = UVChannel;
        return true;
    }
    return false;
}

std::string Quoted(const std::string& Reference)
{
    if (Reference.size() > 1 && Reference[0] == '*' &&
        Reference.find_first_not_of("0123456789", 1) == std::string::npos)
    {
        return "embedded image " + Reference.substr(1);
    }
    return "'" +
           (Reference.size() > MaxReferenceInMessage ? Reference.substr(0, MaxReferenceInMessage) + "..."
                                                     : Reference) +
           "'";
}
} // namespace

void ReadSectionMaterials(const aiScene& Scene, const std::string& MeshPath, bool bGltf,
                          const FMeshImportOptions& Options, FImportedMesh& Out)
{
    FTextureReader Reader(Scene, MeshPath, bGltf, Options, Out);
    Out.Materials.clear();
    for (const FImportedMeshSection& Section : Out.Sections)
    {
        FImportedMaterial Material;
        Material.Name = Section.MaterialName;
        const aiMaterial* Source = Section.FileMaterialIndex < Scene.mNumMaterials
                                       ? Scene.mMaterials[Section.FileMaterialIndex]
                                       : nullptr;
        std::string Reference;
        if (Source != nullptr)
        {
            Material.BaseColor = BaseColorOf(*Source);
            Material.bNamesBaseColorTexture =
                BaseColorTextureOf(*Source, Reference, Material.BaseColorUVChannel);
        }
        if (Material.bNamesBaseColorTexture && Options.bReadTextures)
        {
            std::string Error;
            Material.BaseColorTexture = Reader.Read(Reference, Error);
            if (Material.BaseColorTexture >= 0 && Material.BaseColorUVChannel >= Out.InstanceUVs.size())
            {
                Material.BaseColorTexture = -1;
                Error = "it is mapped with texture coordinate channel " +
                        std::to_string(Material.BaseColorUVChannel) + ", which the mesh does not have";
            }
            if (Material.BaseColorTexture < 0)
            {
                Out.TextureWarnings.push_back("Mesh file '" + MeshPath + "', material '" + Material.Name +
                                              "': the base colour texture " + Quoted(Reference) +
                                              " is not used: " + Error +
                                              "; the material keeps its constant base colour");
            }
        }
        Out.Materials.push_back(std::move(Material));
    }
}
