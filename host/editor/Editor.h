#pragma once
// The editor engine. The editor program creates it at boot, then fires FCoreDelegates::OnPostEngineInit
// once its modules are loaded.

#include "core/CoreDelegates.h"

class UEditorEngine
{
public:
    virtual ~UEditorEngine() = default;
    bool IsPostEngineInitDone() const { return bPostEngineInitDone; }

private:
    friend void FireOnPostEngineInit();
    bool bPostEngineInitDone = false;
};

class UUnrealEdEngine : public UEditorEngine
{
};

extern UEditorEngine* GEditor;
extern UUnrealEdEngine* GUnrealEd;

// Creates the editor engine (GEditor and GUnrealEd) once; later calls do nothing.
void CreateEditorEngine();
// Destroys it and clears both pointers.
void DestroyEditorEngine();
// Marks engine initialisation done and fires FCoreDelegates::OnPostEngineInit.
void FireOnPostEngineInit();
