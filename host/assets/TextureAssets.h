#pragma once

// Texture assets and the materials a mesh import makes for its textured materials. A Texture2D asset file
// names the image it is read from in "source_files" (one PNG or JPEG file, relative to the asset file, inside
// the Content folder); loading decodes it into mip 0 (PF_B8G8R8A8, rows top to bottom). An image that cannot
// be read leaves the texture without pixels and gives a message; it never fails the load.

#include <string>

class UTexture2D;
struct FDecodedImage;

namespace FTextureAssets
{
// Gives Texture the image as mip 0 (8-bit B, G, R, A) and its size.
void SetImage(UTexture2D& Texture, FDecodedImage&& Image);

// Reads the image Source names (relative to the folder of AssetFile, which lies in the project's Content
// folder; the image must too) into Texture. False with "<AssetFile>: /source_files/0: the image '<Source>'
// is not used: <reason>; the texture has no pixels"; the texture then has none.
bool ReadImage(UTexture2D& Texture, const std::string& AssetFile, const std::string& Source,
               std::string& OutMessage);

// The name of an asset made for a mesh asset's material: Prefix ("T_", "M_"), the mesh asset's name without
// its "SM_", "_" and the material's name, with every character that cannot be in a package name made "_"
// ("T_Crate_Painted_Wood" for SM_Crate's "Painted.Wood").
std::string DerivedAssetName(const std::string& Prefix, const std::string& MeshAssetName,
                             const std::string& MaterialName);
} // namespace FTextureAssets
