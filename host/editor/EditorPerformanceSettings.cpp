#include "editor/EditorPerformanceSettings.h"

#include "object/ClassBuilder.h"

TARVIX_IMPLEMENT_CLASS(UEditorPerformanceSettings, "/Script/UnrealEd")
{
    Builder.Super<UObject>()
        .Meta("ToolTip", "Settings that trade the editor's responsiveness against its use of the machine.")
        .Property("bThrottleCPUWhenNotForeground", &UEditorPerformanceSettings::bThrottleCPUWhenNotForeground,
                  CPF_Edit,
                  {{"Category", "EditorPerformance"},
                   {"ToolTip", "Use less CPU when the editor is in the background."}});
}
