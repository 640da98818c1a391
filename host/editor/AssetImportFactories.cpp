#include "editor/AssetImportFactories.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>

namespace FAssetImportFactories
{
namespace
{
std::map<std::string, FAssetImportFactory>& Factories()
{
    static std::map<std::string, FAssetImportFactory> Registered;
    return Registered;
}

std::string Lower(std::string Text)
{
    std::transform(Text.begin(), Text.end(), Text.begin(),
                   [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    return Text;
}
} // namespace

void Register(const std::string& Extension, FAssetImportFactory Factory)
{
    Factories()[Lower(Extension)] = std::move(Factory);
}

void Unregister(const std::string& Extension)
{
    Factories().erase(Lower(Extension));
}

const FAssetImportFactory* Find(const std::string& Filename)
{
    const std::string Extension = std::filesystem::path(Filename).extension().string();
    if (Extension.size() < 2)
    {
        return nullptr;
    }
    const auto Found = Factories().find(Lower(Extension.substr(1)));
    return Found == Factories().end() ? nullptr : &Found->second;
}
} // namespace FAssetImportFactories
