#include "core/ModuleManager.h"

#include <dlfcn.h>
#include <map>

namespace
{
FLogCategory LogModuleManager("LogModuleManager", ELogVerbosity::Log);

struct FLoadedModule
{
    std::string Name;
    std::unique_ptr<IModuleInterface> Module;
    void* Library = nullptr; // dlopen handle of a plug-in module
};
} // namespace

struct FModuleManager::FImpl
{
    std::map<std::string, FModuleFactory> Factories;
    std::vector<FLoadedModule> Loaded; // in load order
    TMulticastDelegate<const std::string&> PreShutdown;

    FLoadedModule* Find(const std::string& Name)
    {
        for (FLoadedModule& Each : Loaded)
        {
            if (Each.Name == Name)
            {
                return &Each;
            }
        }
        return nullptr;
    }

    // The module joins the list before StartupModule, so it counts as loaded while it starts; modules it
    // loads during start-up are moved ahead of it, so they shut down after it.
    IModuleInterface* Start(std::string Name, std::unique_ptr<IModuleInterface> Module, void* Library)
    {
        IModuleInterface* Raw = Module.get();
        Loaded.push_back({Name, std::move(Module), Library});
        Raw->StartupModule();
        for (size_t Index = 0; Index < Loaded.size(); ++Index)
        {
            if (Loaded[Index].Name == Name && Index + 1 < Loaded.size())
            {
                FLoadedModule Entry = std::move(Loaded[Index]);
                Loaded.erase(Loaded.begin() + static_cast<std::ptrdiff_t>(Index));
                Loaded.push_back(std::move(Entry));
                break;
            }
        }
        return Raw;
    }
};

FModuleManager& FModuleManager::Get()
{
    static FModuleManager Instance;
    return Instance;
}

FModuleManager::FImpl& FModuleManager::Impl() const
{
    static FImpl* Instance = new FImpl(); // modules are unloaded by ShutdownAll, not by static destruction
    return *Instance;
}

void FModuleManager::RegisterModule(const std::string& Name, FModuleFactory Factory)
{
    Impl().Factories[Name] = std::move(Factory);
}

IModuleInterface* FModuleManager::LoadModule(const std::string& Name)
{
    if (FLoadedModule* Existing = Impl().Find(Name))
    {
        return Existing->Module.get();
    }
    const auto It = Impl().Factories.find(Name);
    if (It == Impl().Factories.end() || !It->second)
    {
        UE_LOG(LogModuleManager, Warning, "No module named '%s' is known.", Name.c_str());
        return nullptr;
    }
    std::unique_ptr<IModuleInterface> Module = It->second();
    if (!Module)
    {
        UE_LOG(LogModuleManager, Error, "Module '%s' could not be created.", Name.c_str());
        return nullptr;
    }
    return Impl().Start(Name, std::move(Module), nullptr);
}

IModuleInterface* FModuleManager::LoadModuleFromLibrary(const std::string& Name,
                                                        const std::string& LibraryPath)
{
    if (FLoadedModule* Existing = Impl().Find(Name))
    {
        return Existing->Module.get();
    }
    void* Library = dlopen(LibraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!Library)
    {
        const char* Error = dlerror();
        UE_LOG(LogModuleManager, Error, "Unable to load module '%s' from %s: %s", Name.c_str(),
               LibraryPath.c_str(), Error ? Error : "unknown error");
        return nullptr;
    }
    using FInitialize = IModuleInterface* (*)();
    const auto Initialize = reinterpret_cast<FInitialize>(dlsym(Library, "InitializeModule"));
    if (!Initialize)
    {
        UE_LOG(LogModuleManager, Error, "Module '%s' (%s) does not export InitializeModule.", Name.c_str(),
               LibraryPath.c_str());
        dlclose(Library);
        return nullptr;
    }
    std::unique_ptr<IModuleInterface> Module(Initialize());
    if (!Module)
    {
        UE_LOG(LogModuleManager, Error, "Module '%s' returned no module object.", Name.c_str());
        dlclose(Library);
        return nullptr;
    }
    return Impl().Start(Name, std::move(Module), Library);
}

bool FModuleManager::UnloadModule(const std::string& Name)
{
    std::vector<FLoadedModule>& Loaded = Impl().Loaded;
    for (size_t Index = 0; Index < Loaded.size(); ++Index)
    {
        if (Loaded[Index].Name != Name)
        {
            continue;
        }
        FLoadedModule Entry = std::move(Loaded[Index]);
        Loaded.erase(Loaded.begin() + static_cast<std::ptrdiff_t>(Index));
        Impl().PreShutdown.Broadcast(Entry.Name);
        Entry.Module->ShutdownModule();
        Entry.Module.reset(); // the module's code lives in its library: destroy it before closing the library
        if (Entry.Library)
        {
            dlclose(Entry.Library);
        }
        return true;
    }
    return false;
}

TMulticastDelegate<const std::string&>& FModuleManager::OnModulePreShutdown()
{
    return Impl().PreShutdown;
}

void FModuleManager::ShutdownAll()
{
    while (!Impl().Loaded.empty())
    {
        UnloadModule(Impl().Loaded.back().Name);
    }
}

bool FModuleManager::IsModuleLoaded(const std::string& Name) const
{
    return Impl().Find(Name) != nullptr;
}

bool FModuleManager::IsModuleKnown(const std::string& Name) const
{
    return IsModuleLoaded(Name) || Impl().Factories.count(Name) > 0;
}

IModuleInterface* FModuleManager::GetModule(const std::string& Name) const
{
    FLoadedModule* Module = Impl().Find(Name);
    return Module ? Module->Module.get() : nullptr;
}

std::vector<std::string> FModuleManager::GetLoadedModuleNames() const
{
    std::vector<std::string> Names;
    for (const FLoadedModule& Each : Impl().Loaded)
    {
        Names.push_back(Each.Name);
    }
    return Names;
}
