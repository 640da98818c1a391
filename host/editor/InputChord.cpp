#include "editor/InputChord.h"

#include <vector>

std::string FInputChord::ToString() const
{
    if (Key.GetFName().IsNone())
    {
        return {};
    }
    std::string Text;
    const auto Add = [&Text](bool bHeld, const char* Name)
    {
        if (bHeld)
        {
            Text += Name;
            Text += '+';
        }
    };
    Add(bShift, "Shift");
    Add(bCtrl, "Ctrl");
    Add(bAlt, "Alt");
    Add(bCmd, "Cmd");
    return Text + Key.ToString();
}

namespace
{
std::string_view Trimmed(std::string_view Text)
{
    while (!Text.empty() && (Text.front() == ' ' || Text.front() == '\t'))
    {
        Text.remove_prefix(1);
    }
    while (!Text.empty() && (Text.back() == ' ' || Text.back() == '\t'))
    {
        Text.remove_suffix(1);
    }
    return Text;
}

// The chord's flag that a modifier word names, or null for a word that is no modifier.
bool* ModifierFlag(FInputChord& Chord, std::string_view Word)
{
    if (FName::Equals(Word, "Shift"))
    {
        return &Chord.bShift;
    }
    if (FName::Equals(Word, "Ctrl") || FName::Equals(Word, "Control"))
    {
        return &Chord.bCtrl;
    }
    if (FName::Equals(Word, "Alt"))
    {
        return &Chord.bAlt;
    }
    if (FName::Equals(Word, "Cmd") || FName::Equals(Word, "Command"))
    {
        return &Chord.bCmd;
    }
    return nullptr;
}
} // namespace

FInputChordParse ParseInputChord(std::string_view Text)
{
    const std::string Quoted = "'" + std::string(Text) + "'";
    std::vector<std::string_view> Words;
    for (size_t Start = 0;;)
    {
        const size_t Plus = Text.find('+', Start);
        Words.push_back(Trimmed(Text.substr(Start, Plus == std::string_view::npos ? Plus : Plus - Start)));
        if (Plus == std::string_view::npos)
        {
            break;
        }
        Start = Plus + 1;
    }

    FInputChord Chord;
    for (size_t Index = 0; Index < Words.size(); ++Index)
    {
        const std::string_view Word = Words[Index];
        if (Word.empty())
        {
            return {std::nullopt, "The chord " + Quoted + " has an empty part; write it like Shift+Alt+Left"};
        }
        const bool bLast = Index + 1 == Words.size();
        if (bool* Flag = ModifierFlag(Chord, Word); Flag && !bLast)
        {
            if (*Flag)
            {
                return {std::nullopt,
                        "The chord " + Quoted + " names the modifier " + std::string(Word) + " twice"};
            }
            *Flag = true;
            continue;
        }
        if (!bLast)
        {
            return {std::nullopt,
                    "The chord " + Quoted + " has '" + std::string(Word) +
                        "' where a modifier (Shift, Ctrl, Alt, Cmd) belongs; the key comes last"};
        }
        const FKey Key = EKeys::GetKeyByName(Word);
        if (!Key.IsValid())
        {
            return {std::nullopt, "The chord " + Quoted + " ends in '" + std::string(Word) +
                                      "', which is no key name (keys are named like M, Enter, Left, PageUp)"};
        }
        Chord.Key = Key;
    }
    return {Chord, {}};
}
