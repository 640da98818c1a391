#include "editor/PluginManager.h"

#include "assets/ContentPaths.h"
#include "core/ModuleManager.h"
#include "core/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
// Skipped when searching for descriptors: build output and hidden folders.
bool IsSearchable(const fs::path& Folder)
{
    const std::string Name = Folder.filename().string();
    return !Name.empty() && Name[0] != '.' && Name != "Binaries" && Name != "Intermediate" && Name != "Saved";
}

void FindDescriptors(const fs::path& Folder, int Depth, std::vector<fs::path>& OutDescriptors)
{
    std::error_code Error;
    std::vector<fs::path> SubFolders;
    bool bFound = false;
    for (fs::directory_iterator It(Folder, Error), End; !Error && It != End; It.increment(Error))
    {
        const fs::path Path = It->path();
        std::error_code TypeError;
        if (It->is_regular_file(TypeError) && Path.extension() == ".uplugin")
        {
            OutDescriptors.push_back(Path);
            bFound = true;
        }
        else if (It->is_directory(TypeError) && IsSearchable(Path))
        {
            SubFolders.push_back(Path);
        }
    }
    if (bFound || Depth <= 0)
    {
        return;
    }
    std::sort(SubFolders.begin(), SubFolders.end());
    for (const fs::path& Sub : SubFolders)
    {
        FindDescriptors(Sub, Depth - 1, OutDescriptors);
    }
}

std::string Normalised(const fs::path& Path)
{
    std::error_code Error;
    fs::path Absolute = fs::absolute(Path, Error);
    if (Error)
    {
        Absolute = Path;
    }
    std::string Text = Absolute.lexically_normal().generic_string();
    while (Text.size() > 1 && Text.back() == '/')
    {
        Text.pop_back();
    }
    return Text;
}
} // namespace

IPlugin::IPlugin(std::string InName, std::string InBaseDir, std::string InDescriptorFile,
                 nlohmann::json InDescriptor)
    : Name(std::move(InName)), BaseDir(std::move(InBaseDir)), DescriptorFile(std::move(InDescriptorFile)),
      Descriptor(std::move(InDescriptor))
{
    if (Descriptor.contains("Modules") && Descriptor["Modules"].is_array())
    {
        for (const nlohmann::json& Module : Descriptor["Modules"])
        {
            if (Module.is_object() && Module.contains("Name") && Module["Name"].is_string())
            {
                Modules.push_back(FPluginModuleDescriptor{
                    Module["Name"].get<std::string>(), Module.value("Type", std::string("Runtime")),
                    Module.value("LoadingPhase", std::string("Default"))});
            }
        }
    }
}

std::string IPlugin::GetFriendlyName() const
{
    const auto It = Descriptor.find("FriendlyName");
    return It != Descriptor.end() && It->is_string() ? It->get<std::string>() : Name;
}

std::string IPlugin::GetVersionName() const
{
    const auto It = Descriptor.find("VersionName");
    return It != Descriptor.end() && It->is_string() ? It->get<std::string>() : std::string();
}

bool IPlugin::CanContainContent() const
{
    const auto It = Descriptor.find("CanContainContent");
    return It != Descriptor.end() && It->is_boolean() && It->get<bool>();
}

std::string IPlugin::GetModuleLibraryPath(const std::string& ModuleName) const
{
    return GetBinariesDir() + "/lib" + ModuleName + ".so";
}

IPluginManager& IPluginManager::Get()
{
    static IPluginManager Instance;
    return Instance;
}

std::vector<std::string> IPluginManager::DiscoverPlugins(const std::vector<std::string>& PluginsFolders)
{
    std::vector<std::string> Problems;
    for (const std::string& Folder : PluginsFolders)
    {
        std::error_code Error;
        if (Folder.empty() || !fs::is_directory(Folder, Error))
        {
            continue;
        }
        std::vector<fs::path> Descriptors;
        FindDescriptors(Folder, 3, Descriptors);
        std::sort(Descriptors.begin(), Descriptors.end());
        for (const fs::path& File : Descriptors)
        {
            const std::string Name = File.stem().string();
            const std::string BaseDir = Normalised(File.parent_path());
            if (const auto Existing = FindPlugin(Name))
            {
                if (Existing->GetBaseDir() != BaseDir)
                {
                    Problems.push_back("Plugin '" + Name + "' in " + BaseDir +
                                       " is ignored: already found in " + Existing->GetBaseDir());
                }
                continue;
            }
            std::ifstream Stream(File, std::ios::binary);
            std::stringstream Text;
            Text << Stream.rdbuf();
            nlohmann::json Descriptor = nlohmann::json::parse(Text.str(), nullptr, false);
            if (!Stream || Descriptor.is_discarded() || !Descriptor.is_object())
            {
                Problems.push_back("Plugin descriptor " + Normalised(File) +
                                   " is not a JSON object; plugin '" + Name + "' is ignored");
                continue;
            }
            Plugins.push_back(
                std::make_shared<IPlugin>(Name, BaseDir, Normalised(File), std::move(Descriptor)));
            // A plug-in that can hold content mounts its Content folder as /<Name>/, as the editor does.
            if (Plugins.back()->CanContainContent())
            {
                FContentPaths::RegisterMountPoint("/" + Name + "/", Plugins.back()->GetContentDir());
            }
        }
    }
    return Problems;
}

std::shared_ptr<IPlugin> IPluginManager::FindPlugin(const std::string& Name) const
{
    for (const auto& Plugin : Plugins)
    {
        if (Plugin->GetName() == Name)
        {
            return Plugin;
        }
    }
    return nullptr;
}

std::vector<std::string> IPluginManager::GetPythonPaths() const
{
    std::vector<std::string> Paths;
    for (const auto& Plugin : Plugins)
    {
        const std::string Python = Plugin->GetContentDir() + "/Python";
        std::error_code Error;
        if (fs::is_directory(Python, Error))
        {
            Paths.push_back(Python);
        }
    }
    return Paths;
}

bool IPluginManager::LoadPluginModules(const IPlugin& Plugin, std::string& OutError)
{
    for (const FPluginModuleDescriptor& Module : Plugin.GetModules())
    {
        const std::string Library = Plugin.GetModuleLibraryPath(Module.Name);
        if (!FPaths::FileExists(Library))
        {
            OutError = "Module '" + Module.Name + "' of plugin '" + Plugin.GetName() +
                       "' is missing its library " + Library + " (build it first)";
            return false;
        }
        if (!FModuleManager::Get().LoadModuleFromLibrary(Module.Name, Library))
        {
            OutError = "Module '" + Module.Name + "' of plugin '" + Plugin.GetName() +
                       "' could not be loaded from " + Library;
            return false;
        }
    }
    return true;
}
