#pragma once

// FName: an identifier (object names, component names, tags). Compared ignoring ASCII case, as the editor
// does; the text keeps the case it was made with. NAME_None is the empty name.

#include <cstddef>
#include <string>
#include <string_view>

class FName
{
  public:
    FName() = default;
    FName(const char* InText) : Text(InText ? InText : "") { Normalize(); }
    FName(std::string InText) : Text(std::move(InText)) { Normalize(); }
    FName(std::string_view InText) : Text(InText) { Normalize(); }

    const std::string& ToString() const { return Text; }
    bool IsNone() const { return Text.empty(); }

    // Case-insensitive (ASCII) comparison.
    bool operator==(const FName& Other) const { return Equals(Text, Other.Text); }
    bool operator!=(const FName& Other) const { return !(*this == Other); }
    bool operator<(const FName& Other) const { return Compare(Text, Other.Text) < 0; }

    static bool Equals(std::string_view A, std::string_view B)
    {
        return A.size() == B.size() && Compare(A, B) == 0;
    }
    static int Compare(std::string_view A, std::string_view B)
    {
        const size_t Count = A.size() < B.size() ? A.size() : B.size();
        for (size_t Index = 0; Index < Count; ++Index)
        {
            const int Left = Lower(A[Index]);
            const int Right = Lower(B[Index]);
            if (Left != Right)
            {
                return Left < Right ? -1 : 1;
            }
        }
        return A.size() == B.size() ? 0 : (A.size() < B.size() ? -1 : 1);
    }
    static std::string ToLower(std::string_view Value)
    {
        std::string Lowered(Value);
        for (char& Character : Lowered)
        {
            Character = static_cast<char>(Lower(Character));
        }
        return Lowered;
    }

  private:
    static int Lower(char Character)
    {
        return (Character >= 'A' && Character <= 'Z') ? Character - 'A' + 'a'
                                                      : static_cast<unsigned char>(Character);
    }
    // "None" is the empty name.
    void Normalize()
    {
        if (Equals(Text, "None"))
        {
            Text.clear();
        }
    }

    std::string Text;
};

inline const FName NAME_None;

struct FNameHash
{
    size_t operator()(const FName& Name) const
    {
        return std::hash<std::string>()(FName::ToLower(Name.ToString()));
    }
};
