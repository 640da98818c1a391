#pragma once

// Level files: the actors of a world, stored as <Content>/<path>/<Name>.level.json:
//   {"format": "tarvix.level", "version": 1,
//    "world": {"properties": {...}},
//    "actors": [{"name": "Crate", "class": "StaticMeshActor", "root": "StaticMeshComponent0",
//                "properties": {...},
//                "components": [{"name": "StaticMeshComponent0", "class": "StaticMeshComponent",
//                                "parent": null, "properties": {...}}]}]}
// Properties hold what differs from what the class would make by itself; object references are path names
// (assets load on demand). "parent" names a component of the same actor, or "<Actor>.<Component>" of another.
// docs/level-files.md describes every key; docs/schemas/tarvix-level.schema.json validates a file.

#include <string>

class UWorld;

namespace FLevelFiles
{
inline constexpr const char* FormatName = "tarvix.level";
inline constexpr int FormatVersion = 1;

// Loads the level of a /Game package ("/Game/Maps/Example") into a new editor world and returns it. The whole
// file is checked before the world is touched; on any error the world that package held stays as it was and
// the message names the file, the JSON path and what was expected. No edit notification is sent and nothing
// is recorded for undo; the package is clean afterwards.
UWorld* LoadLevel(const std::string& PackageName, std::string& OutError);
// Writes the world to its package's level file and marks the package clean.
bool SaveLevel(const UWorld* World, std::string& OutError);
// The level file of a package ("" outside /Game).
std::string LevelFileOf(const std::string& PackageName);
} // namespace FLevelFiles
