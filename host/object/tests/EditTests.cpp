// The edit pipeline (order of notifications, clamps, member-level events) and transactions (undo, redo,
// cancel, creation and destruction).

#include "core/Math/Vector.h"
#include "object/ClassBuilder.h"
#include "object/CoreUObjectDelegates.h"
#include "object/GarbageCollection.h"
#include "object/ObjectMacros.h"
#include "object/Package.h"
#include "object/PropertyChange.h"
#include "object/PropertyEdit.h"
#include "object/StrongObjectPtr.h"
#include "object/Transaction.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace
{
std::vector<std::string> GEvents;

class UCrate : public UObject
{
    GENERATED_BODY()
  public:
    bool Modify(bool bAlwaysMarkDirty = true) override
    {
        GEvents.push_back("Modify");
        return UObject::Modify(bAlwaysMarkDirty);
    }
    void PreEditChange(const FProperty* Property) override { GEvents.push_back("Pre " + Property->Name); }
    void PostEditChangeProperty(FPropertyChangedEvent& Event) override
    {
        GEvents.push_back("Post " + Event.GetPropertyName() + " of " + Event.GetMemberPropertyName() + " = " +
                          std::to_string(BoxSizeMeters.X));
    }
    void PostEditUndo() override { GEvents.push_back("Undo"); }

    FVector BoxSizeMeters{1, 1, 1};
    int32_t Count = 0;
    bool bLocked = false;
    double Opacity = 1.0;
    std::vector<UCrate*> Children;
};

class EditTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        FTransactionBuffer::Get().Reset("test");
        GEvents.clear();
        Handle = FCoreUObjectDelegates::OnObjectPropertyChanged.AddLambda(
            [](UObject*, FPropertyChangedEvent& Event)
            { GEvents.push_back("Global " + Event.GetPropertyName()); });
        Package = CreatePackage("/Game/EditTest");
        Crate = NewObject<UCrate>(Package, NAME_None, RF_Transactional);
        Keep.Reset(Crate);
    }
    void TearDown() override { FCoreUObjectDelegates::OnObjectPropertyChanged.Remove(Handle); }

    FDelegateHandle Handle;
    UPackage* Package = nullptr;
    UCrate* Crate = nullptr;
    TStrongObjectPtr<UCrate> Keep;
};
} // namespace

TARVIX_IMPLEMENT_CLASS(UCrate, "/Script/HostTests")
{
    Builder.Super<UObject>()
        .Property("BoxSizeMeters", &UCrate::BoxSizeMeters, CPF_DefaultEdit,
                  {{"ClampMin", "0.01"}, {"ClampMax", "100"}})
        .Property("Count", &UCrate::Count, CPF_DefaultEdit, {{"ClampMin", "0.5"}, {"ClampMax", "10"}})
        .Property("bLocked", &UCrate::bLocked)
        .Property("Opacity", &UCrate::Opacity, CPF_DefaultEdit, {{"EditCondition", "!bLocked"}})
        .Property("Children", &UCrate::Children);
}

TEST_F(EditTest, NotificationsRunInOrderAndNameTheStructMember)
{
    ASSERT_TRUE(FPropertyEdit::SetValue(Crate, "BoxSizeMeters.X", 3.5, EPropertyEditSource::DetailsPanel));
    EXPECT_EQ(GEvents, (std::vector<std::string>{"Modify", "Pre BoxSizeMeters",
                                                 "Post X of BoxSizeMeters = 3.500000", "Global X"}));
    EXPECT_TRUE(Package->IsDirty());
    GEvents.clear();
    ASSERT_TRUE(FPropertyEdit::SetValue(Crate, "box_size_meters", {{"X", 2}, {"Y", 2}, {"Z", 2}}));
    EXPECT_EQ(GEvents.back(), "Global BoxSizeMeters");
}

TEST_F(EditTest, ClampsApplyToScriptAndDetailsEditsButNotToNativeWrites)
{
    struct FRow
    {
        const char* Path;
        json Value;
        double Expect;
    };
    const FRow Rows[] = {{"BoxSizeMeters.X", -5, 0.01},
                         {"BoxSizeMeters", {{"Y", 500}}, 100},
                         {"Count", 99, 10},
                         {"Count", -3, 1}};
    for (const FRow& Row : Rows)
    {
        ASSERT_TRUE(FPropertyEdit::SetValue(Crate, Row.Path, Row.Value)) << Row.Path;
        json Read;
        FPropertyEdit::GetValue(
            Crate, std::string(Row.Path) == "BoxSizeMeters" ? "BoxSizeMeters.Y" : Row.Path, Read);
        EXPECT_DOUBLE_EQ(Read.get<double>(), Row.Expect) << Row.Path;
    }
    Crate->BoxSizeMeters.X = -5; // native code is trusted
    EXPECT_EQ(Crate->BoxSizeMeters.X, -5);
}

TEST_F(EditTest, ABadEditChangesNothingAndSendsNothing)
{
    const FVector Before = Crate->BoxSizeMeters;
    for (const auto& [Path, Value] : std::vector<std::pair<std::string, json>>{
             {"BoxSizeMeters.X", "wide"}, {"BoxSizeMeters.W", 1}, {"NoSuch", 1}, {"Count", 1.5}})
    {
        const FPropertyEditResult Result = FPropertyEdit::SetValue(Crate, Path, Value);
        EXPECT_FALSE(Result) << Path;
        EXPECT_FALSE(Result.Error.empty());
    }
    EXPECT_EQ(Crate->BoxSizeMeters, Before);
    EXPECT_TRUE(GEvents.empty());
    Crate->bLocked = true;
    EXPECT_FALSE(FPropertyEdit::SetValue(Crate, "Opacity", 0.5, EPropertyEditSource::DetailsPanel));
    EXPECT_TRUE(FPropertyEdit::SetValue(Crate, "Opacity", 0.5,
                                        EPropertyEditSource::Script)); // scripts are not the panel
}

TEST_F(EditTest, UndoAndRedoRestoreEditsCreationAndDestruction)
{
    FTransactionBuffer& Buffer = FTransactionBuffer::Get();
    UCrate* Child = nullptr;
    {
        FScopedTransaction Transaction("Grow and add");
        FPropertyEdit::SetValue(Crate, "BoxSizeMeters.X", 4.0);
        Crate->Modify();
        Child = NewObject<UCrate>(Crate, "Child", RF_Transactional);
        Crate->Children.push_back(Child);
    }
    EXPECT_EQ(Buffer.GetUndoDescription(), "Grow and add");
    {
        FScopedTransaction Transaction("Delete the child");
        Crate->Modify();
        Crate->Children.clear();
        Child->MarkAsGarbage();
    }
    GEvents.clear();
    ASSERT_TRUE(Buffer.Undo()); // the child comes back
    EXPECT_TRUE(IsValid(Child));
    EXPECT_EQ(Crate->Children, std::vector<UCrate*>{Child});
    EXPECT_NE(std::find(GEvents.begin(), GEvents.end(), "Undo"), GEvents.end());
    ASSERT_TRUE(Buffer.Undo()); // before the child existed
    EXPECT_FALSE(IsValid(Child));
    EXPECT_TRUE(Crate->Children.empty());
    EXPECT_EQ(Crate->BoxSizeMeters.X, 1.0);
    CollectGarbage(); // the undo buffer keeps the child for redo
    ASSERT_TRUE(Buffer.Redo());
    EXPECT_TRUE(IsValid(Child));
    EXPECT_EQ(Crate->BoxSizeMeters.X, 4.0);
    EXPECT_EQ(Crate->Children, std::vector<UCrate*>{Child});
    EXPECT_FALSE(Buffer.Redo() && Buffer.Redo());

    // A new transaction drops the redo tail; a cancelled one leaves no trace.
    Buffer.Undo();
    {
        FScopedTransaction Transaction("Count");
        FPropertyEdit::SetValue(Crate, "Count", 5);
    }
    EXPECT_FALSE(Buffer.CanRedo());
    const int Length = Buffer.GetQueueLength();
    {
        FScopedTransaction Transaction("Abandoned");
        FPropertyEdit::SetValue(Crate, "Count", 7);
        Transaction.Cancel();
    }
    EXPECT_EQ(Crate->Count, 5);
    EXPECT_EQ(Buffer.GetQueueLength(), Length);
}
