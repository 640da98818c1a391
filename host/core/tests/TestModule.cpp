#include "core/Log.h"
#include "core/ModuleManager.h"

// Logs its start-up and shut-down so the test can see them.
class FTestPluginModule : public IModuleInterface
{
  public:
    void StartupModule() override { UE_LOG(LogTemp, Log, "TestPlugin started"); }
    void ShutdownModule() override { UE_LOG(LogTemp, Log, "TestPlugin stopped"); }
};

IMPLEMENT_MODULE(FTestPluginModule, TestPlugin)
