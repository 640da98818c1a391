#pragma once
// UI throttling: while the user drags or scrolls, the editor may skip expensive per-frame work. Systems that
// need every frame (streaming captures) ask for throttling to be disabled; requests are counted, so two
// systems can ask and withdraw independently.

class FSlateThrottleManager
{
  public:
    static FSlateThrottleManager& Get();

    // true adds one request to keep throttling off, false withdraws one (never below zero).
    void DisableThrottle(bool bDisable);
    // Whether expensive per-frame work may run now: throttling is off, or nothing is being dragged.
    bool IsAllowingExpensiveTasks() const;
    int GetDisableRequests() const { return DisableRequests; }

  private:
    int DisableRequests = 0;
};
