#include "object/GarbageCollection.h"

#include "object/Class.h"
#include "object/ObjectTable.h"
#include "object/PropertyType.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

namespace
{
std::mutex GHoldersMutex;
std::vector<FGCObject*>& Holders()
{
    static auto* Instance = new std::vector<FGCObject*>();
    return *Instance;
}

// The reflected properties of a class that can hold strong references, computed once per collection.
const std::vector<const FProperty*>&
ReferenceProperties(const UClass* Class,
                    std::unordered_map<const UClass*, std::vector<const FProperty*>>& Cache)
{
    auto [It, bInserted] = Cache.try_emplace(Class);
    if (bInserted)
    {
        for (const FProperty* Property : Class->GetProperties())
        {
            if (Property->Type && Property->Type->HasStrongReferences())
            {
                It->second.push_back(Property);
            }
        }
    }
    return It->second;
}
} // namespace

void FReferenceCollector::AddReferencedObject(UObject* Object, bool bKeepEvenIfGarbage)
{
    if (Object)
    {
        (bKeepEvenIfGarbage ? KeptGarbage : Objects).push_back(Object);
    }
}

FGCObject::FGCObject()
{
    std::lock_guard Lock(GHoldersMutex);
    Holders().push_back(this);
}

FGCObject::FGCObject(const FGCObject&) : FGCObject() {}

FGCObject::~FGCObject()
{
    std::lock_guard Lock(GHoldersMutex);
    auto& List = Holders();
    List.erase(std::remove(List.begin(), List.end(), this), List.end());
}

struct FGarbageCollector
{
    static int Collect()
    {
        const std::vector<UObject*> Objects = FObjectTable::Get().Snapshot();
        const std::unordered_set<const UObject*> Live(Objects.begin(), Objects.end());

        FReferenceCollector Held;
        {
            std::lock_guard Lock(GHoldersMutex);
            for (FGCObject* Holder : Holders())
            {
                Holder->AddReferencedObjects(Held);
            }
        }
        const std::unordered_set<const UObject*> KeptGarbage(Held.KeptGarbage.begin(),
                                                             Held.KeptGarbage.end());

        // Mark: from the roots, follow outers, reflected references and declared references.
        std::unordered_set<const UObject*> Reachable;
        std::vector<UObject*> Pending;
        auto Reach = [&](UObject* Object)
        {
            if (Object && Live.count(Object) &&
                (!Object->IsGarbage() || KeptGarbage.count(Object) || Object->bRooted) &&
                Reachable.insert(Object).second)
            {
                Pending.push_back(Object);
            }
        };
        for (UObject* Object : Objects)
        {
            if (Object->bRooted || Object->StrongRefs.load() > 0 || !Object->bOwnedByCollector ||
                Object->HasAnyFlags(RF_Standalone))
            {
                Reach(Object);
            }
        }
        for (UObject* Object : Held.Objects)
        {
            Reach(Object);
        }
        for (UObject* Object : Held.KeptGarbage)
        {
            Reach(Object);
        }
        std::unordered_map<const UClass*, std::vector<const FProperty*>> Cache;
        std::vector<UObject*> Declared;
        const FReferenceVisitor ReachVisitor = [&](UObject*& Reference) { Reach(Reference); };
        while (!Pending.empty())
        {
            UObject* Object = Pending.back();
            Pending.pop_back();
            Reach(Object->Outer);
            for (const FProperty* Property : ReferenceProperties(Object->GetClass(), Cache))
            {
                Property->Type->VisitReferences(Property->ContainerPtrToValuePtr(static_cast<void*>(Object)),
                                                ReachVisitor);
            }
            Declared.clear();
            Object->AddReferencedObjects(Declared);
            for (UObject* Each : Declared)
            {
                Reach(Each);
            }
        }

        // An object cannot outlive its outer: inners of deleted objects go too.
        std::unordered_set<const UObject*> Doomed;
        for (UObject* Object : Objects)
        {
            if (!Reachable.count(Object))
            {
                Doomed.insert(Object);
            }
        }
        bool bChanged = true;
        while (bChanged)
        {
            bChanged = false;
            for (UObject* Object : Objects)
            {
                if (!Doomed.count(Object) && Object->Outer && Doomed.count(Object->Outer))
                {
                    Doomed.insert(Object);
                    bChanged = true;
                }
            }
        }
        std::vector<UObject*> Garbage;
        for (UObject* Object : Objects)
        {
            if (Doomed.count(Object) && Object->bOwnedByCollector)
            {
                Garbage.push_back(Object);
            }
        }
        if (Garbage.empty())
        {
            return 0;
        }

        // Clear the survivors' reflected references to what is about to go.
        const FReferenceVisitor ClearVisitor = [&](UObject*& Reference)
        {
            if (Reference && Doomed.count(Reference))
            {
                Reference = nullptr;
            }
        };
        for (UObject* Object : Objects)
        {
            if (!Doomed.count(Object))
            {
                for (const FProperty* Property : ReferenceProperties(Object->GetClass(), Cache))
                {
                    Property->Type->VisitReferences(
                        Property->ContainerPtrToValuePtr(static_cast<void*>(Object)), ClearVisitor);
                }
            }
        }

        // Sweep: every doomed object hears BeginDestroy before any of them is deleted; inners go before
        // outers.
        for (UObject* Object : Garbage)
        {
            Object->BeginDestroy();
        }
        std::stable_sort(Garbage.begin(), Garbage.end(),
                         [](const UObject* A, const UObject* B)
                         {
                             int DepthA = 0;
                             int DepthB = 0;
                             for (const UObject* Each = A; Each; Each = Each->Outer)
                                 ++DepthA;
                             for (const UObject* Each = B; Each; Each = Each->Outer)
                                 ++DepthB;
                             return DepthA > DepthB;
                         });
        for (UObject* Object : Garbage)
        {
            delete Object;
        }
        return static_cast<int>(Garbage.size());
    }
};

int CollectGarbage()
{
    return FGarbageCollector::Collect();
}
