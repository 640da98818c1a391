#include "core/Ticker.h"

#include <algorithm>

FTSTicker& FTSTicker::GetCoreTicker()
{
    static FTSTicker CoreTicker;
    return CoreTicker;
}

FTSTicker::FDelegateHandle FTSTicker::AddTicker(FTickerDelegate Delegate, float DelaySeconds)
{
    const FDelegateHandle Handle(NextId++);
    Entries.push_back({Handle, std::move(Delegate), std::max(0.0, static_cast<double>(DelaySeconds))});
    return Handle;
}

void FTSTicker::RemoveTicker(const FDelegateHandle& Handle)
{
    GetCoreTicker().Remove(Handle);
}

void FTSTicker::Remove(const FDelegateHandle& Handle)
{
    std::erase_if(Entries, [&](const FEntry& Entry) { return Entry.Handle == Handle; });
}

void FTSTicker::Tick(float DeltaSeconds)
{
    std::vector<FDelegateHandle> Frame;
    for (const FEntry& Entry : Entries)
    {
        Frame.push_back(Entry.Handle);
    }
    for (const FDelegateHandle& Handle : Frame)
    {
        const auto It = std::find_if(Entries.begin(), Entries.end(),
                                     [&](const FEntry& Entry) { return Entry.Handle == Handle; });
        if (It == Entries.end())
        {
            continue; // removed by an earlier callback of this frame
        }
        if (It->WaitSeconds > 0.0)
        {
            It->WaitSeconds -= DeltaSeconds;
            continue;
        }
        // A copy runs, so the callback may add or remove tickers meanwhile.
        const FTickerDelegate Delegate = It->Delegate;
        if (!Delegate.IsBound() || !Delegate.Execute(DeltaSeconds))
        {
            Remove(Handle);
        }
    }
}
