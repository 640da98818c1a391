#pragma once
// FTSTicker: callbacks run once per frame of the engine loop, each given the frame's seconds. A callback
// returns true to keep ticking, false to be removed. The core ticker is the one the engine ticks. Game
// thread only.

#include "core/Delegates.h"

#include <cstdint>
#include <vector>

DECLARE_DELEGATE_RetVal_OneParam(bool, FTickerDelegate, float);

class FTSTicker
{
  public:
    class FDelegateHandle
    {
      public:
        FDelegateHandle() = default;
        bool IsValid() const { return Id != 0; }
        void Reset() { Id = 0; }
        bool operator==(const FDelegateHandle&) const = default;

      private:
        friend class FTSTicker;
        explicit FDelegateHandle(uint64_t InId) : Id(InId) {}
        uint64_t Id = 0;
    };

    static FTSTicker& GetCoreTicker();

    // Runs Delegate every frame once DelaySeconds have passed (0: from the next frame on).
    FDelegateHandle AddTicker(FTickerDelegate Delegate, float DelaySeconds = 0.0f);
    // Removes the callback; safe from inside a tick, also for the callback that is running.
    static void RemoveTicker(const FDelegateHandle& Handle);

    // Runs the callbacks present when the frame starts, in the order they were added.
    void Tick(float DeltaSeconds);
    size_t Num() const { return Entries.size(); }

  private:
    struct FEntry
    {
        FDelegateHandle Handle;
        FTickerDelegate Delegate;
        double WaitSeconds = 0.0;
    };
    void Remove(const FDelegateHandle& Handle);

    std::vector<FEntry> Entries;
    uint64_t NextId = 1;
};
