#pragma once
// FUICommandInfo: one editor command as users see it: its name in its binding context, label, description,
// icon, kind of control, and the chord that runs it (the default and the one active now).

#include "core/Name.h"
#include "core/Text.h"
#include "editor/InputChord.h"
#include "editor/SlateIcon.h"

#include <memory>

class FBindingContext;

enum class EUserInterfaceActionType : uint8_t
{
    None,
    Button,
    ToggleButton,
    RadioButton,
    Check,
};

class FUICommandInfo
{
  public:
    FUICommandInfo(FName InBindingContext, FName InCommandName, FText InLabel, FText InDescription,
                   FSlateIcon InIcon, EUserInterfaceActionType InType, FInputChord InDefaultChord)
        : BindingContext(std::move(InBindingContext)), CommandName(std::move(InCommandName)),
          Label(std::move(InLabel)), Description(std::move(InDescription)), Icon(std::move(InIcon)),
          UserInterfaceType(InType), DefaultChord(InDefaultChord), ActiveChord(std::move(InDefaultChord))
    {
    }

    const FName& GetBindingContext() const { return BindingContext; }
    const FName& GetCommandName() const { return CommandName; }
    const FText& GetLabel() const { return Label; }
    const FText& GetDescription() const { return Description; }
    const FSlateIcon& GetIcon() const { return Icon; }
    EUserInterfaceActionType GetUserInterfaceType() const { return UserInterfaceType; }
    const FInputChord& GetDefaultChord() const { return DefaultChord; }
    const FInputChord& GetActiveChord() const { return ActiveChord; }
    void SetActiveChord(const FInputChord& Chord) { ActiveChord = Chord; }

    // Makes a command of Context (its name, label, description, icon, control and default chord), stores
    // it in OutCommand and adds it to the input binding manager under Context.
    static void MakeCommandInfo(const std::shared_ptr<FBindingContext>& Context,
                                std::shared_ptr<FUICommandInfo>& OutCommand, FName CommandName, FText Label,
                                FText Description, FSlateIcon Icon, EUserInterfaceActionType Type,
                                FInputChord DefaultChord);

  private:
    FName BindingContext;
    FName CommandName;
    FText Label;
    FText Description;
    FSlateIcon Icon;
    EUserInterfaceActionType UserInterfaceType;
    FInputChord DefaultChord;
    FInputChord ActiveChord;
};
