#pragma once
// FBindingContext: a named group of commands whose chords are unique within it (one binding context of the
// input binding manager), with a description, an optional parent context and the style set of its icons.

#include "core/Delegates.h"
#include "core/Name.h"
#include "core/Text.h"

#include <memory>

class FBindingContext : public std::enable_shared_from_this<FBindingContext>
{
  public:
    FBindingContext(FName InContextName, FText InContextDesc, FName InContextParent, FName InStyleSetName)
        : ContextName(std::move(InContextName)), ContextDesc(std::move(InContextDesc)),
          ContextParent(std::move(InContextParent)), StyleSetName(std::move(InStyleSetName))
    {
    }
    virtual ~FBindingContext() = default;

    const FName& GetContextName() const { return ContextName; }
    const FText& GetContextDesc() const { return ContextDesc; }
    const FName& GetContextParent() const { return ContextParent; }
    const FName& GetStyleSetName() const { return StyleSetName; }

    // Announced whenever a context's commands change: registered, or the context removed.
    static TMulticastDelegate<const FBindingContext&> CommandsChanged;

  private:
    FName ContextName;
    FText ContextDesc;
    FName ContextParent;
    FName StyleSetName;
};
