#include "editor/UICommandList.h"

#include "editor/InputBindingManager.h"
#include "editor/UICommandInfo.h"

#include <algorithm>

const FUICommandList::FMappedAction* FUICommandList::Find(const FUICommandInfo* Command) const
{
    const auto It =
        std::find_if(Actions.begin(), Actions.end(),
                     [&](const FMappedAction& Action) { return Action.Command.get() == Command; });
    return It == Actions.end() ? nullptr : &*It;
}

void FUICommandList::MapAction(const std::shared_ptr<const FUICommandInfo>& Command, FExecuteAction Execute,
                               EUIActionRepeatMode RepeatMode)
{
    MapAction(Command, std::move(Execute), FCanExecuteAction(), RepeatMode);
}

void FUICommandList::MapAction(const std::shared_ptr<const FUICommandInfo>& Command, FExecuteAction Execute,
                               FCanExecuteAction CanExecute, EUIActionRepeatMode RepeatMode)
{
    if (!Command)
    {
        return;
    }
    FMappedAction Mapped{Command, std::move(Execute), std::move(CanExecute), RepeatMode};
    const auto It = std::find_if(Actions.begin(), Actions.end(),
                                 [&](const FMappedAction& Action) { return Action.Command == Command; });
    if (It != Actions.end())
    {
        *It = std::move(Mapped);
        return;
    }
    Actions.push_back(std::move(Mapped));
}

void FUICommandList::UnmapAction(const std::shared_ptr<const FUICommandInfo>& Command)
{
    std::erase_if(Actions, [&](const FMappedAction& Action) { return Action.Command == Command; });
}

bool FUICommandList::IsActionMapped(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    return Command && Find(Command.get()) != nullptr;
}

bool FUICommandList::TryExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const
{
    const FMappedAction* Action = Command ? Find(Command.get()) : nullptr;
    if (!Action || !Action->Execute.IsBound() ||
        (Action->CanExecute.IsBound() && !Action->CanExecute.Execute()))
    {
        return false;
    }
    // A copy runs, so the action may unmap itself.
    const FExecuteAction Execute = Action->Execute;
    Execute.Execute();
    return true;
}

bool FUICommandList::ProcessCommandBindings(const FInputChord& Chord, bool bRepeat) const
{
    if (!Chord.IsValidChord())
    {
        return false;
    }
    std::vector<FName> ContextsSeen;
    for (const FMappedAction& Mapped : Actions)
    {
        const FName& Context = Mapped.Command->GetBindingContext();
        if (std::find(ContextsSeen.begin(), ContextsSeen.end(), Context) != ContextsSeen.end())
        {
            continue;
        }
        ContextsSeen.push_back(Context);
        const std::shared_ptr<FUICommandInfo> Bound =
            FInputBindingManager::Get().FindCommandInContext(Context, Chord, false);
        const FMappedAction* Action = Bound ? Find(Bound.get()) : nullptr;
        if (!Action)
        {
            continue;
        }
        if (bRepeat && Action->RepeatMode == EUIActionRepeatMode::RepeatDisabled)
        {
            return false;
        }
        const std::shared_ptr<const FUICommandInfo> Command = Action->Command;
        return TryExecuteAction(Command);
    }
    return false;
}
