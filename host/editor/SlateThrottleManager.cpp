#include "editor/SlateThrottleManager.h"

FSlateThrottleManager& FSlateThrottleManager::Get()
{
    static FSlateThrottleManager Instance;
    return Instance;
}

void FSlateThrottleManager::DisableThrottle(bool bDisable)
{
    if (bDisable)
    {
        ++DisableRequests;
    }
    else if (DisableRequests > 0)
    {
        --DisableRequests;
    }
}

bool FSlateThrottleManager::IsAllowingExpensiveTasks() const
{
    // The host has no interactive drags that throttle, so expensive work is always allowed.
    return true;
}
