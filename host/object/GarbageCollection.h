#pragma once

// The collector. Reachable are rooted objects, objects held by a TStrongObjectPtr or an FGCObject, objects
// made outside NewObject, and from each reachable object: its outer, every object its reflected properties
// reference (objects, arrays, maps, struct fields) and what AddReferencedObjects names. Objects marked as
// garbage are not followed and are deleted even when referenced (unless an FGCObject keeps them for undo);
// reflected references to deleted objects are cleared. Game thread.

#include <vector>

class UObject;

class FReferenceCollector
{
  public:
    // bKeepEvenIfGarbage: keep a garbage object too (the undo buffer keeps destroyed objects it can restore).
    void AddReferencedObject(UObject* Object, bool bKeepEvenIfGarbage = false);
    std::vector<UObject*> Objects;
    std::vector<UObject*> KeptGarbage;
};

// A native holder of object references (not itself an object); registers itself with the collector while
// alive.
class FGCObject
{
  public:
    FGCObject();
    virtual ~FGCObject();
    FGCObject(const FGCObject&);
    FGCObject& operator=(const FGCObject&) = default;
    virtual void AddReferencedObjects(FReferenceCollector& Collector) = 0;
};

// Deletes unreachable objects and objects marked as garbage. Returns how many it deleted.
int CollectGarbage();
