#pragma once
// FTickableEditorObject: an editor object that the editor engine ticks once per frame, after the task queue
// and the core ticker (Python's tick among them): the place for per-frame editor work such as redrawing
// viewports. An object is ticked from its construction to its destruction. Game thread only.

#include <cstddef>

class FTickableEditorObject
{
  public:
    FTickableEditorObject();
    virtual ~FTickableEditorObject();
    FTickableEditorObject(const FTickableEditorObject&) = delete;
    FTickableEditorObject& operator=(const FTickableEditorObject&) = delete;

    virtual void Tick(float DeltaSeconds) = 0;
    virtual bool IsTickable() const { return true; }

    // Ticks every tickable object that exists when the call starts and still exists when its turn comes,
    // in the order they were made.
    static void TickObjects(float DeltaSeconds);
    static size_t NumObjects();
};
