#include "object/Transaction.h"

#include "object/Class.h"
#include "object/CoreUObjectDelegates.h"
#include "object/GarbageCollection.h"
#include "object/PropertyType.h"

#include <algorithm>
#include <new>
#include <optional>
#include <unordered_map>
#include <vector>

namespace
{
// One property value copied out of an object (constructed and destroyed through its type descriptor).
class FStoredValue
{
  public:
    FStoredValue(const FPropertyType* InType, const void* Source) : Type(InType)
    {
        Memory = ::operator new(std::max<size_t>(Type->Size, 1),
                                std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
        Type->Construct(Memory);
        Type->Copy(Memory, Source);
    }
    ~FStoredValue()
    {
        Type->Destroy(Memory);
        ::operator delete(Memory, std::align_val_t(std::max<size_t>(Type->Alignment, 1)));
    }
    FStoredValue(const FStoredValue&) = delete;
    FStoredValue& operator=(const FStoredValue&) = delete;
    void CopyTo(void* Destination) const { Type->Copy(Destination, Memory); }
    void* Get() const { return Memory; }

  private:
    const FPropertyType* Type;
    void* Memory = nullptr;
};

struct FSavedProperty
{
    const FProperty* Property = nullptr;
    std::unique_ptr<FStoredValue> Before;
    std::unique_ptr<FStoredValue> After;
};

struct FRecord
{
    UObject* Object = nullptr;
    bool bCreated = false;
    bool bGarbageBefore = false;
    bool bGarbageAfter = false;
    std::vector<FSavedProperty> Values;
};

struct FTransaction
{
    std::string Description;
    std::vector<FRecord> Records;
    std::unordered_map<const UObject*, size_t> Index;
};

bool IsRecorded(const FProperty& Property)
{
    return !Property.HasAnyPropertyFlags(CPF_Transient | CPF_NonTransactional) && Property.Type;
}

constexpr size_t MaxQueueLength = 512;
} // namespace

struct FTransactionBuffer::FImpl : FGCObject
{
    std::vector<std::unique_ptr<FTransaction>> Queue;
    int UndoCount = 0;
    std::unique_ptr<FTransaction> Open;
    int Depth = 0;
    bool bRestoring = false;

    void AddReferencedObjects(FReferenceCollector& Collector) override
    {
        auto Keep = [&](const FTransaction& Transaction)
        {
            for (const FRecord& Record : Transaction.Records)
            {
                Collector.AddReferencedObject(Record.Object, true);
            }
        };
        for (const std::unique_ptr<FTransaction>& Transaction : Queue)
        {
            Keep(*Transaction);
        }
        if (Open)
        {
            Keep(*Open);
        }
    }

    FRecord& RecordFor(UObject* Object, bool bGarbageBefore, bool& bOutNew)
    {
        const auto It = Open->Index.find(Object);
        if (It != Open->Index.end())
        {
            bOutNew = false;
            return Open->Records[It->second];
        }
        bOutNew = true;
        Open->Index[Object] = Open->Records.size();
        FRecord& Record = Open->Records.emplace_back();
        Record.Object = Object;
        Record.bGarbageBefore = bGarbageBefore;
        return Record;
    }

    static void SnapshotValues(FRecord& Record, bool bAfter)
    {
        if (Record.bCreated)
        {
            return;
        }
        if (!bAfter)
        {
            for (const FProperty* Property : Record.Object->GetClass()->GetProperties())
            {
                if (IsRecorded(*Property))
                {
                    FSavedProperty& Saved = Record.Values.emplace_back();
                    Saved.Property = Property;
                    Saved.Before = std::make_unique<FStoredValue>(
                        Property->Type, Property->ContainerPtrToValuePtr(static_cast<void*>(Record.Object)));
                }
            }
            return;
        }
        for (FSavedProperty& Saved : Record.Values)
        {
            Saved.After = std::make_unique<FStoredValue>(
                Saved.Property->Type,
                Saved.Property->ContainerPtrToValuePtr(static_cast<void*>(Record.Object)));
        }
    }

    void Restore(const FTransaction& Transaction, bool bToBefore)
    {
        bRestoring = true;
        std::vector<UObject*> Touched;
        auto Apply = [&](const FRecord& Record)
        {
            for (const FSavedProperty& Saved : Record.Values)
            {
                const FStoredValue* Value = bToBefore ? Saved.Before.get() : Saved.After.get();
                if (Value)
                {
                    Value->CopyTo(Saved.Property->ContainerPtrToValuePtr(static_cast<void*>(Record.Object)));
                }
            }
            const bool bGarbage = bToBefore ? Record.bGarbageBefore : Record.bGarbageAfter;
            if (bGarbage)
            {
                Record.Object->MarkAsGarbage();
            }
            else
            {
                Record.Object->ClearGarbage();
            }
            Touched.push_back(Record.Object);
        };
        if (bToBefore)
        {
            std::for_each(Transaction.Records.rbegin(), Transaction.Records.rend(), Apply);
        }
        else
        {
            std::for_each(Transaction.Records.begin(), Transaction.Records.end(), Apply);
        }
        for (UObject* Object : Touched)
        {
            if (!Object->IsGarbage())
            {
                Object->PostEditUndo();
            }
        }
        bRestoring = false;
        FCoreUObjectDelegates::OnUndoRedo.Broadcast();
    }
};

FTransactionBuffer::FTransactionBuffer() : Impl(std::make_unique<FImpl>()) {}
FTransactionBuffer::~FTransactionBuffer() = default;

FTransactionBuffer& FTransactionBuffer::Get()
{
    static FTransactionBuffer* Instance = new FTransactionBuffer();
    return *Instance;
}

int FTransactionBuffer::Begin(std::string_view Description)
{
    if (Impl->bRestoring)
    {
        return Impl->Depth;
    }
    if (Impl->Depth++ == 0)
    {
        Impl->Open = std::make_unique<FTransaction>();
        Impl->Open->Description = std::string(Description);
    }
    return Impl->Depth;
}

int FTransactionBuffer::End()
{
    if (Impl->Depth == 0)
    {
        return 0;
    }
    if (--Impl->Depth > 0)
    {
        return Impl->Depth;
    }
    std::unique_ptr<FTransaction> Finished = std::move(Impl->Open);
    if (Finished->Records.empty())
    {
        return 0;
    }
    for (FRecord& Record : Finished->Records)
    {
        Record.bGarbageAfter = Record.Object->IsGarbage();
        FImpl::SnapshotValues(Record, true);
    }
    // A new transaction drops whatever was undone and not redone.
    Impl->Queue.resize(Impl->Queue.size() - static_cast<size_t>(Impl->UndoCount));
    Impl->UndoCount = 0;
    Impl->Queue.push_back(std::move(Finished));
    if (Impl->Queue.size() > MaxQueueLength)
    {
        Impl->Queue.erase(Impl->Queue.begin());
    }
    return 0;
}

void FTransactionBuffer::Cancel()
{
    if (Impl->Depth == 0)
    {
        return;
    }
    std::unique_ptr<FTransaction> Abandoned = std::move(Impl->Open);
    Impl->Depth = 0;
    Impl->Restore(*Abandoned, true);
}

bool FTransactionBuffer::IsActive() const
{
    return Impl->Depth > 0;
}
bool FTransactionBuffer::IsRestoring() const
{
    return Impl->bRestoring;
}

bool FTransactionBuffer::CanUndo() const
{
    return Impl->Depth == 0 && static_cast<size_t>(Impl->UndoCount) < Impl->Queue.size();
}

bool FTransactionBuffer::CanRedo() const
{
    return Impl->Depth == 0 && Impl->UndoCount > 0;
}

bool FTransactionBuffer::Undo()
{
    if (!CanUndo())
    {
        return false;
    }
    ++Impl->UndoCount;
    Impl->Restore(*Impl->Queue[Impl->Queue.size() - static_cast<size_t>(Impl->UndoCount)], true);
    return true;
}

bool FTransactionBuffer::Redo()
{
    if (!CanRedo())
    {
        return false;
    }
    Impl->Restore(*Impl->Queue[Impl->Queue.size() - static_cast<size_t>(Impl->UndoCount)], false);
    --Impl->UndoCount;
    return true;
}

std::string FTransactionBuffer::GetUndoDescription() const
{
    return CanUndo() ? Impl->Queue[Impl->Queue.size() - 1 - static_cast<size_t>(Impl->UndoCount)]->Description
                     : "";
}

std::string FTransactionBuffer::GetRedoDescription() const
{
    return CanRedo() ? Impl->Queue[Impl->Queue.size() - static_cast<size_t>(Impl->UndoCount)]->Description
                     : "";
}

int FTransactionBuffer::GetQueueLength() const
{
    return static_cast<int>(Impl->Queue.size());
}
int FTransactionBuffer::GetUndoCount() const
{
    return Impl->UndoCount;
}

void FTransactionBuffer::Reset(std::string_view)
{
    Impl->Queue.clear();
    Impl->UndoCount = 0;
    Impl->Open.reset();
    Impl->Depth = 0;
}

void FTransactionBuffer::SaveObject(UObject* Object)
{
    if (!Impl->Open || Impl->bRestoring || !Object)
    {
        return;
    }
    bool bNew = false;
    FRecord& Record = Impl->RecordFor(Object, Object->IsGarbage(), bNew);
    if (bNew)
    {
        FImpl::SnapshotValues(Record, false);
    }
}

void FTransactionBuffer::RecordCreated(UObject* Object)
{
    if (!Impl->Open || Impl->bRestoring || !Object)
    {
        return;
    }
    bool bNew = false;
    FRecord& Record = Impl->RecordFor(Object, true, bNew);
    if (bNew)
    {
        Record.bCreated = true;
    }
}

void FTransactionBuffer::RecordGarbageChange(UObject* Object, bool bGarbageBefore)
{
    if (!Impl->Open || Impl->bRestoring || !Object)
    {
        return;
    }
    bool bNew = false;
    FRecord& Record = Impl->RecordFor(Object, bGarbageBefore, bNew);
    if (bNew)
    {
        FImpl::SnapshotValues(Record, false);
    }
}

FScopedTransaction::FScopedTransaction(std::string_view Description, bool bShouldActuallyTransact)
{
    if (bShouldActuallyTransact)
    {
        FTransactionBuffer::Get().Begin(Description);
        bActive = true;
    }
}

FScopedTransaction::~FScopedTransaction()
{
    if (bActive)
    {
        FTransactionBuffer::Get().End();
    }
}

void FScopedTransaction::Cancel()
{
    if (bActive)
    {
        FTransactionBuffer::Get().Cancel();
        bActive = false;
    }
}
