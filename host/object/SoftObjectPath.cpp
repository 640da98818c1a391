#include "object/SoftObjectPath.h"

#include "object/Object.h"

#include <mutex>

namespace
{
std::mutex GLoaderMutex;
FSoftObjectPath::FLoader& Loader()
{
    static FSoftObjectPath::FLoader Instance;
    return Instance;
}
} // namespace

FSoftObjectPath::FSoftObjectPath(const UObject* Object) : Path(Object ? Object->GetPathName() : std::string())
{
}

std::string FSoftObjectPath::GetLongPackageName() const
{
    return Path.substr(0, Path.find_first_of(".:"));
}

std::string FSoftObjectPath::GetAssetName() const
{
    const size_t Dot = Path.find('.');
    if (Dot == std::string::npos)
    {
        return "";
    }
    const size_t End = Path.find_first_of(".:", Dot + 1);
    return Path.substr(Dot + 1, End == std::string::npos ? End : End - Dot - 1);
}

UObject* FSoftObjectPath::ResolveObject() const
{
    UObject* Object = FindObjectByPath(Path);
    return ::IsValid(Object) ? Object : nullptr;
}

UObject* FSoftObjectPath::TryLoad(std::string* OutError) const
{
    if (UObject* Found = ResolveObject())
    {
        return Found;
    }
    FLoader Load;
    {
        std::lock_guard Lock(GLoaderMutex);
        Load = Loader();
    }
    std::string Error;
    UObject* Loaded = Load && !Path.empty() ? Load(Path, Error) : nullptr;
    if (!Loaded && OutError)
    {
        *OutError = Error.empty() ? "no object named " + Path : Error;
    }
    return Loaded;
}

void FSoftObjectPath::SetLoader(FLoader InLoader)
{
    std::lock_guard Lock(GLoaderMutex);
    Loader() = std::move(InLoader);
}
