#include "TarvixShortcut.h"

#include "TarvixEditorTexts.h"

#include "core/ModuleManager.h"
#include "python/PythonScriptPlugin.h"

std::string TarvixShortcut::Statement(std::string_view Word)
{
    const std::string_view Format = TarvixEditorTexts::ShortcutStatement;
    const size_t Slot = Format.find("%s");
    std::string Result(Format.substr(0, Slot));
    Result += Word;
    Result += Format.substr(Slot + 2);
    return Result;
}

void TarvixShortcut::Run(std::string_view Word)
{
    if (IPythonScriptPlugin* Python =
            FModuleManager::GetModulePtr<IPythonScriptPlugin>(TarvixEditorTexts::PythonPluginModuleName))
    {
        Python->ExecPythonCommand(Statement(Word));
    }
}
