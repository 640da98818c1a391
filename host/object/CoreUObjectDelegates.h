#pragma once

// Object-system notifications, broadcast on the game thread.

#include "core/Delegates.h"

class UObject;
struct FPropertyChangedEvent;

struct FCoreUObjectDelegates
{
    // After every edit through the edit pipeline (details panel, scripts, undo of a property edit excluded).
    static TMulticastDelegate<UObject*, FPropertyChangedEvent&> OnObjectPropertyChanged;
    // When Modify records an object.
    static TMulticastDelegate<UObject*> OnObjectModified;
    // After an undo or redo restored objects.
    static TMulticastDelegate<> OnUndoRedo;
};
