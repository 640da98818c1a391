#pragma once

// The file system the reader library sees while it reads one mesh file. The mesh file itself opens as given;
// every other file the reader asks for (a glTF buffer, an OBJ material library) is a reference the mesh file
// makes, and opens only when it resolves inside the mesh file's folder tree to a regular file
// (ConfinedPath.h). A refused file is never opened; the first refusal is kept so the import can fail with
// it rather than with the reader's own message. Internal to the mesh-import room.

#include <assimp/IOSystem.hpp>

#include <string>

class FConfinedIOSystem final : public Assimp::IOSystem
{
  public:
    explicit FConfinedIOSystem(std::string MeshPath);

    bool Exists(const char* File) const override;
    char getOsSeparator() const override { return '/'; }
    Assimp::IOStream* Open(const char* File, const char* Mode = "rb") override;
    void Close(Assimp::IOStream* Stream) override;

    // "it names the file '../x.bin', which is not read: <reason>", or empty when nothing was refused.
    const std::string& FirstRefusal() const { return Refusal; }

  private:
    // The file to open for Requested, or empty when it is missing or refused (remembered when bRecord).
    std::string Resolve(const std::string& Requested, bool bRecord) const;

    std::string MeshPath;
    std::string MeshFolderPrefix; // what the reader puts before a reference: the mesh path up to its last '/'
    mutable std::string Refusal;
};
