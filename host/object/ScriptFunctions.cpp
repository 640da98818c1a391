#include "object/ScriptFunctions.h"

#include "object/Class.h"

#include <map>
#include <mutex>

namespace
{
std::mutex GMutex;
std::map<std::string, std::shared_ptr<const UFunction>>& Functions()
{
    static auto* Instance = new std::map<std::string, std::shared_ptr<const UFunction>>();
    return *Instance;
}
} // namespace

namespace FScriptFunctions
{
void Register(const std::string& PythonName, UFunction Function)
{
    Function.Flags |= FUNC_Static;
    std::lock_guard Lock(GMutex);
    Functions()[PythonName] = std::make_shared<const UFunction>(std::move(Function));
    UClass::BumpRegistryVersion();
}

void Unregister(const std::string& PythonName)
{
    std::lock_guard Lock(GMutex);
    Functions().erase(PythonName);
    UClass::BumpRegistryVersion();
}

std::shared_ptr<const UFunction> Find(const std::string& PythonName)
{
    std::lock_guard Lock(GMutex);
    const auto It = Functions().find(PythonName);
    return It == Functions().end() ? nullptr : It->second;
}

std::vector<std::string> GetNames()
{
    std::lock_guard Lock(GMutex);
    std::vector<std::string> Names;
    for (const auto& [Name, Function] : Functions())
    {
        Names.push_back(Name);
    }
    return Names;
}
} // namespace FScriptFunctions
