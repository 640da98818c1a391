#include "editor/Editor.h"

#include <memory>

UEditorEngine* GEditor = nullptr;
UUnrealEdEngine* GUnrealEd = nullptr;

namespace
{
    std::unique_ptr<UUnrealEdEngine> Engine;
}

void CreateEditorEngine()
{
    if (!Engine)
    {
        Engine = std::make_unique<UUnrealEdEngine>();
        GUnrealEd = Engine.get();
        GEditor = Engine.get();
    }
}

void DestroyEditorEngine()
{
    GEditor = nullptr;
    GUnrealEd = nullptr;
    Engine.reset();
}

void FireOnPostEngineInit()
{
    if (Engine)
    {
        Engine->bPostEngineInitDone = true;
    }
    FCoreDelegates::OnPostEngineInit.Broadcast();
}
