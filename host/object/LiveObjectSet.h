#pragma once

// The set of live objects' addresses (internal to the object room), which IsValid asks from any thread
// without a lock: an open-addressing table of atomic slots that readers probe while the object table's owner
// (holding its mutex) inserts and erases. A table that grows is replaced whole; the old one is freed once no
// reader can still be in it (readers count themselves in per-thread shards, so they share no cache line).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class FLiveObjectSet
{
  public:
    FLiveObjectSet();
    ~FLiveObjectSet();
    FLiveObjectSet(const FLiveObjectSet&) = delete;
    FLiveObjectSet& operator=(const FLiveObjectSet&) = delete;

    // Any thread, no lock: whether Address is in the set (a pointer that may be stale is only compared).
    bool Contains(const void* Address) const;
    // One writer at a time (the object table's mutex).
    void Insert(const void* Address);
    void Erase(const void* Address);
    size_t Num() const { return Live; }

  private:
    struct FTable;
    struct alignas(64) FReaderShard
    {
        std::atomic<int64_t> Readers{0};
    };
    static constexpr size_t NumShards = 64;

    void Grow(size_t Capacity);
    void FreeRetiredTablesNoReaderHolds();

    std::atomic<FTable*> Current{nullptr};
    std::vector<std::unique_ptr<FTable>> Tables; // the current one and retired ones not yet freed
    size_t Live = 0;
    size_t Used = 0; // live entries and tombstones of the current table
    mutable FReaderShard Shards[NumShards];
};
