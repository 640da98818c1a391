#include "meshimport/ConfinedIOSystem.h"

#include "meshimport/ConfinedPath.h"

#include <assimp/IOStream.hpp>

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// A read-only stream over a file descriptor opened and checked by us.
class FFileStream final : public Assimp::IOStream
{
  public:
    explicit FFileStream(std::FILE* InFile) : File(InFile) {}
    ~FFileStream() override { std::fclose(File); }

    size_t Read(void* Buffer, size_t Size, size_t Count) override
    {
        return std::fread(Buffer, Size, Count, File);
    }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    aiReturn Seek(size_t Offset, aiOrigin Origin) override
    {
        const int Whence = Origin == aiOrigin_SET ? SEEK_SET : Origin == aiOrigin_CUR ? SEEK_CUR : SEEK_END;
        return fseeko(File, static_cast<off_t>(Offset), Whence) == 0 ? aiReturn_SUCCESS : aiReturn_FAILURE;
    }
    size_t Tell() const override { return static_cast<size_t>(ftello(File)); }
    size_t FileSize() const override
    {
        struct stat Info
        {
        };
        return fstat(fileno(File), &Info) == 0 ? static_cast<size_t>(Info.st_size) : 0;
    }
    void Flush() override {}

  private:
    std::FILE* File;
};
} // namespace

FConfinedIOSystem::FConfinedIOSystem(std::string InMeshPath) : MeshPath(std::move(InMeshPath))
{
    const size_t Slash = MeshPath.find_last_of("/\\");
    MeshFolderPrefix = Slash == std::string::npos ? std::string() : MeshPath.substr(0, Slash + 1);
}

std::string FConfinedIOSystem::Resolve(const std::string& Requested, bool bRecord) const
{
    if (Requested == MeshPath)
    {
        return MeshPath; // checked before the reader starts
    }
    // The reader joins the mesh file's folder and the reference as the file writes it.
    std::string Reference = Requested;
    if (!MeshFolderPrefix.empty() && Requested.compare(0, MeshFolderPrefix.size(), MeshFolderPrefix) == 0)
    {
        Reference = Requested.substr(MeshFolderPrefix.size());
    }
    FConfinement Confinement;
    Confinement.Root = MeshFolderPrefix.empty() ? fs::path(".") : fs::path(MeshFolderPrefix);
    Confinement.BaseFolder = Confinement.Root;
    Confinement.RootDescription = "the mesh file's folder";
    Confinement.Referrer = MeshPath;
    Confinement.bLogRefusal = bRecord;
    fs::path File;
    std::string Relative, Error;
    if (ResolveConfinedFile(Confinement, Reference, File, Relative, Error))
    {
        return File.string();
    }
    if (bRecord && Error != ConfinedMissingFile && Refusal.empty())
    {
        Refusal = "it names the file " + DescribeReference(Reference) + ", which is not read: " + Error;
    }
    return {};
}

bool FConfinedIOSystem::Exists(const char* File) const
{
    // The reader also probes names of its own making while it looks for a missing file; those are not
    // references of the mesh file, so only what it opens counts as refused.
    return File != nullptr && !Resolve(File, false).empty();
}

Assimp::IOStream* FConfinedIOSystem::Open(const char* File, const char* Mode)
{
    if (File == nullptr || Mode == nullptr || Mode[0] != 'r' ||
        std::string_view(Mode).find('+') != std::string_view::npos)
    {
        return nullptr; // the reader only ever reads
    }
    const std::string Path = Resolve(File, true);
    if (Path.empty())
    {
        return nullptr;
    }
    // Opened without blocking and checked again on the descriptor, so a file swapped for a FIFO after the
    // check still cannot hang the read.
    const int Descriptor = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Descriptor < 0)
    {
        return nullptr;
    }
    struct stat Info
    {
    };
    if (fstat(Descriptor, &Info) != 0 || !S_ISREG(Info.st_mode))
    {
        ::close(Descriptor);
        if (Refusal.empty())
        {
            Refusal = "it names the file " + DescribeReference(File) +
                      ", which is not read: it is not a regular file";
        }
        return nullptr;
    }
    const int Flags = fcntl(Descriptor, F_GETFL);
    fcntl(Descriptor, F_SETFL, Flags & ~O_NONBLOCK);
    std::FILE* Stream = fdopen(Descriptor, "rb");
    if (Stream == nullptr)
    {
        ::close(Descriptor);
        return nullptr;
    }
    return new FFileStream(Stream);
}

void FConfinedIOSystem::Close(Assimp::IOStream* Stream)
{
    delete Stream;
}
