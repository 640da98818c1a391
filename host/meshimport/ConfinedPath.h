#pragma once

// Resolves a file name that one file writes for another (a mesh file's texture, an asset file's image) to a
// file that lies inside a given folder tree, so that a file can never make us read something outside it:
// not through an absolute path, not through "..", and not through a symbolic link that leads out (the
// canonical path of the resolved file must lie under the canonical folder). Backslashes count as separators,
// as files written on Windows use them. Messages name the reference as written and never anything the
// refused file holds.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FConfinement
{
    std::filesystem::path Root;       // the folder tree the file must lie in
    std::filesystem::path BaseFolder; // the folder Reference is relative to (Root or a folder inside it)
    std::string RootDescription;      // for messages: "the mesh file's folder", "the Content folder"
    // Whether ".." may appear (the path must still stay inside Root). Mesh files may not use it at all.
    bool bAllowParentSteps = false;
    // The file that names the reference, for the refusal log (may be empty).
    std::string Referrer;
    // Whether a refusal goes into the refusal log (not for names the reader library probes on its own).
    bool bLogRefusal = true;
};

// The reason ResolveConfinedFile gives for a reference to a file that is not there: a missing file is not a
// refusal and is left out of the refusal log.
inline constexpr std::string_view ConfinedMissingFile = "the file does not exist";

// On success OutFile is the canonical path of an existing file inside Confinement.Root and OutRelative the
// reference as a '/'-separated path relative to BaseFolder ("textures/wood.png"). On failure returns false
// with the reason ("it is an absolute path; only files inside the mesh file's folder are read").
bool ResolveConfinedFile(const FConfinement& Confinement, std::string_view Reference,
                         std::filesystem::path& OutFile, std::string& OutRelative, std::string& OutError);

// A reference for messages, in single quotes: control characters and NUL escaped (\n, \x01), and anything
// over 200 characters cut short with its length.
std::string DescribeReference(std::string_view Reference);

// Every refusal ResolveConfinedFile made in this process, oldest first, as "<referrer>: '<reference>':
// <reason>" (bounded: the oldest are dropped past a few thousand). Thread-safe.
std::vector<std::string> ConfinementRefusals();
void ClearConfinementRefusals();

// Decodes %XX escapes of a URI reference (glTF image URIs are URIs). False when an escape is malformed.
bool DecodePercentEscapes(std::string_view Text, std::string& Out);
