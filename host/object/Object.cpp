#include "object/Object.h"

#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/ObjectSerializer.h"
#include "object/ObjectTable.h"
#include "object/Package.h"
#include "object/Transaction.h"

#include "core/Log.h"

#include <algorithm>
#include <cstdlib>

// ---------------------------------------------------------------------------------------------------------------
// Construction context: NewObject hands class, outer, name and flags to UObject's constructor through it.

namespace
{
struct FConstructionContext
{
    bool bActive = false;
    UClass* Class = nullptr;
    UObject* Outer = nullptr;
    std::string Name;
    EObjectFlags Flags = RF_NoFlags;
};
thread_local FConstructionContext GContext;
} // namespace

namespace ObjectDetail
{
bool BeginConstruction(UClass* Class, UObject* Outer, FName Name, EObjectFlags Flags)
{
    UObject* const EffectiveOuter = Outer ? Outer : GetTransientPackage();
    if (!Name.IsNone())
    {
        if (!IsValidObjectName(Name.ToString()) || StaticFindObjectFast(EffectiveOuter, Name))
        {
            return false;
        }
    }
    GContext.bActive = true;
    GContext.Class = Class;
    GContext.Outer = EffectiveOuter;
    GContext.Name = Name.ToString();
    GContext.Flags = Flags;
    return true;
}

void EndConstruction(UObject*)
{
    GContext = FConstructionContext();
}

UObject* FinishConstruction(UObject* Object)
{
    if (!Object)
    {
        return nullptr;
    }
    Object->PostInitProperties();
    if (Object->HasAnyFlags(RF_Transactional))
    {
        FTransactionBuffer::Get().RecordCreated(Object);
    }
    return Object;
}

UClass* ClassOfTypeIndex(const std::type_info& Type)
{
    return UClass::FindByType(Type);
}

void CastCheckedFailed(const UObject* Object, const UClass* Target)
{
    DEFINE_LOG_CATEGORY_STATIC(LogCasts, Log, All);
    const std::string From = Object ? Object->GetClass()->GetPathName() : std::string("nullptr");
    const std::string To = Target ? Target->GetPathName() : std::string("an unregistered class");
    UE_LOG(LogCasts, Fatal, "Cast of %s to %s failed", From.c_str(), To.c_str());
    std::abort();
}
} // namespace ObjectDetail

// ---------------------------------------------------------------------------------------------------------------
// UObject

UObject::UObject()
{
    FObjectTable& Table = FObjectTable::Get();
    if (GContext.bActive)
    {
        FConstructionContext Context = std::move(GContext);
        GContext = FConstructionContext(); // objects this constructor creates get their own context
        Class = Context.Class;
        Outer = Context.Outer;
        Flags = Context.Flags;
        bOwnedByCollector = true;
        Table.Add(this);
        Name = Context.Name.empty() ? Table.MakeUniqueName(Outer, Class ? Class->GetName() : "Object")
                                    : Context.Name;
        Table.AddName(this);
    }
    else
    {
        Table.Add(this); // named on first use (objects made outside NewObject: packages, tests)
    }
}

UObject::~UObject()
{
    FObjectTable::Get().Remove(this);
}

const std::string& UObject::GetName() const
{
    if (Name.empty())
    {
        FObjectTable& Table = FObjectTable::Get();
        std::lock_guard Lock(Table.Mutex);
        if (Name.empty())
        {
            Name = Table.MakeUniqueName(Outer, GetClass()->GetName());
            Table.AddName(const_cast<UObject*>(this));
        }
    }
    return Name;
}

UClass* UObject::GetClass() const
{
    if (!Class || Class->GetTypeIndex() != std::type_index(typeid(*this)))
    {
        UClass* Found = UClass::FindByType(typeid(*this));
        if (Found)
        {
            Class = Found;
        }
        else if (!Class)
        {
            Class = UObject::StaticClass();
        }
    }
    return Class;
}

UObject* UObject::GetOutermost() const
{
    const UObject* Top = this;
    while (Top->Outer)
    {
        Top = Top->Outer;
    }
    return const_cast<UObject*>(Top);
}

UPackage* UObject::GetPackage() const
{
    return dynamic_cast<UPackage*>(GetOutermost());
}

std::string UObject::GetPathName(const UObject* StopOuter) const
{
    if (this == StopOuter)
    {
        return "None";
    }
    if (!Outer || Outer == StopOuter)
    {
        return GetName();
    }
    // "/Package.Asset", then ":" below a package's direct child and "." further down.
    const std::string OuterPath = Outer->GetPathName(StopOuter);
    const bool bOuterIsTopLevel = Outer->Outer && !Outer->Outer->Outer;
    return OuterPath + (bOuterIsTopLevel ? ":" : ".") + GetName();
}

std::string UObject::GetFullName() const
{
    return GetClass()->GetName() + " " + GetPathName();
}

bool UObject::IsA(const UClass* InClass) const
{
    return InClass && GetClass()->IsChildOf(InClass);
}

UObject* UObject::GetTypedOuter(const UClass* InClass) const
{
    for (UObject* Each = Outer; Each; Each = Each->Outer)
    {
        if (Each->IsA(InClass))
        {
            return Each;
        }
    }
    return nullptr;
}

bool UObject::IsIn(const UObject* SomeOuter) const
{
    for (const UObject* Each = Outer; Each; Each = Each->Outer)
    {
        if (Each == SomeOuter)
        {
            return true;
        }
    }
    return false;
}

bool UObject::IsAsset() const
{
    return HasAnyFlags(RF_Public) &&
           !HasAnyFlags(RF_Transient | RF_ClassDefaultObject | RF_ArchetypeObject) && Outer &&
           dynamic_cast<const UPackage*>(Outer) != nullptr && !IsGarbage();
}

bool UObject::Rename(std::string_view NewName, UObject* NewOuter, std::string* OutError)
{
    FObjectTable& Table = FObjectTable::Get();
    std::lock_guard Lock(Table.Mutex);
    UObject* const TargetOuter = NewOuter ? NewOuter : Outer;
    for (const UObject* Each = TargetOuter; Each; Each = Each->Outer)
    {
        if (Each == this)
        {
            if (OutError)
            {
                *OutError = "an object cannot be moved inside itself";
            }
            return false;
        }
    }
    std::string Target(NewName.empty() ? GetName() : std::string(NewName));
    std::string Reason;
    if (TargetOuter && !IsValidObjectName(Target, &Reason))
    {
        if (OutError)
        {
            *OutError = "\"" + Target + "\" cannot name an object: " + Reason;
        }
        return false;
    }
    UObject* Existing = Table.FindName(TargetOuter, Target);
    if (Existing && Existing != this)
    {
        if (!NewName.empty())
        {
            if (OutError)
            {
                *OutError = "an object named \"" + Target + "\" already exists in " +
                            (TargetOuter ? TargetOuter->GetPathName() : std::string("the top level"));
            }
            return false;
        }
        Target = Table.MakeUniqueName(TargetOuter, GetClass()->GetName());
    }
    Table.RemoveName(this);
    Name = std::move(Target);
    Outer = TargetOuter;
    Table.AddName(this);
    return true;
}

void UObject::MarkAsGarbage()
{
    if (!bGarbage.exchange(true) && HasAnyFlags(RF_Transactional))
    {
        FTransactionBuffer::Get().RecordGarbageChange(this, false);
    }
}

void UObject::ClearGarbage()
{
    if (bGarbage.exchange(false) && HasAnyFlags(RF_Transactional))
    {
        FTransactionBuffer::Get().RecordGarbageChange(this, true);
    }
}

void UObject::AddToRoot()
{
    bRooted = true;
}
void UObject::RemoveFromRoot()
{
    bRooted = false;
}

bool UObject::Modify(bool bAlwaysMarkDirty)
{
    if (FLoadScope::IsLoading())
    {
        return false;
    }
    bool bSaved = false;
    FTransactionBuffer& Buffer = FTransactionBuffer::Get();
    if (HasAnyFlags(RF_Transactional) && Buffer.IsActive() && !Buffer.IsRestoring())
    {
        Buffer.SaveObject(this);
        bSaved = true;
    }
    if (bAlwaysMarkDirty)
    {
        MarkPackageDirty();
    }
    FCoreUObjectDelegates::OnObjectModified.Broadcast(this);
    return bSaved;
}

void UObject::PostEditChangeProperty(FPropertyChangedEvent&) {}

bool UObject::MarkPackageDirty() const
{
    UPackage* Package = GetPackage();
    if (!Package || Package == GetTransientPackage() || HasAnyFlags(RF_Transient))
    {
        return false;
    }
    Package->SetDirtyFlag(true);
    return true;
}

UFunction* UObject::FindFunction(FName FunctionName) const
{
    return GetClass()->FindFunctionByName(FunctionName.ToString());
}

void UObject::ProcessEvent(UFunction* Function, void* Parms)
{
    if (Function)
    {
        Function->Invoke(this, Parms);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Lookup

bool IsValid(const UObject* Object)
{
    return Object && FObjectTable::Get().IsLive(Object) && !Object->IsGarbage();
}

bool IsValidObjectName(std::string_view Name, std::string* OutReason)
{
    auto Fail = [&](std::string Reason)
    {
        if (OutReason)
        {
            *OutReason = std::move(Reason);
        }
        return false;
    };
    if (Name.empty())
    {
        return Fail("the name is empty");
    }
    if (FName::Equals(Name, "None"))
    {
        return Fail("\"None\" is the empty name");
    }
    for (const char Character : Name)
    {
        if (std::string_view(".:/\\\",").find(Character) != std::string_view::npos)
        {
            return Fail(std::string("it holds the character '") + Character + "'");
        }
        if (static_cast<unsigned char>(Character) < 0x20)
        {
            return Fail("it holds a control character");
        }
    }
    return true;
}

UObject* StaticFindObjectFast(UObject* Outer, FName Name)
{
    return FObjectTable::Get().FindName(Outer, Name.ToString());
}

UObject* FindObjectByPath(std::string_view PathName)
{
    if (PathName.empty())
    {
        return nullptr;
    }
    // "/Package.Asset:Sub.Deeper": the package name runs to the first '.' or ':'.
    size_t Start = 0;
    size_t End = PathName.find_first_of(".:");
    UObject* Current = FObjectTable::Get().FindName(nullptr, std::string(PathName.substr(0, End)));
    while (Current && End != std::string_view::npos)
    {
        Start = End + 1;
        End = PathName.find_first_of(".:", Start);
        const std::string_view Part =
            PathName.substr(Start, End == std::string_view::npos ? End : End - Start);
        Current = FObjectTable::Get().FindName(Current, std::string(Part));
    }
    return Current;
}

UObject* StaticFindObject(const UClass* Class, UObject* Outer, std::string_view Name, bool bExactClass)
{
    UObject* Found = Outer ? StaticFindObjectFast(Outer, FName(Name)) : FindObjectByPath(Name);
    if (!Found || !Class)
    {
        return Found;
    }
    if (bExactClass ? Found->GetClass() == Class : Found->IsA(Class))
    {
        return Found;
    }
    return nullptr;
}

std::vector<UObject*> GetObjectsOfClass(const UClass* Class, bool bIncludeGarbage)
{
    std::vector<UObject*> Objects;
    for (UObject* Object : FObjectTable::Get().Snapshot())
    {
        if ((bIncludeGarbage || !Object->IsGarbage()) && (!Class || Object->IsA(Class)))
        {
            Objects.push_back(Object);
        }
    }
    return Objects;
}

std::vector<UObject*> GetObjectsWithOuter(const UObject* Outer, bool bRecursive)
{
    std::vector<UObject*> Objects;
    for (UObject* Object : FObjectTable::Get().Snapshot())
    {
        if (bRecursive ? Object->IsIn(Outer) : Object->GetOuter() == Outer)
        {
            Objects.push_back(Object);
        }
    }
    return Objects;
}

int GetNumObjects()
{
    return FObjectTable::Get().NumLive();
}

UObject* NewObject(UObject* Outer, UClass* Class, FName Name, EObjectFlags Flags)
{
    if (!Class || !Class->CanCreateObject())
    {
        return nullptr;
    }
    if (!ObjectDetail::BeginConstruction(Class, Outer, std::move(Name), Flags))
    {
        return nullptr;
    }
    UObject* Object = Class->CreateObjectInstance();
    ObjectDetail::EndConstruction(Object);
    return ObjectDetail::FinishConstruction(Object);
}

// ---------------------------------------------------------------------------------------------------------------
// Packages

UClass* UObject::StaticClass()
{
    static UClass* const Class = UClass::RegisterClass("UObject", "/Script/CoreUObject", typeid(UObject),
                                                       []() -> UObject* { return new UObject(); });
    return Class;
}

UClass* UPackage::StaticClass()
{
    static UClass* const Class = []
    {
        UClass* Registered = UClass::RegisterClass("UPackage", "/Script/CoreUObject", typeid(UPackage),
                                                   []() -> UObject* { return new UPackage(); });
        Registered->SetSuperType(typeid(UObject), UObject::StaticClass());
        return Registered;
    }();
    return Class;
}

namespace
{
// Register the built-in classes while the library loads.
const bool GBuiltInClasses = (UObject::StaticClass(), UPackage::StaticClass(), true);

UPackage* MakeTopLevelPackage(std::string_view LongName)
{
    UPackage* Package = new UPackage(); // outside NewObject: packages have no outer
    Package->Rename(LongName);
    return Package;
}
} // namespace

UPackage* GetTransientPackage()
{
    static UPackage* const Package = []
    {
        UPackage* Created = MakeTopLevelPackage("/Engine/Transient");
        Created->SetFlags(RF_Transient);
        Created->AddToRoot();
        return Created;
    }();
    return Package;
}

UPackage* FindPackage(std::string_view LongPackageName)
{
    return dynamic_cast<UPackage*>(FObjectTable::Get().FindName(nullptr, std::string(LongPackageName)));
}

UPackage* CreatePackage(std::string_view LongPackageName)
{
    if (LongPackageName.size() < 2 || LongPackageName[0] != '/' || LongPackageName.back() == '/' ||
        LongPackageName.find_first_of(".:\\\"") != std::string_view::npos ||
        LongPackageName.find("//") != std::string_view::npos)
    {
        return nullptr;
    }
    if (UPackage* Existing = FindPackage(LongPackageName))
    {
        return Existing;
    }
    if (FObjectTable::Get().FindName(nullptr, std::string(LongPackageName)))
    {
        return nullptr; // a top-level object that is not a package has the name
    }
    UPackage* Package = MakeTopLevelPackage(LongPackageName);
    Package->SetFlags(RF_Public);
    return Package;
}

bool UObjectInitialized()
{
    return UObject::StaticClass() != nullptr;
}
