#include "editor/SlateApplication.h"

#include "editor/TabManager.h"

namespace
{
bool bInitialized = false;
}

bool FSlateApplication::IsInitialized()
{
    return bInitialized;
}

void FSlateApplication::Create()
{
    bInitialized = true;
}

void FSlateApplication::Shutdown()
{
    if (bInitialized)
    {
        FGlobalTabmanager::Get()->CloseAllTabs();
    }
    bInitialized = false;
}
