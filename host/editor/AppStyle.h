#pragma once
// FAppStyle: the editor application's style set, where editor icons are looked up by name.

#include "core/Name.h"

class FAppStyle
{
  public:
    static const FName& GetAppStyleSetName()
    {
        static const FName Name("EditorStyle");
        return Name;
    }
};
