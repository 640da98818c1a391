#pragma once
// FUICommandList: the actions a part of the editor runs for commands, keyed by the command's info. A chord
// pressed in that part is looked up in the binding contexts of the mapped commands, through the input
// binding manager, and runs the action of the command it names. Game thread only.

#include "core/Delegates.h"
#include "editor/InputChord.h"

#include <memory>
#include <vector>

class FUICommandInfo;

DECLARE_DELEGATE(FExecuteAction);
DECLARE_DELEGATE_RetVal(bool, FCanExecuteAction);

// Whether holding a command's chord down runs it again with each key repeat.
enum class EUIActionRepeatMode : uint8_t
{
    RepeatDisabled,
    RepeatEnabled,
};

class FUICommandList
{
  public:
    // Maps (or re-maps) the command to an action. Without CanExecute the action may always run.
    void MapAction(const std::shared_ptr<const FUICommandInfo>& Command, FExecuteAction Execute,
                   EUIActionRepeatMode RepeatMode = EUIActionRepeatMode::RepeatDisabled);
    void MapAction(const std::shared_ptr<const FUICommandInfo>& Command, FExecuteAction Execute,
                   FCanExecuteAction CanExecute,
                   EUIActionRepeatMode RepeatMode = EUIActionRepeatMode::RepeatDisabled);
    void UnmapAction(const std::shared_ptr<const FUICommandInfo>& Command);
    bool IsActionMapped(const std::shared_ptr<const FUICommandInfo>& Command) const;

    // Runs the command's action when it is mapped and may run now; returns whether it ran.
    bool TryExecuteAction(const std::shared_ptr<const FUICommandInfo>& Command) const;

    // A chord pressed (bRepeat: a key repeat of a chord held down). Runs the action of the command the chord
    // is bound to in a binding context of the mapped commands, unless it may not run now or this is a repeat
    // and its repeat mode is RepeatDisabled. Returns whether an action ran.
    bool ProcessCommandBindings(const FInputChord& Chord, bool bRepeat) const;

    size_t Num() const { return Actions.size(); }

  private:
    struct FMappedAction
    {
        std::shared_ptr<const FUICommandInfo> Command;
        FExecuteAction Execute;
        FCanExecuteAction CanExecute;
        EUIActionRepeatMode RepeatMode = EUIActionRepeatMode::RepeatDisabled;
    };
    const FMappedAction* Find(const FUICommandInfo* Command) const;

    std::vector<FMappedAction> Actions; // in mapping order
};
