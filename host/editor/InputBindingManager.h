#pragma once
// FInputBindingManager: every binding context the editor knows, with its commands, and which command a
// chord runs in a context. Game thread only.

#include "core/Name.h"
#include "editor/InputChord.h"

#include <memory>
#include <vector>

class FBindingContext;
class FUICommandInfo;

class FInputBindingManager
{
  public:
    static FInputBindingManager& Get();

    // Adds Command to Context (adding the context when it is new) and announces the change.
    void CreateInputCommand(const std::shared_ptr<FBindingContext>& Context,
                            const std::shared_ptr<FUICommandInfo>& Command);
    // Removes the context and its commands and announces the change; nothing when it is unknown.
    void RemoveContextByName(const FName& ContextName);

    std::shared_ptr<FBindingContext> GetContextByName(const FName& ContextName) const;
    void GetKnownInputContexts(std::vector<std::shared_ptr<FBindingContext>>& OutContexts) const;
    // The context's commands in the order they were added.
    void GetCommandInfosFromContext(const FName& ContextName,
                                    std::vector<std::shared_ptr<FUICommandInfo>>& OutCommands) const;
    std::shared_ptr<FUICommandInfo> FindCommandInContext(const FName& ContextName,
                                                         const FName& CommandName) const;
    // The command whose active chord (or, with bCheckDefault, default chord) is Chord in the context; null
    // when none is, or the chord is no valid chord.
    std::shared_ptr<FUICommandInfo> FindCommandInContext(const FName& ContextName, const FInputChord& Chord,
                                                         bool bCheckDefault) const;

  private:
    struct FContextEntry
    {
        std::shared_ptr<FBindingContext> Context;
        std::vector<std::shared_ptr<FUICommandInfo>> Commands;
    };
    // The context's index in Contexts; Contexts.size() when it is unknown.
    size_t IndexOf(const FName& ContextName) const;
    const FContextEntry* FindEntry(const FName& ContextName) const;

    std::vector<FContextEntry> Contexts;
};
