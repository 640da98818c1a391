// One frame of the editor engine: queued tasks, then the core ticker, then the tickable editor objects.

#include "editor/Editor.h"
#include "editor/TickableEditorObject.h"

#include "core/GameThread.h"
#include "core/Log.h"
#include "core/Ticker.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
class FRecordingTickable : public FTickableEditorObject
{
  public:
    explicit FRecordingTickable(std::function<void(float)> InOnTick) : OnTick(std::move(InOnTick)) {}
    void Tick(float DeltaSeconds) override { OnTick(DeltaSeconds); }

  private:
    std::function<void(float)> OnTick;
};
} // namespace

TEST(EditorTick, AFrameRunsTasksThenTickersThenTickablesAndCountsItself)
{
    FGameThread::BindCurrentThread();
    CreateEditorEngine();
    std::vector<std::string> Order;
    AsyncTask(ENamedThreads::GameThread, [&] { Order.push_back("task"); });
    int TickerRuns = 0;
    const FTSTicker::FDelegateHandle Ticker =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda(
            [&](float DeltaSeconds)
            {
                Order.push_back("ticker " + std::to_string(DeltaSeconds).substr(0, 4));
                return ++TickerRuns < 2; // two frames, then it leaves
            }));
    std::unique_ptr<FRecordingTickable> Later;
    FRecordingTickable First(
        [&](float)
        {
            Order.push_back("first");
            Later.reset(); // destroyed before its turn: not ticked
        });
    Later = std::make_unique<FRecordingTickable>([&](float) { Order.push_back("later"); });

    const uint64_t Frame = FLog::GetFrameCounter();
    GEditor->Tick(0.25f);
    EXPECT_EQ(Order, (std::vector<std::string>{"task", "ticker 0.25", "first"}));
    EXPECT_EQ(FLog::GetFrameCounter(), Frame + 1);

    Order.clear();
    GEditor->Tick(0.5f);
    GEditor->Tick(0.5f);
    EXPECT_EQ(Order, (std::vector<std::string>{"ticker 0.50", "first", "first"}));
    FTSTicker::RemoveTicker(Ticker); // gone already: nothing
    DestroyEditorEngine();
}

TEST(EditorTick, ATickerWaitsForItsDelayAndCanBeRemovedFromInsideATick)
{
    int Delayed = 0, Removed = 0;
    FTSTicker::FDelegateHandle Second;
    const FTSTicker::FDelegateHandle First =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda(
            [&](float)
            {
                FTSTicker::RemoveTicker(Second);
                return true;
            }));
    Second = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda(
        [&](float)
        {
            ++Removed;
            return true;
        }));
    const FTSTicker::FDelegateHandle Waiting =
        FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateLambda(
                                                 [&](float)
                                                 {
                                                     ++Delayed;
                                                     return true;
                                                 }),
                                             1.0f);
    for (int Frame = 0; Frame < 4; ++Frame)
    {
        FTSTicker::GetCoreTicker().Tick(0.4f);
    }
    EXPECT_EQ(Removed, 0);
    EXPECT_EQ(Delayed, 1); // 0.4, 0.8, 1.2 waited; the fourth frame runs it
    FTSTicker::RemoveTicker(First);
    FTSTicker::RemoveTicker(Waiting);
    EXPECT_EQ(FTSTicker::GetCoreTicker().Num(), 0u);
}
