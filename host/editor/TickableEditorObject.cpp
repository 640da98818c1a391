#include "editor/TickableEditorObject.h"

#include <algorithm>
#include <vector>

namespace
{
std::vector<FTickableEditorObject*>& Objects()
{
    static std::vector<FTickableEditorObject*> List;
    return List;
}
} // namespace

FTickableEditorObject::FTickableEditorObject()
{
    Objects().push_back(this);
}

FTickableEditorObject::~FTickableEditorObject()
{
    std::erase(Objects(), this);
}

void FTickableEditorObject::TickObjects(float DeltaSeconds)
{
    const std::vector<FTickableEditorObject*> Frame = Objects();
    for (FTickableEditorObject* Object : Frame)
    {
        const std::vector<FTickableEditorObject*>& Now = Objects();
        if (std::find(Now.begin(), Now.end(), Object) != Now.end() && Object->IsTickable())
        {
            Object->Tick(DeltaSeconds);
        }
    }
}

size_t FTickableEditorObject::NumObjects()
{
    return Objects().size();
}
