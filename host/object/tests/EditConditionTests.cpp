// Edit conditions as the details panel evaluates them: the expression language over a table of operands,
// then the rows of a reflected object (editable, hidden, refused with the reason).

#include "object/ClassBuilder.h"
#include "object/EditCondition.h"
#include "object/Enum.h"
#include "object/ObjectMacros.h"
#include "object/Package.h"
#include "object/PropertyEdit.h"
#include "object/StrongObjectPtr.h"

#include <gtest/gtest.h>

#include <map>

namespace
{
FEditConditionResult EvaluateWithOperands(std::string_view Condition)
{
    using EKind = FEditConditionOperand::EKind;
    static const std::map<std::string, int64_t, std::less<>> Entries{{"Off", 0}, {"Low", 1}, {"High", 2}};
    auto EnumValue = [](std::string_view Name) -> std::optional<int64_t>
    {
        const auto Found = Entries.find(Name);
        return Found == Entries.end() ? std::nullopt : std::optional<int64_t>(Found->second);
    };
    const std::map<std::string, FEditConditionOperand, std::less<>> Operands{
        {"bOn", {EKind::Bool, 1, {}}},
        {"bOff", {EKind::Bool, 0, {}}},
        {"CameraCategory", {EKind::Integer, 11, {}}},
        {"Offset", {EKind::Integer, -3, {}}},
        {"Mode", {EKind::Enum, 2, EnumValue}},
    };
    return FEditCondition::Evaluate(
        Condition,
        [&](std::string_view Name, std::string& OutError) -> std::optional<FEditConditionOperand>
        {
            const auto Found = Operands.find(Name);
            if (Found == Operands.end())
            {
                OutError = "unknown property '" + std::string(Name) + "'";
                return std::nullopt;
            }
            return Found->second;
        });
}

class UConditioned : public UObject
{
    GENERATED_BODY()
  public:
    int32_t CameraCategory = 0;
    bool bUnlocked = false;
    int32_t FirstCamera = 1;
    int32_t Hidden = 0;
    int32_t Broken = 0;
    std::string Label;
    int32_t ByLabel = 0;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(UConditioned, "/Script/HostTests")
{
    Builder.Super<UObject>()
        .Property("CameraCategory", &UConditioned::CameraCategory)
        .Property("bUnlocked", &UConditioned::bUnlocked, CPF_DefaultEdit,
                  {{"EditCondition", "CameraCategory == 11"}})
        .Property("FirstCamera", &UConditioned::FirstCamera, CPF_DefaultEdit,
                  {{"EditCondition", "bUnlocked"}})
        .Property("Hidden", &UConditioned::Hidden, CPF_DefaultEdit,
                  {{"EditCondition", "false"}, {"EditConditionHides", ""}})
        .Property("Broken", &UConditioned::Broken, CPF_DefaultEdit,
                  {{"EditCondition", "CameraCategory = 11"}})
        .Property("Label", &UConditioned::Label)
        .Property("ByLabel", &UConditioned::ByLabel, CPF_DefaultEdit, {{"EditCondition", "Label == 1"}});
}

TEST(EditCondition, EvaluatesComparisonsLiteralsNegationAndConnectives)
{
    const struct
    {
        const char* Condition;
        bool bValue;
    } Cases[] = {
        {"bOn", true},
        {"!bOn", false},
        {"!!bOn", true},
        {"true", true},
        {"false", false},
        {"CameraCategory == 11", true},
        {"CameraCategory==11", true},
        {"CameraCategory != 11", false},
        {"CameraCategory < 11", false},
        {"CameraCategory <= 11", true},
        {"CameraCategory > 10", true},
        {"CameraCategory >= 12", false},
        {"Offset < -2", true},
        {"bOn == true", true},
        {"bOff != false", false},
        {"Mode == EMode::High", true},
        {"Mode == Low", false},
        {"Mode >= 1", true},
        {"bOn && CameraCategory == 11", true},
        {"bOff && CameraCategory == 11", false},
        {"bOff || CameraCategory == 11", true},
        {"bOff || bOn && bOff", false}, // && binds tighter than ||
        {"(bOff || bOn) && !bOff", true},
        {"!(CameraCategory == 11)", false},
    };
    for (const auto& Case : Cases)
    {
        const FEditConditionResult Result = EvaluateWithOperands(Case.Condition);
        EXPECT_TRUE(Result.bOk) << Case.Condition << ": " << Result.Error;
        EXPECT_EQ(Result.bValue, Case.bValue) << Case.Condition;
    }
}

TEST(EditCondition, UnknownOrMalformedConditionsAreErrorsNeverTrue)
{
    const struct
    {
        const char* Condition;
        const char* Error;
    } Cases[] = {
        {"", "the condition is empty"},
        {"   ", "the condition is empty"},
        {"bMissing", "unknown property 'bMissing'"},
        {"bOff || bMissing", "unknown property 'bMissing'"}, // checked even when the left side decides
        {"CameraCategory", "'CameraCategory' is not a bool"},
        {"CameraCategory = 11", "unexpected '='"},
        {"CameraCategory == ", "expected an integer to compare 'CameraCategory' with at 18, found the end"},
        {"CameraCategory == true", "expected an integer"},
        {"CameraCategory == 99999999999999999999", "is out of range"},
        {"bOn < 1", "expected true or false"},
        {"bOn < true", "only == and != compare it"},
        {"Mode == EMode::Medium", "'EMode::Medium' is not an entry"},
        {"bOn &&", "expected a property name, true or false at 6, found the end"},
        {"(bOn", "expected ')'"},
        {"bOn bOff", "expected the end at 4, found 'bOff'"},
        {"bOn & bOff", "unexpected '&'"},
        {"11 == CameraCategory", "expected a property name"},
    };
    for (const auto& Case : Cases)
    {
        const FEditConditionResult Result = EvaluateWithOperands(Case.Condition);
        EXPECT_FALSE(Result.bOk) << Case.Condition;
        EXPECT_NE(Result.Error.find(Case.Error), std::string::npos) << Case.Condition << ": " << Result.Error;
    }
}

TEST(EditCondition, TheDetailsPanelShowsHidesAndRefusesRowsByTheirConditions)
{
    TStrongObjectPtr<UConditioned> Object(NewObject<UConditioned>(GetTransientPackage()));
    auto Row = [&](const char* Name) {
        return FPropertyEdit::GetDetailsRowState(Object.Get(),
                                                 *UConditioned::StaticClass()->FindProperty(Name));
    };
    auto Edit = [&](const char* Name, const nlohmann::json& Value)
    { return FPropertyEdit::SetValue(Object.Get(), Name, Value, EPropertyEditSource::DetailsPanel); };

    EXPECT_FALSE(Row("bUnlocked").bEditable);
    EXPECT_TRUE(Row("bUnlocked").bVisible);
    const FPropertyEditResult Locked = Edit("bUnlocked", true);
    EXPECT_FALSE(Locked);
    EXPECT_EQ(Locked.Error, "'bUnlocked' cannot be edited while \"CameraCategory == 11\" is false");
    Object->CameraCategory = 11;
    EXPECT_TRUE(Edit("bUnlocked", true));
    EXPECT_TRUE(Edit("FirstCamera", 5));

    EXPECT_FALSE(Row("Hidden").bVisible);
    EXPECT_FALSE(Edit("Hidden", 1));
    EXPECT_TRUE(FPropertyEdit::SetValue(Object.Get(), "Hidden", 1)); // scripts are not the details panel

    for (const char* Name : {"Broken", "ByLabel"})
    {
        const FDetailsRowState State = Row(Name);
        EXPECT_FALSE(State.bEditable) << Name;
        EXPECT_NE(State.Error.find("cannot be evaluated"), std::string::npos) << State.Error;
        EXPECT_FALSE(Edit(Name, 1)) << Name;
    }
    EXPECT_NE(Row("ByLabel").Error.find("'Label' is a FString"), std::string::npos) << Row("ByLabel").Error;
}
