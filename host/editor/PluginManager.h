#pragma once
// Plug-ins: folders holding a "<Name>.uplugin" JSON descriptor, found under the project's Plugins/
// folder and the repository's own. A plug-in's modules are shared libraries in its
// Binaries/Linux folder ("lib<Module>.so"); its Content/Python folder joins Python's sys.path.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

struct FPluginModuleDescriptor
{
    std::string Name;
    std::string Type;         // "Editor", "Runtime", ...
    std::string LoadingPhase; // "Default", "PostEngineInit", ...
};

class IPlugin
{
  public:
    IPlugin(std::string InName, std::string InBaseDir, std::string InDescriptorFile,
            nlohmann::json InDescriptor);

    const std::string& GetName() const { return Name; }
    // Absolute, normalised folder that holds the descriptor.
    const std::string& GetBaseDir() const { return BaseDir; }
    std::string GetContentDir() const { return BaseDir + "/Content"; }
    std::string GetBinariesDir() const { return BaseDir + "/Binaries/Linux"; }
    const std::string& GetDescriptorFileName() const { return DescriptorFile; }
    const nlohmann::json& GetDescriptorJson() const { return Descriptor; }
    std::string GetFriendlyName() const;
    std::string GetVersionName() const;
    bool CanContainContent() const;
    const std::vector<FPluginModuleDescriptor>& GetModules() const { return Modules; }
    // "<Binaries>/lib<Module>.so"
    std::string GetModuleLibraryPath(const std::string& ModuleName) const;

  private:
    std::string Name;
    std::string BaseDir;
    std::string DescriptorFile;
    nlohmann::json Descriptor;
    std::vector<FPluginModuleDescriptor> Modules;
};

class IPluginManager
{
  public:
    static IPluginManager& Get();

    // Adds the plug-ins found under each folder (subfolders searched for a descriptor; a folder with a
    // descriptor is not searched further). When a name is found twice the first one found wins, so
    // pass the project's folder before the repository's. Missing folders are skipped. Returns one
    // message per problem (unreadable descriptor, duplicate name); an empty list means all went well.
    std::vector<std::string> DiscoverPlugins(const std::vector<std::string>& PluginsFolders);

    std::shared_ptr<IPlugin> FindPlugin(const std::string& Name) const;
    std::vector<std::shared_ptr<IPlugin>> GetDiscoveredPlugins() const { return Plugins; }

    // Existing "Content/Python" folders of the discovered plug-ins, in discovery order.
    std::vector<std::string> GetPythonPaths() const;

    // Loads the plug-in's modules from their libraries through the module manager. False with a
    // message naming the missing library or the failing module otherwise; modules loaded before the
    // failure stay loaded.
    bool LoadPluginModules(const IPlugin& Plugin, std::string& OutError);

    // Forgets every plug-in (tests).
    void Reset() { Plugins.clear(); }

  private:
    std::vector<std::shared_ptr<IPlugin>> Plugins;
};
