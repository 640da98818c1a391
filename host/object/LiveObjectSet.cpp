#include "object/LiveObjectSet.h"

#include <algorithm>
#include <bit>

namespace
{
constexpr uintptr_t Empty = 0;
constexpr uintptr_t Tombstone = 1; // never an object's address (objects are aligned)

size_t HashOf(uintptr_t Address)
{
    return static_cast<size_t>((Address >> 4) * 0x9E3779B97F4A7C15ull);
}

size_t ThisThreadShard(size_t NumShards)
{
    static std::atomic<size_t> Next{0};
    thread_local const size_t Shard = Next.fetch_add(1, std::memory_order_relaxed);
    return Shard % NumShards;
}
} // namespace

struct FLiveObjectSet::FTable
{
    explicit FTable(size_t Capacity) : Mask(Capacity - 1), Slots(new std::atomic<uintptr_t>[Capacity])
    {
        for (size_t Index = 0; Index < Capacity; ++Index)
        {
            Slots[Index].store(Empty, std::memory_order_relaxed);
        }
    }
    size_t Capacity() const { return Mask + 1; }

    const size_t Mask;
    const std::unique_ptr<std::atomic<uintptr_t>[]> Slots;
};

FLiveObjectSet::FLiveObjectSet()
{
    Grow(1024);
}

FLiveObjectSet::~FLiveObjectSet() = default;

bool FLiveObjectSet::Contains(const void* Address) const
{
    const uintptr_t Wanted = reinterpret_cast<uintptr_t>(Address);
    if (Wanted <= Tombstone)
    {
        return false;
    }
    FReaderShard& Shard = Shards[ThisThreadShard(NumShards)];
    Shard.Readers.fetch_add(1, std::memory_order_seq_cst);
    const FTable* Table = Current.load(std::memory_order_seq_cst);
    bool bFound = false;
    // At most half the slots are used, so an empty slot always ends the probe.
    for (size_t Index = HashOf(Wanted) & Table->Mask;; Index = (Index + 1) & Table->Mask)
    {
        const uintptr_t Slot = Table->Slots[Index].load(std::memory_order_acquire);
        if (Slot == Wanted || Slot == Empty)
        {
            bFound = Slot == Wanted;
            break;
        }
    }
    Shard.Readers.fetch_sub(1, std::memory_order_release);
    return bFound;
}

void FLiveObjectSet::Insert(const void* Address)
{
    const uintptr_t Added = reinterpret_cast<uintptr_t>(Address);
    if (Added <= Tombstone)
    {
        return;
    }
    FTable* Table = Current.load(std::memory_order_relaxed);
    size_t Reuse = SIZE_MAX;
    size_t Index = HashOf(Added) & Table->Mask;
    for (;; Index = (Index + 1) & Table->Mask)
    {
        const uintptr_t Slot = Table->Slots[Index].load(std::memory_order_relaxed);
        if (Slot == Added)
        {
            return;
        }
        if (Slot == Tombstone && Reuse == SIZE_MAX)
        {
            Reuse = Index;
        }
        if (Slot == Empty)
        {
            break;
        }
    }
    if (Reuse != SIZE_MAX)
    {
        Table->Slots[Reuse].store(Added, std::memory_order_release);
    }
    else
    {
        Table->Slots[Index].store(Added, std::memory_order_release);
        ++Used;
    }
    ++Live;
    if (Used * 2 > Table->Capacity())
    {
        // Twice the live entries' room at least, so that tombstones alone never make it grow without end.
        Grow(std::max(Table->Capacity(), std::bit_ceil(Live * 4)));
    }
    FreeRetiredTablesNoReaderHolds();
}

void FLiveObjectSet::Erase(const void* Address)
{
    const uintptr_t Removed = reinterpret_cast<uintptr_t>(Address);
    if (Removed <= Tombstone)
    {
        return;
    }
    FTable* Table = Current.load(std::memory_order_relaxed);
    for (size_t Index = HashOf(Removed) & Table->Mask;; Index = (Index + 1) & Table->Mask)
    {
        const uintptr_t Slot = Table->Slots[Index].load(std::memory_order_relaxed);
        if (Slot == Empty)
        {
            return;
        }
        if (Slot == Removed)
        {
            Table->Slots[Index].store(Tombstone, std::memory_order_release);
            --Live;
            break;
        }
    }
    FreeRetiredTablesNoReaderHolds();
}

void FLiveObjectSet::Grow(size_t Capacity)
{
    auto Table = std::make_unique<FTable>(Capacity);
    if (const FTable* Old = Current.load(std::memory_order_relaxed))
    {
        for (size_t From = 0; From < Old->Capacity(); ++From)
        {
            const uintptr_t Slot = Old->Slots[From].load(std::memory_order_relaxed);
            if (Slot <= Tombstone)
            {
                continue;
            }
            size_t Index = HashOf(Slot) & Table->Mask;
            while (Table->Slots[Index].load(std::memory_order_relaxed) != Empty)
            {
                Index = (Index + 1) & Table->Mask;
            }
            Table->Slots[Index].store(Slot, std::memory_order_relaxed);
        }
    }
    Used = Live;
    // Published after it is filled; readers that started before keep probing the old one, which stays.
    Current.store(Table.get(), std::memory_order_seq_cst);
    Tables.push_back(std::move(Table));
}

void FLiveObjectSet::FreeRetiredTablesNoReaderHolds()
{
    if (Tables.size() < 2)
    {
        return;
    }
    // A reader counted nowhere now either finished or will load the current table, since it was published
    // before this check.
    for (const FReaderShard& Shard : Shards)
    {
        if (Shard.Readers.load(std::memory_order_seq_cst) != 0)
        {
            return;
        }
    }
    Tables.erase(Tables.begin(), Tables.end() - 1);
}
