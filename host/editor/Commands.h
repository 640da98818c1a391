#pragma once
// TCommands<T>: a command set that is one binding context. T derives from TCommands<T>, names its context in
// its constructor and makes its commands in RegisterCommands (with FUICommandInfo::MakeCommandInfo). The set
// exists once, from Register to Unregister.

#include "editor/BindingContext.h"
#include "editor/InputBindingManager.h"

#include <memory>

template <class CommandContextType> class TCommands : public FBindingContext
{
  public:
    // Creates the set and its commands and announces them; nothing when the set is registered already.
    static void Register()
    {
        if (Instance)
        {
            return;
        }
        Instance = std::make_shared<CommandContextType>();
        Instance->RegisterCommands();
        FBindingContext::CommandsChanged.Broadcast(*Instance);
    }

    // Removes the set's binding context from the input binding manager (which announces it) and releases
    // the set; nothing when it is not registered.
    static void Unregister()
    {
        if (!Instance)
        {
            return;
        }
        FInputBindingManager::Get().RemoveContextByName(Instance->GetContextName());
        Instance.reset();
    }

    static bool IsRegistered() { return Instance != nullptr; }

    // The registered set. Only while IsRegistered() is true.
    static const CommandContextType& Get() { return *Instance; }

    virtual void RegisterCommands() = 0;

  protected:
    TCommands(FName InContextName, FText InContextDesc, FName InContextParent, FName InStyleSetName)
        : FBindingContext(std::move(InContextName), std::move(InContextDesc), std::move(InContextParent),
                          std::move(InStyleSetName))
    {
    }

    std::shared_ptr<FBindingContext> AsShared() { return shared_from_this(); }

  private:
    inline static std::shared_ptr<CommandContextType> Instance;
};
