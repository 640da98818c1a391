#pragma once
// FText: display text for people, with the localization namespace and key it was made under. The host has
// one culture, so a text displays as its source string.

#include <string>
#include <utility>

class FText
{
  public:
    FText() = default;

    // Text that is not meant to be translated.
    static FText FromString(std::string Source) { return FText({}, {}, std::move(Source)); }
    // Text looked up by namespace and key; Source is what it shows until a translation exists.
    static FText AsLocalizable(std::string Namespace, std::string Key, std::string Source)
    {
        return FText(std::move(Namespace), std::move(Key), std::move(Source));
    }

    const std::string& ToString() const { return Source; }
    const std::string& GetNamespace() const { return Namespace; }
    const std::string& GetKey() const { return Key; }
    bool IsEmpty() const { return Source.empty(); }

    bool operator==(const FText&) const = default;

  private:
    FText(std::string InNamespace, std::string InKey, std::string InSource)
        : Namespace(std::move(InNamespace)), Key(std::move(InKey)), Source(std::move(InSource))
    {
    }

    std::string Namespace;
    std::string Key;
    std::string Source;
};

// A localized text in the given namespace.
#define NSLOCTEXT(Namespace, Key, Text) FText::AsLocalizable(Namespace, Key, Text)
