#include "editor/UICommandInfo.h"

#include "editor/BindingContext.h"
#include "editor/InputBindingManager.h"

void FUICommandInfo::MakeCommandInfo(const std::shared_ptr<FBindingContext>& Context,
                                     std::shared_ptr<FUICommandInfo>& OutCommand, FName CommandName,
                                     FText Label, FText Description, FSlateIcon Icon,
                                     EUserInterfaceActionType Type, FInputChord DefaultChord)
{
    if (!Context)
    {
        return;
    }
    OutCommand = std::make_shared<FUICommandInfo>(Context->GetContextName(), std::move(CommandName),
                                                  std::move(Label), std::move(Description), std::move(Icon),
                                                  Type, std::move(DefaultChord));
    FInputBindingManager::Get().CreateInputCommand(Context, OutCommand);
}
