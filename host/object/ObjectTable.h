#pragma once

// The object table (internal to the object room): one slot per live object with a serial number that changes
// whenever a slot is reused, so a weak handle to a deleted object never resolves to its successor; and the
// hashed index of names by (outer, name ignoring case).

#include "object/LiveObjectSet.h"
#include "object/Object.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct FObjectTable
{
    struct FSlot
    {
        UObject* Object = nullptr;
        uint32_t Serial = 0;
    };
    struct FNameKey
    {
        const UObject* Outer = nullptr;
        std::string LowerName;
        bool operator==(const FNameKey&) const = default;
    };
    struct FNameKeyHash
    {
        size_t operator()(const FNameKey& Key) const
        {
            return std::hash<std::string>()(Key.LowerName) ^ (std::hash<const void*>()(Key.Outer) * 31);
        }
    };

    std::recursive_mutex Mutex;
    std::vector<FSlot> Slots;
    std::vector<int32_t> FreeSlots;
    int32_t Live = 0;
    FLiveObjectSet LiveSet; // read without the mutex (IsLive)
    std::unordered_map<FNameKey, UObject*, FNameKeyHash> Names;
    std::unordered_map<FNameKey, int32_t, FNameKeyHash> NextSuffix; // per outer and base name

    static FObjectTable& Get();

    void Add(UObject* Object);
    void Remove(UObject* Object);
    UObject* Resolve(int32_t Index, uint32_t Serial);
    // Any thread, without the mutex.
    bool IsLive(const UObject* Object) const;
    std::vector<UObject*> Snapshot();
    int NumLive();

    void AddName(UObject* Object);
    void RemoveName(UObject* Object);
    UObject* FindName(const UObject* Outer, const std::string& Name);
    // "<Base>_<n>" with the lowest n not yet used in Outer by this base.
    std::string MakeUniqueName(const UObject* Outer, const std::string& Base);
};
