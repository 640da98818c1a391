#pragma once

#include "core/Delegates.h"
#include "core/Log.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A module: a unit of the editor that starts and shuts down as a whole.
class IModuleInterface
{
  public:
    virtual ~IModuleInterface() = default;
    virtual void StartupModule() {}
    virtual void ShutdownModule() {}
    virtual bool SupportsDynamicReloading() { return true; }
    virtual bool SupportsAutomaticShutdown() { return true; }
    virtual bool IsGameModule() const { return false; }
};

// Engine modules are registered by name with a factory; plug-in modules come from shared libraries that
// export InitializeModule (IMPLEMENT_MODULE). Game thread only.
class FModuleManager
{
  public:
    using FModuleFactory = std::function<std::unique_ptr<IModuleInterface>()>;

    static FModuleManager& Get();

    // Makes an engine module known by name; it starts when first loaded.
    void RegisterModule(const std::string& Name, FModuleFactory Factory);

    // Loads (creates and starts) the module, or returns the loaded one; null when the name is unknown.
    IModuleInterface* LoadModule(const std::string& Name);
    // Loads a plug-in module from a shared library; null (and a logged error) when the library cannot be
    // loaded or does not export InitializeModule. A module of that name already loaded is returned as it is.
    IModuleInterface* LoadModuleFromLibrary(const std::string& Name, const std::string& LibraryPath);
    // Shuts the module down (ShutdownModule), destroys it and closes its library.
    bool UnloadModule(const std::string& Name);
    // Unloads every module in reverse load order.
    void ShutdownAll();

    // Fired with the module's name just before its ShutdownModule runs, so that what the engine made from the
    // module's classes (its editor subsystems) goes while the module's code is still there.
    TMulticastDelegate<const std::string&>& OnModulePreShutdown();

    bool IsModuleLoaded(const std::string& Name) const;
    bool IsModuleKnown(const std::string& Name) const; // registered or loaded
    IModuleInterface* GetModule(const std::string& Name) const;
    std::vector<std::string> GetLoadedModuleNames() const; // in load order

    template <class T> static T* GetModulePtr(const std::string& Name)
    {
        return dynamic_cast<T*>(Get().GetModule(Name));
    }
    // The module must exist: a missing required module stops the program, with a message.
    template <class T> static T& LoadModuleChecked(const std::string& Name)
    {
        T* Module = dynamic_cast<T*>(Get().LoadModule(Name));
        if (!Module)
        {
            FLog::Write(LogTemp, ELogVerbosity::Fatal, "Required module " + Name + " could not be loaded.");
            std::abort();
        }
        return *Module;
    }
    template <class T> static T& GetModuleChecked(const std::string& Name)
    {
        return LoadModuleChecked<T>(Name);
    }

  private:
    FModuleManager() = default;
    struct FImpl;
    FImpl& Impl() const;
};

// Exports the module's entry point from its shared library: IMPLEMENT_MODULE(FTarvixEditorModule,
// TarvixEditor)
#define IMPLEMENT_MODULE(ModuleClass, ModuleName)                                                            \
    extern "C" __attribute__((visibility("default"))) IModuleInterface* InitializeModule()                   \
    {                                                                                                        \
        return new ModuleClass();                                                                            \
    }
