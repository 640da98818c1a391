#include "object/EditCondition.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace
{
enum class ETokenKind
{
    Identifier, // a name, true, false, or an enum entry (EEnum::Entry)
    Integer,
    Operator, // ! && || == != < <= > >= ( )
    End,
};

struct FToken
{
    ETokenKind Kind = ETokenKind::End;
    std::string Text;
    size_t Offset = 0;
};

bool IsNameChar(char C)
{
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_';
}

bool Tokenize(std::string_view Text, std::vector<FToken>& Tokens, std::string& Error)
{
    size_t At = 0;
    while (At < Text.size())
    {
        const char C = Text[At];
        if (std::isspace(static_cast<unsigned char>(C)))
        {
            ++At;
            continue;
        }
        FToken Token;
        Token.Offset = At;
        if (std::isalpha(static_cast<unsigned char>(C)) || C == '_')
        {
            size_t End = At;
            while (End < Text.size() && (IsNameChar(Text[End]) ||
                                         (Text[End] == ':' && End + 1 < Text.size() && Text[End + 1] == ':')))
            {
                End += Text[End] == ':' ? 2 : 1;
            }
            Token.Kind = ETokenKind::Identifier;
            Token.Text = std::string(Text.substr(At, End - At));
        }
        else if (std::isdigit(static_cast<unsigned char>(C)) ||
                 (C == '-' && At + 1 < Text.size() && std::isdigit(static_cast<unsigned char>(Text[At + 1]))))
        {
            size_t End = At + 1;
            while (End < Text.size() && std::isdigit(static_cast<unsigned char>(Text[End])))
            {
                ++End;
            }
            Token.Kind = ETokenKind::Integer;
            Token.Text = std::string(Text.substr(At, End - At));
        }
        else
        {
            static constexpr std::string_view Operators[] = {
                "&&", "||", "==", "!=", "<=", ">=", "<", ">", "!", "(", ")"};
            for (std::string_view Operator : Operators)
            {
                if (Text.substr(At, Operator.size()) == Operator)
                {
                    Token.Kind = ETokenKind::Operator;
                    Token.Text = std::string(Operator);
                    break;
                }
            }
            if (Token.Kind != ETokenKind::Operator)
            {
                Error = "unexpected '" + std::string(1, C) + "' at " + std::to_string(At);
                return false;
            }
        }
        At = Token.Offset + Token.Text.size();
        Tokens.push_back(std::move(Token));
    }
    FToken End;
    End.Offset = Text.size();
    Tokens.push_back(End);
    return true;
}

// Recursive descent over the tokens; evaluates as it parses, and keeps parsing after a false operand so that
// every name is checked whatever the values are.
class FParser
{
  public:
    FParser(std::vector<FToken> InTokens, const FEditConditionLookup& InLookup)
        : Tokens(std::move(InTokens)), Lookup(InLookup)
    {
    }

    bool Parse(bool& bOutValue, std::string& OutError)
    {
        if (!Or(bOutValue))
        {
            OutError = Error;
            return false;
        }
        if (Peek().Kind != ETokenKind::End)
        {
            OutError = Unexpected("the end");
            return false;
        }
        return true;
    }

  private:
    const FToken& Peek() const { return Tokens[Position]; }
    const FToken& Next() { return Tokens[Position < Tokens.size() - 1 ? Position++ : Position]; }
    bool Accept(std::string_view Operator)
    {
        if (Peek().Kind == ETokenKind::Operator && Peek().Text == Operator)
        {
            ++Position;
            return true;
        }
        return false;
    }
    std::string Unexpected(std::string_view Expected) const
    {
        const FToken& Token = Peek();
        return "expected " + std::string(Expected) + " at " + std::to_string(Token.Offset) + ", found " +
               (Token.Kind == ETokenKind::End ? std::string("the end") : "'" + Token.Text + "'");
    }
    bool Fail(std::string Why)
    {
        Error = std::move(Why);
        return false;
    }

    bool Or(bool& bValue)
    {
        if (!And(bValue))
        {
            return false;
        }
        while (Accept("||"))
        {
            bool bRight = false;
            if (!And(bRight))
            {
                return false;
            }
            bValue = bValue || bRight;
        }
        return true;
    }

    bool And(bool& bValue)
    {
        if (!Unary(bValue))
        {
            return false;
        }
        while (Accept("&&"))
        {
            bool bRight = false;
            if (!Unary(bRight))
            {
                return false;
            }
            bValue = bValue && bRight;
        }
        return true;
    }

    bool Unary(bool& bValue)
    {
        if (Accept("!"))
        {
            if (!Unary(bValue))
            {
                return false;
            }
            bValue = !bValue;
            return true;
        }
        if (Accept("("))
        {
            if (!Or(bValue))
            {
                return false;
            }
            return Accept(")") ? true : Fail(Unexpected("')'"));
        }
        return Term(bValue);
    }

    bool Term(bool& bValue)
    {
        const FToken Name = Peek();
        if (Name.Kind != ETokenKind::Identifier)
        {
            return Fail(Unexpected("a property name, true or false"));
        }
        Next();
        if (Name.Text == "true" || Name.Text == "false")
        {
            bValue = Name.Text == "true";
            return true;
        }
        std::string LookupError;
        const std::optional<FEditConditionOperand> Operand = Lookup(Name.Text, LookupError);
        if (!Operand)
        {
            return Fail(LookupError.empty() ? "unknown property '" + Name.Text + "'" : LookupError);
        }
        static constexpr std::string_view Comparisons[] = {"==", "!=", "<=", ">=", "<", ">"};
        std::string Comparison;
        for (std::string_view Candidate : Comparisons)
        {
            if (Accept(Candidate))
            {
                Comparison = Candidate;
                break;
            }
        }
        if (Comparison.empty())
        {
            if (Operand->Kind != FEditConditionOperand::EKind::Bool)
            {
                return Fail("'" + Name.Text + "' is not a bool: compare it with a value");
            }
            bValue = Operand->Value != 0;
            return true;
        }
        int64_t Literal = 0;
        if (!ReadLiteral(Name.Text, *Operand, Literal))
        {
            return false;
        }
        if (Operand->Kind == FEditConditionOperand::EKind::Bool && Comparison != "==" && Comparison != "!=")
        {
            return Fail("'" + Name.Text + "' is a bool: only == and != compare it");
        }
        const int64_t Left = Operand->Value;
        bValue = Comparison == "=="   ? Left == Literal
                 : Comparison == "!=" ? Left != Literal
                 : Comparison == "<"  ? Left < Literal
                 : Comparison == "<=" ? Left <= Literal
                 : Comparison == ">"  ? Left > Literal
                                      : Left >= Literal;
        return true;
    }

    bool ReadLiteral(const std::string& Name, const FEditConditionOperand& Operand, int64_t& OutValue)
    {
        const FToken Literal = Peek();
        using EKind = FEditConditionOperand::EKind;
        if (Literal.Kind == ETokenKind::Integer && Operand.Kind != EKind::Bool)
        {
            Next();
            const char* Begin = Literal.Text.data();
            const auto [End, Code] = std::from_chars(Begin, Begin + Literal.Text.size(), OutValue);
            return Code == std::errc() ? true : Fail("'" + Literal.Text + "' is out of range");
        }
        if (Literal.Kind == ETokenKind::Identifier && Operand.Kind == EKind::Bool &&
            (Literal.Text == "true" || Literal.Text == "false"))
        {
            Next();
            OutValue = Literal.Text == "true" ? 1 : 0;
            return true;
        }
        if (Literal.Kind == ETokenKind::Identifier && Operand.Kind == EKind::Enum && Operand.EnumValue)
        {
            Next();
            const size_t Scope = Literal.Text.rfind("::");
            const std::string Entry =
                Scope == std::string::npos ? Literal.Text : Literal.Text.substr(Scope + 2);
            if (const std::optional<int64_t> Value = Operand.EnumValue(Entry))
            {
                OutValue = *Value;
                return true;
            }
            return Fail("'" + Literal.Text + "' is not an entry of the enum of '" + Name + "'");
        }
        const char* Wanted = Operand.Kind == EKind::Bool      ? "true or false"
                             : Operand.Kind == EKind::Integer ? "an integer"
                                                              : "an integer or an entry of its enum";
        return Fail(Unexpected(std::string(Wanted) + " to compare '" + Name + "' with"));
    }

    std::vector<FToken> Tokens;
    size_t Position = 0;
    const FEditConditionLookup& Lookup;
    std::string Error;
};
} // namespace

namespace FEditCondition
{
FEditConditionResult Evaluate(std::string_view Condition, const FEditConditionLookup& Lookup)
{
    FEditConditionResult Result;
    std::vector<FToken> Tokens;
    if (!Tokenize(Condition, Tokens, Result.Error))
    {
        return Result;
    }
    if (Tokens.size() == 1)
    {
        Result.Error = "the condition is empty";
        return Result;
    }
    FParser Parser(std::move(Tokens), Lookup);
    Result.bOk = Parser.Parse(Result.bValue, Result.Error);
    return Result;
}
} // namespace FEditCondition
