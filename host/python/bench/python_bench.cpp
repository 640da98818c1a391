// Boots the embedded Python with a reflected bench class and runs python_bench.py, which times values
// crossing between Python and native code (single vectors, a million vectors each way, property edits) beside
// NumPy copying the same bytes, and prints one table.

#include "python/PythonScriptPlugin.h"

#include "core/GameThread.h"
#include "core/Math/Vector.h"
#include "object/ClassBuilder.h"
#include "object/PropertyChange.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
class UPythonBenchTarget : public UObject
{
  public:
    // A line of Count points, as a native service returns vertex positions.
    static std::vector<FVector> MakePoints(int32_t Count)
    {
        std::vector<FVector> Points(static_cast<size_t>(std::max(Count, 0)));
        for (size_t Index = 0; Index < Points.size(); ++Index)
        {
            Points[Index] = FVector(double(Index), 0.5 * double(Index), -double(Index));
        }
        return Points;
    }
    // Reads every point, as a native service takes sight-line targets.
    static double SumPoints(const std::vector<FVector>& Points)
    {
        double Sum = 0;
        for (const FVector& Point : Points)
        {
            Sum += Point.X + Point.Y + Point.Z;
        }
        return Sum;
    }
    static double SumPoint(const FVector& Point) { return Point.X + Point.Y + Point.Z; }
    // The native work alone, in seconds: what the crossing is compared with.
    static double TimeMakePoints(int32_t Count)
    {
        const auto Start = std::chrono::steady_clock::now();
        const std::vector<FVector> Points = MakePoints(Count);
        const auto End = std::chrono::steady_clock::now();
        return Points.empty() ? 0.0 : std::chrono::duration<double>(End - Start).count();
    }
    static double TimeSumPoints(int32_t Count)
    {
        const std::vector<FVector> Points = MakePoints(Count);
        const auto Start = std::chrono::steady_clock::now();
        volatile double Sum = SumPoints(Points);
        (void)Sum;
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
    }
    static UPythonBenchTarget* Make()
    {
        return NewObject<UPythonBenchTarget>(nullptr, NAME_None, RF_Transactional);
    }
    void PostEditChangeProperty(FPropertyChangedEvent& Event) override
    {
        (void)Event;
        ++Notifications;
    }

    FVector Location{0, 0, 0};
    double SizeCm = 1.0;
    int64_t Notifications = 0;
};
} // namespace

int main(int Argc, char** Argv)
{
    FGameThread::BindCurrentThread();
    UClass::Register<UPythonBenchTarget>("UPythonBenchTarget", "/Script/PythonBench")
        .Function("MakePoints", &UPythonBenchTarget::MakePoints, {Param("Count")})
        .Function("SumPoints", &UPythonBenchTarget::SumPoints, {Param("Points")})
        .Function("SumPoint", &UPythonBenchTarget::SumPoint, {Param("Point")})
        .Function("Make", &UPythonBenchTarget::Make)
        .Function("TimeMakePoints", &UPythonBenchTarget::TimeMakePoints, {Param("Count")})
        .Function("TimeSumPoints", &UPythonBenchTarget::TimeSumPoints, {Param("Count")})
        .Property("Location", &UPythonBenchTarget::Location)
        .Property("SizeCm", &UPythonBenchTarget::SizeCm)
        .Property("Notifications", &UPythonBenchTarget::Notifications,
                  CPF_BlueprintVisible | CPF_BlueprintReadOnly);
    RegisterPythonScriptPluginModule();
    if (!FModuleManager::Get().LoadModule("PythonScriptPlugin") ||
        !IPythonScriptPlugin::Get()->IsPythonAvailable())
    {
        std::fprintf(stderr, "python_bench: the Python plug-in did not start\n");
        return 2;
    }
    // Another script (with its arguments) may be given in place of the bench's own, e.g. to profile one case.
    std::string Command = TARVIX_PYTHON_BENCH_SCRIPT;
    if (Argc > 1)
    {
        Command.clear();
        for (int Index = 1; Index < Argc; ++Index)
        {
            Command += (Index > 1 ? " " : "") + std::string(Argv[Index]);
        }
    }
    const bool bOk = IPythonScriptPlugin::Get()->ExecPythonCommand(Command);
    FModuleManager::Get().ShutdownAll();
    return bOk ? 0 : 1;
}
