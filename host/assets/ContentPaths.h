#pragma once

// Where packages live on disk: "/Game/Maps/Example" is <project>/Content/Maps/Example.level.json (a level) or
// <project>/Content/Maps/Example.asset.json (an asset).

#include <string>
#include <string_view>

namespace FContentPaths
{
inline constexpr const char* LevelExtension = ".level.json";
inline constexpr const char* AssetExtension = ".asset.json";

// Whether Name is a package name under /Game ("/Game/Meshes/Cube"): no empty parts, no "." or "..".
bool IsGamePackageName(std::string_view Name);
// The file of a /Game package with that extension; "" for names outside /Game.
std::string PackageFile(std::string_view PackageName, std::string_view Extension);
// "/Game/Meshes/Cube" for <Content>/Meshes/Cube.asset.json; "" for files outside the Content folder.
std::string PackageNameOfFile(const std::string& FileName);
// False with "<file>: the file is not read: <why>" when the file of a package exists but resolves outside the
// Content folder (through a symbolic link); a missing file passes, for the caller to report.
bool CheckPackageFileInsideContent(std::string_view PackageName, std::string_view Extension,
                                   std::string& OutError);
// "/Game/Meshes/Cube" of "/Game/Meshes/Cube.Cube"; the package name itself when there is no object part.
std::string PackageOfObjectPath(std::string_view ObjectPath);
// "Cube" of "/Game/Meshes/Cube" (the last part).
std::string ShortName(std::string_view PackageName);
} // namespace FContentPaths
