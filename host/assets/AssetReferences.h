#pragma once

// References to assets inside level and asset files, rewritten when assets are renamed or merged: every text
// value that is an old object path, or a path below it ("/Game/M/A.A:Sub"), takes the new path.

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace FAssetReferences
{
// Rewrites Document in place by the map of old object path -> new object path; true when anything changed.
bool RewriteReferences(nlohmann::json& Document, const std::map<std::string, std::string>& Renames);
// Rewrites every level and asset file of the project's Content folder; false with the files that could not be
// written.
bool RewriteReferencesOnDisk(const std::map<std::string, std::string>& Renames, std::string& OutError);
} // namespace FAssetReferences
