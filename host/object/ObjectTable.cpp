#include "object/ObjectTable.h"

#include "object/WeakObjectPtr.h"

FObjectTable& FObjectTable::Get()
{
    static FObjectTable* Instance = new FObjectTable(); // outlives static destructors of other libraries
    return *Instance;
}

void FObjectTable::Add(UObject* Object)
{
    std::lock_guard Lock(Mutex);
    int32_t Index;
    if (!FreeSlots.empty())
    {
        Index = FreeSlots.back();
        FreeSlots.pop_back();
    }
    else
    {
        Index = static_cast<int32_t>(Slots.size());
        Slots.push_back({});
    }
    FSlot& Slot = Slots[static_cast<size_t>(Index)];
    ++Slot.Serial;
    Slot.Object = Object;
    Object->Index = Index;
    Object->Serial = Slot.Serial;
    LiveSet.Insert(Object);
    ++Live;
}

void FObjectTable::Remove(UObject* Object)
{
    std::lock_guard Lock(Mutex);
    RemoveName(Object);
    LiveSet.Erase(Object);
    if (Object->Index < 0 || static_cast<size_t>(Object->Index) >= Slots.size())
    {
        return;
    }
    FSlot& Slot = Slots[static_cast<size_t>(Object->Index)];
    if (Slot.Object == Object)
    {
        Slot.Object = nullptr;
        ++Slot.Serial;
        FreeSlots.push_back(Object->Index);
        --Live;
    }
    Object->Index = -1;
}

UObject* FObjectTable::Resolve(int32_t Index, uint32_t Serial)
{
    std::lock_guard Lock(Mutex);
    if (Index < 0 || static_cast<size_t>(Index) >= Slots.size())
    {
        return nullptr;
    }
    const FSlot& Slot = Slots[static_cast<size_t>(Index)];
    return Slot.Serial == Serial ? Slot.Object : nullptr;
}

bool FObjectTable::IsLive(const UObject* Object) const
{
    // The pointer may be stale: look it up, never read through it.
    return LiveSet.Contains(Object);
}

std::vector<UObject*> FObjectTable::Snapshot()
{
    std::lock_guard Lock(Mutex);
    std::vector<UObject*> Objects;
    Objects.reserve(static_cast<size_t>(Live));
    for (const FSlot& Slot : Slots)
    {
        if (Slot.Object)
        {
            Objects.push_back(Slot.Object);
        }
    }
    return Objects;
}

int FObjectTable::NumLive()
{
    std::lock_guard Lock(Mutex);
    return Live;
}

void FObjectTable::AddName(UObject* Object)
{
    std::lock_guard Lock(Mutex);
    if (!Object->Name.empty())
    {
        Names[FNameKey{Object->Outer, FName::ToLower(Object->Name)}] = Object;
    }
}

void FObjectTable::RemoveName(UObject* Object)
{
    std::lock_guard Lock(Mutex);
    if (Object->Name.empty())
    {
        return;
    }
    const auto It = Names.find(FNameKey{Object->Outer, FName::ToLower(Object->Name)});
    if (It != Names.end() && It->second == Object)
    {
        Names.erase(It);
    }
}

UObject* FObjectTable::FindName(const UObject* Outer, const std::string& Name)
{
    std::lock_guard Lock(Mutex);
    const auto It = Names.find(FNameKey{Outer, FName::ToLower(Name)});
    return It == Names.end() ? nullptr : It->second;
}

std::string FObjectTable::MakeUniqueName(const UObject* Outer, const std::string& Base)
{
    std::lock_guard Lock(Mutex);
    int32_t& Next = NextSuffix[FNameKey{Outer, FName::ToLower(Base)}];
    while (true)
    {
        std::string Candidate = Base + "_" + std::to_string(Next++);
        if (!FindName(Outer, Candidate))
        {
            return Candidate;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Weak handles

FWeakObjectHandle FWeakObjectHandle::Of(const UObject* Object)
{
    FWeakObjectHandle Handle;
    if (Object && Object->GetUniqueID() >= 0)
    {
        Handle.Index = Object->GetUniqueID();
        Handle.Serial = Object->GetSerialNumber();
    }
    return Handle;
}

UObject* FWeakObjectHandle::Resolve(bool bEvenIfGarbage) const
{
    if (Index < 0)
    {
        return nullptr;
    }
    UObject* Object = FObjectTable::Get().Resolve(Index, Serial);
    return Object && (bEvenIfGarbage || !Object->IsGarbage()) ? Object : nullptr;
}

FWeakObjectHandle FWeakObjectHandle::Unpack(int64_t Packed)
{
    FWeakObjectHandle Handle;
    if (Packed != 0)
    {
        Handle.Index = static_cast<int32_t>(static_cast<uint32_t>(Packed & 0xffffffff));
        Handle.Serial = static_cast<uint32_t>(static_cast<uint64_t>(Packed) >> 32);
    }
    return Handle;
}
