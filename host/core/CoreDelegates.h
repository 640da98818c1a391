#pragma once

#include "core/Delegates.h"

// Engine-wide notifications. Broadcast on the game thread by the editor program.
struct FCoreDelegates
{
    static FSimpleMulticastDelegate OnPostEngineInit; // the editor engine exists
    static FSimpleMulticastDelegate OnEnginePreExit;  // shutting down, before modules unload
};
