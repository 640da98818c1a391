#include "editor/InputBindingManager.h"

#include "editor/BindingContext.h"
#include "editor/UICommandInfo.h"

#include <algorithm>

TMulticastDelegate<const FBindingContext&> FBindingContext::CommandsChanged;

FInputBindingManager& FInputBindingManager::Get()
{
    static FInputBindingManager Manager;
    return Manager;
}

size_t FInputBindingManager::IndexOf(const FName& ContextName) const
{
    const auto It = std::find_if(Contexts.begin(), Contexts.end(),
                                 [&](const FContextEntry& Entry)
                                 { return Entry.Context->GetContextName() == ContextName; });
    return static_cast<size_t>(It - Contexts.begin());
}

const FInputBindingManager::FContextEntry* FInputBindingManager::FindEntry(const FName& ContextName) const
{
    const size_t Index = IndexOf(ContextName);
    return Index < Contexts.size() ? &Contexts[Index] : nullptr;
}

void FInputBindingManager::CreateInputCommand(const std::shared_ptr<FBindingContext>& Context,
                                              const std::shared_ptr<FUICommandInfo>& Command)
{
    if (!Context || !Command)
    {
        return;
    }
    size_t Index = IndexOf(Context->GetContextName());
    if (Index == Contexts.size())
    {
        Contexts.push_back({Context, {}});
    }
    FContextEntry* Entry = &Contexts[Index];
    std::erase_if(Entry->Commands, [&](const std::shared_ptr<FUICommandInfo>& Each)
                  { return Each->GetCommandName() == Command->GetCommandName(); });
    Entry->Commands.push_back(Command);
    FBindingContext::CommandsChanged.Broadcast(*Context);
}

void FInputBindingManager::RemoveContextByName(const FName& ContextName)
{
    const size_t Index = IndexOf(ContextName);
    if (Index == Contexts.size())
    {
        return;
    }
    // The context stays alive through the announcement, then goes with its commands.
    const std::shared_ptr<FBindingContext> Removed = Contexts[Index].Context;
    Contexts.erase(Contexts.begin() + static_cast<std::ptrdiff_t>(Index));
    FBindingContext::CommandsChanged.Broadcast(*Removed);
}

std::shared_ptr<FBindingContext> FInputBindingManager::GetContextByName(const FName& ContextName) const
{
    const FContextEntry* Entry = FindEntry(ContextName);
    return Entry ? Entry->Context : nullptr;
}

void FInputBindingManager::GetKnownInputContexts(
    std::vector<std::shared_ptr<FBindingContext>>& OutContexts) const
{
    OutContexts.clear();
    for (const FContextEntry& Entry : Contexts)
    {
        OutContexts.push_back(Entry.Context);
    }
}

void FInputBindingManager::GetCommandInfosFromContext(
    const FName& ContextName, std::vector<std::shared_ptr<FUICommandInfo>>& OutCommands) const
{
    const FContextEntry* Entry = FindEntry(ContextName);
    OutCommands = Entry ? Entry->Commands : std::vector<std::shared_ptr<FUICommandInfo>>{};
}

std::shared_ptr<FUICommandInfo> FInputBindingManager::FindCommandInContext(const FName& ContextName,
                                                                           const FName& CommandName) const
{
    const FContextEntry* Entry = FindEntry(ContextName);
    if (!Entry)
    {
        return nullptr;
    }
    for (const auto& Command : Entry->Commands)
    {
        if (Command->GetCommandName() == CommandName)
        {
            return Command;
        }
    }
    return nullptr;
}

std::shared_ptr<FUICommandInfo> FInputBindingManager::FindCommandInContext(const FName& ContextName,
                                                                           const FInputChord& Chord,
                                                                           bool bCheckDefault) const
{
    const FContextEntry* Entry = FindEntry(ContextName);
    if (!Entry || !Chord.IsValidChord())
    {
        return nullptr;
    }
    for (const auto& Command : Entry->Commands)
    {
        const FInputChord& Bound = bCheckDefault ? Command->GetDefaultChord() : Command->GetActiveChord();
        if (Bound == Chord)
        {
            return Command;
        }
    }
    return nullptr;
}
