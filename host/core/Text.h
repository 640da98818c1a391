#pragma once

// FText: text shown to users (labels, messages), as opposed to names and keys. The host does not localize, so
// a text is its UTF-8 string.

#include <string>
#include <utility>

class FText
{
  public:
    FText() = default;
    static FText FromString(std::string Source)
    {
        FText Text;
        Text.Value = std::move(Source);
        return Text;
    }
    const std::string& ToString() const { return Value; }
    bool IsEmpty() const { return Value.empty(); }

  private:
    std::string Value;
};
