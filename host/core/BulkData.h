#pragma once

// FByteBulkData: a block of bytes an asset keeps outside its reflected properties (a texture mip's texels).
// Lock gives a pointer to the bytes for reading or writing until Unlock; a block is locked by one holder at a
// time, so a second Lock before Unlock gives null.

#include <cstdint>
#include <vector>

enum EBulkDataLockFlags : uint32_t
{
    LOCK_READ_ONLY = 1,
    LOCK_READ_WRITE = 2,
};

class FByteBulkData
{
  public:
    int64_t GetBulkDataSize() const { return static_cast<int64_t>(Bytes.size()); }
    bool IsLocked() const { return LockStatus != 0; }

    // The bytes, or null while locked elsewhere.
    void* Lock(uint32_t LockFlags)
    {
        if (LockStatus != 0)
        {
            return nullptr;
        }
        LockStatus = LockFlags;
        return Bytes.data();
    }
    const void* LockReadOnly() const
    {
        return LockStatus == 0 || LockStatus == LOCK_READ_ONLY ? Bytes.data() : nullptr;
    }
    void Unlock() { LockStatus = 0; }

    // Resizes a locked block (new bytes are zero) and returns its bytes; null when not locked for writing.
    void* Realloc(int64_t NumBytes)
    {
        if (LockStatus != LOCK_READ_WRITE || NumBytes < 0)
        {
            return nullptr;
        }
        Bytes.assign(static_cast<size_t>(NumBytes), 0);
        return Bytes.data();
    }

    // The bytes as they stand, for the owner (not through a lock).
    const std::vector<uint8_t>& GetBytes() const { return Bytes; }

  private:
    std::vector<uint8_t> Bytes;
    uint32_t LockStatus = 0;
};
