#pragma once

// Automation tests: tests that run inside the editor, registered by name when the library that holds them
// loads and unregistered when it unloads. A test is declared with
//   IMPLEMENT_SIMPLE_AUTOMATION_TEST(FMyTest, "Tarvix.Bridge.Calibration",
//                                    EAutomationTestFlags::EditorContext |
//                                    EAutomationTestFlags::ProductFilter)
//   bool FMyTest::RunTest(const std::string& Parameters) { TestEqual("width", Width, 1920); return true; }
// and run by the console command "Automation RunTests <filter>". A test fails when RunTest returns false or
// when it reported an error.

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace EAutomationTestFlags
{
// Where a test may run and which group of tests it belongs to.
enum Type : uint32_t
{
    None = 0,
    EditorContext = 1u << 0,
    ClientContext = 1u << 1,
    ServerContext = 1u << 2,
    CommandletContext = 1u << 3,
    ApplicationContextMask = EditorContext | ClientContext | ServerContext | CommandletContext,
    NonNullRHI = 1u << 4,
    RequiresUser = 1u << 5,
    SmokeFilter = 1u << 8,
    EngineFilter = 1u << 9,
    ProductFilter = 1u << 10,
    PerfFilter = 1u << 11,
    StressFilter = 1u << 12,
    NegativeFilter = 1u << 13,
    FilterMask = SmokeFilter | EngineFilter | ProductFilter | PerfFilter | StressFilter | NegativeFilter,
};
} // namespace EAutomationTestFlags

// What a test reported while it ran.
struct FAutomationEvent
{
    enum class EType : uint8_t
    {
        Info,
        Warning,
        Error
    };
    EType Type = EType::Info;
    std::string Message;
};

class FAutomationTestBase
{
  public:
    // Registers the test under its full name ("Tarvix.Bridge.Calibration").
    explicit FAutomationTestBase(std::string InTestName);
    // Unregisters it.
    virtual ~FAutomationTestBase();
    FAutomationTestBase(const FAutomationTestBase&) = delete;
    FAutomationTestBase& operator=(const FAutomationTestBase&) = delete;

    virtual uint32_t GetTestFlags() const = 0;
    virtual bool RunTest(const std::string& Parameters) = 0;

    // The full name, dot-separated ("Tarvix.Bridge.Calibration").
    const std::string& GetTestFullName() const { return TestName; }
    // The last part of the full name ("Calibration").
    std::string GetTestShortName() const;

    void AddError(const std::string& Message);
    void AddWarning(const std::string& Message);
    void AddInfo(const std::string& Message);

    // Each check reports an error naming What when it does not hold, and returns whether it held.
    bool TestTrue(const std::string& What, bool bValue);
    bool TestFalse(const std::string& What, bool bValue);
    bool TestNotNull(const std::string& What, const void* Pointer);
    template <class A, class B> bool TestEqual(const std::string& What, const A& Actual, const B& Expected)
    {
        if (Actual == Expected)
        {
            return true;
        }
        AddError("Expected '" + What + "' to be " + Describe(Expected) + ", but it was " + Describe(Actual) +
                 ".");
        return false;
    }

    bool HasAnyErrors() const;
    const std::vector<FAutomationEvent>& GetEvents() const { return Events; }
    void ClearExecutionInfo() { Events.clear(); }

  private:
    template <class T> static std::string Describe(const T& Value)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            return Value ? "true" : "false";
        }
        else if constexpr (std::is_convertible_v<const T&, std::string>)
        {
            return "\"" + std::string(Value) + "\"";
        }
        else if constexpr (requires(std::ostream & Out) { Out << Value; })
        {
            std::ostringstream Out;
            Out << Value;
            return Out.str();
        }
        else if constexpr (requires { Value.ToString(); })
        {
            return Value.ToString();
        }
        else
        {
            return "(a value)";
        }
    }

    std::string TestName;
    std::vector<FAutomationEvent> Events;
};

// The outcome of one "RunTests".
struct FAutomationRunSummary
{
    int NumRun = 0;
    int NumFailed = 0;
    std::vector<std::string> FailedTests; // full names
};

// The registry of automation tests. Game thread only.
class FAutomationTestFramework
{
  public:
    static FAutomationTestFramework& Get();

    // False when another test holds the name.
    bool RegisterAutomationTest(const std::string& TestName, FAutomationTestBase* Test);
    // False when no test of that name is registered.
    bool UnregisterAutomationTest(const std::string& TestName);
    bool ContainsTest(const std::string& TestName) const;
    // The test registered under that full name, or null.
    FAutomationTestBase* FindTest(const std::string& TestName) const;

    // The full names of the registered tests, sorted.
    std::vector<std::string> GetValidTestNames() const;
    // The full names that Filter selects: those equal to it or starting with it (case ignored), sorted. An
    // empty filter selects every test; "A+B" selects what A or B selects.
    std::vector<std::string> GetMatchingTestNames(const std::string& Filter) const;

    // Runs each test the filter selects, in name order, logging to LogAutomationController a start line,
    // every error, warning and info of the test, the verdict line
    //   Test Completed. Result={Success|Fail} Name={<short name>} Path={<full name>}
    // and at the end "<N> tests run, <M> failed". No matching test logs an error and counts as a failed run.
    FAutomationRunSummary RunTests(const std::string& Filter, const std::string& Parameters = "");

    // How many runs (RunTests calls) failed since start-up: a test failed or nothing matched.
    int GetNumFailedRuns() const { return NumFailedRuns; }

  private:
    std::map<std::string, FAutomationTestBase*> Tests; // by full name
    int NumFailedRuns = 0;
};

// Declares TClass, an automation test named PrettyName, and registers one instance while the library that
// holds it is loaded. Follow it with the body: bool TClass::RunTest(const std::string& Parameters) { ... }
#define IMPLEMENT_SIMPLE_AUTOMATION_TEST(TClass, PrettyName, TFlags)                                         \
    class TClass : public FAutomationTestBase                                                                \
    {                                                                                                        \
      public:                                                                                                \
        explicit TClass(std::string InName) : FAutomationTestBase(std::move(InName)) {}                      \
        uint32_t GetTestFlags() const override { return static_cast<uint32_t>(TFlags); }                     \
        bool RunTest(const std::string& Parameters) override;                                                \
    };                                                                                                       \
    static TClass TClass##AutomationTestInstance(PrettyName);
