#pragma once
// Native file dialogs. On a desktop (DISPLAY or WAYLAND_DISPLAY set and zenity installed) the
// "DesktopPlatform" module offers a platform that shows real dialogs through zenity; headless there
// is no platform (Get() answers null) and callers answer as if the dialog was not available.
// Tests install their own platform to script the answers.

#include "core/ModuleManager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace EFileDialogFlags
{
enum Type : uint32_t
{
    None = 0,
    Multiple = 1
};
}

class IDesktopPlatform
{
  public:
    virtual ~IDesktopPlatform() = default;
    // FileTypes: "Description|pattern[;pattern]|Description|pattern...". True when the dialog was
    // confirmed; OutFilenames then holds the chosen files.
    virtual bool OpenFileDialog(const void* ParentWindowHandle, const std::string& DialogTitle,
                                const std::string& DefaultPath, const std::string& DefaultFile,
                                const std::string& FileTypes, uint32_t Flags,
                                std::vector<std::string>& OutFilenames) = 0;
    virtual bool SaveFileDialog(const void* ParentWindowHandle, const std::string& DialogTitle,
                                const std::string& DefaultPath, const std::string& DefaultFile,
                                const std::string& FileTypes, uint32_t Flags,
                                std::vector<std::string>& OutFilenames) = 0;
};

// One file dialog as zenity shows it: the argument list (without the program), without running it.
std::vector<std::string> MakeZenityFileDialogArgs(bool bSave, const std::string& DialogTitle,
                                                  const std::string& DefaultPath,
                                                  const std::string& DefaultFile,
                                                  const std::string& FileTypes, uint32_t Flags);

class FDesktopPlatformModule : public IModuleInterface
{
  public:
    void StartupModule() override;
    void ShutdownModule() override;

    // Loads the module if needed and returns its platform, or null when there is none.
    static IDesktopPlatform* Get();
    IDesktopPlatform* GetPlatform() const { return Platform.get(); }

    // Replaces the platform of every later Get() (also before the module starts); null restores the
    // detected one. For tests.
    static void SetPlatformOverride(std::shared_ptr<IDesktopPlatform> Override);

    // True when real dialogs can be shown here.
    static bool IsDesktopAvailable();

  private:
    std::shared_ptr<IDesktopPlatform> Platform;
};
