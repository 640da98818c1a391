#pragma once
// The editor's performance settings. Tools change them on the default object, in memory only (this host
// keeps no configuration files): unreal.get_default_object(unreal.EditorPerformanceSettings).

#include "object/Class.h"
#include "object/Object.h"
#include "object/ObjectMacros.h"

class UEditorPerformanceSettings : public UObject
{
    GENERATED_BODY()
  public:
    // Lowers the editor's CPU use while another application is in the foreground.
    bool bThrottleCPUWhenNotForeground = true;
};

// The class's default object, the one every reader of the settings sees.
template <class T> T* GetMutableDefault()
{
    return T::StaticClass()->template GetDefaultObject<T>();
}
template <class T> const T* GetDefault()
{
    return GetMutableDefault<T>();
}
