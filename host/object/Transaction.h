#pragma once

// Undo and redo. While a transaction is open, Modify records an object's reflected state once; creation and
// destruction (garbage marking) of transactional objects are recorded too. Undo restores each recorded
// object's state from before the transaction and its garbage state, redo the state after it; both call
// PostEditUndo and send OnUndoRedo. Transactions nest: only the outermost one ends the record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class UObject;

class FTransactionBuffer
{
  public:
    static FTransactionBuffer& Get();

    // Opens a transaction (or joins the open one); returns its nesting depth.
    int Begin(std::string_view Description);
    // Closes one level; the outermost End stores the transaction for undo (when it recorded anything).
    int End();
    // Abandons the open transaction: restores what it recorded and drops it.
    void Cancel();
    bool IsActive() const;

    bool Undo();
    bool Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    std::string GetUndoDescription() const;
    std::string GetRedoDescription() const;
    int GetQueueLength() const;
    int GetUndoCount() const; // transactions undone and not redone
    void Reset(std::string_view Reason);

    // Called by the object system.
    void SaveObject(UObject* Object);
    void RecordCreated(UObject* Object);
    void RecordGarbageChange(UObject* Object, bool bGarbageBefore);
    bool IsRestoring() const;

    FTransactionBuffer();
    ~FTransactionBuffer();

  private:
    struct FImpl;
    std::unique_ptr<FImpl> Impl;
};

// Opens a transaction for the scope. bShouldActuallyTransact false makes it a no-op.
class FScopedTransaction
{
  public:
    explicit FScopedTransaction(std::string_view Description, bool bShouldActuallyTransact = true);
    ~FScopedTransaction();
    FScopedTransaction(const FScopedTransaction&) = delete;
    FScopedTransaction& operator=(const FScopedTransaction&) = delete;
    // Abandons the transaction: nothing of it stays recorded and its changes are rolled back at once.
    void Cancel();
    bool IsOutstanding() const { return bActive; }

  private:
    bool bActive = false;
};
