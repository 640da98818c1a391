#include "TarvixSpawnCommands.h"

#include "TarvixSpawnCommandsTexts.h"

#include "core/ModuleManager.h"
#include "editor/AppStyle.h"
#include "editor/InputKeys.h"
#include "python/PythonScriptPlugin.h"

namespace Texts = TarvixSpawnCommandsTexts;

static_assert(std::tuple_size_v<decltype(FTarvixSpawnCommands().GetCommandWords())> == Texts::Commands.size(),
              "one word per command");

namespace
{
using FCommandMember = std::shared_ptr<FUICommandInfo> FTarvixSpawnCommands::*;

// The members and the keys (held with Shift and Alt) of the commands, in the order of Texts::Commands.
constexpr std::array<FCommandMember, Texts::Commands.size()> Members = {
    &FTarvixSpawnCommands::Select, &FTarvixSpawnCommands::Spawn,  &FTarvixSpawnCommands::Edit,
    &FTarvixSpawnCommands::Apply,  &FTarvixSpawnCommands::Cancel, &FTarvixSpawnCommands::StepNX,
    &FTarvixSpawnCommands::StepPX, &FTarvixSpawnCommands::StepNY, &FTarvixSpawnCommands::StepPY,
    &FTarvixSpawnCommands::StepNZ, &FTarvixSpawnCommands::StepPZ,
};

const FKey& CommandKey(size_t Index)
{
    static const std::array<const FKey*, Texts::Commands.size()> Keys = {
        &EKeys::M,     &EKeys::S,    &EKeys::P,  &EKeys::Enter,    &EKeys::BackSpace, &EKeys::Left,
        &EKeys::Right, &EKeys::Down, &EKeys::Up, &EKeys::PageDown, &EKeys::PageUp,
    };
    return *Keys[Index];
}

FText CommandText(std::string_view Key, std::string_view Text)
{
    return FText::AsLocalizable(std::string(Texts::CommandNamespace), std::string(Key), std::string(Text));
}
} // namespace

FTarvixSpawnCommands::FTarvixSpawnCommands()
    : TCommands(Texts::ContextName,
                FText::AsLocalizable(std::string(TarvixEditorTexts::LocNamespace),
                                     std::string(Texts::ContextDescription.Key),
                                     std::string(Texts::ContextDescription.Text)),
                NAME_None, FAppStyle::GetAppStyleSetName())
{
}

void FTarvixSpawnCommands::RegisterCommands()
{
    const std::shared_ptr<FBindingContext> Context = AsShared();
    for (size_t Index = 0; Index < Texts::Commands.size(); ++Index)
    {
        const Texts::FCommandText& Command = Texts::Commands[Index];
        const std::string Name(Command.Name);
        FUICommandInfo::MakeCommandInfo(
            Context, this->*Members[Index], Name, CommandText(Name, Command.Label),
            CommandText(Name + std::string(Texts::DescriptionKeySuffix), Command.Description),
            FSlateIcon(GetStyleSetName(), GetContextName().ToString() + "." + Name),
            EUserInterfaceActionType::Button,
            FInputChord(EModifierKey::Shift | EModifierKey::Alt, CommandKey(Index)));
    }
}

std::array<FTarvixSpawnCommands::FCommandWord, 11> FTarvixSpawnCommands::GetCommandWords() const
{
    std::array<FCommandWord, 11> Words;
    for (size_t Index = 0; Index < Words.size(); ++Index)
    {
        Words[Index] = {this->*Members[Index], Texts::Commands[Index].Word};
    }
    return Words;
}

std::string SpawnShortcutStatement(std::string_view Word)
{
    std::string Statement = Texts::ShortcutStatement;
    const size_t Slot = Statement.find("%s");
    return Statement.replace(Slot, 2, Word);
}

void RunSpawnShortcut(std::string_view Word)
{
    if (!FModuleManager::Get().IsModuleLoaded(Texts::PythonPluginModuleName))
    {
        return;
    }
    if (IPythonScriptPlugin* Python =
            FModuleManager::GetModulePtr<IPythonScriptPlugin>(Texts::PythonPluginModuleName))
    {
        Python->ExecPythonCommand(SpawnShortcutStatement(Word));
    }
}
