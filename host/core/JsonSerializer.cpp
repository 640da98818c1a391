#include "core/JsonSerializer.h"

#include "core/JsonEscape.h"

#include <cmath>
#include <cstdio>

namespace
{
template <class TJson> class TWriter
{
  public:
    TWriter(std::string& InOut, bool bInPretty) : Out(InOut), bPretty(bInPretty) {}

    void Write(const TJson& Value, int Depth)
    {
        switch (Value.type())
        {
        case nlohmann::json::value_t::object:
            WriteObject(Value, Depth);
            break;
        case nlohmann::json::value_t::array:
            WriteArray(Value, Depth);
            break;
        case nlohmann::json::value_t::string:
            JsonEscape::AppendQuoted(Out, Value.template get_ref<const std::string&>());
            break;
        case nlohmann::json::value_t::boolean:
            Out += Value.template get<bool>() ? "true" : "false";
            break;
        case nlohmann::json::value_t::number_integer:
            Out += std::to_string(Value.template get<int64_t>());
            break;
        case nlohmann::json::value_t::number_unsigned:
            Out += std::to_string(Value.template get<uint64_t>());
            break;
        case nlohmann::json::value_t::number_float:
            Out += FJsonSerializer::FormatNumber(Value.template get<double>());
            break;
        default:
            Out += "null";
            break; // null, discarded and binary values
        }
    }

  private:
    void NewLine(int Depth)
    {
        if (bPretty)
        {
            Out += "\r\n";
            Out.append(static_cast<size_t>(Depth), '\t');
        }
    }

    void WriteObject(const TJson& Value, int Depth)
    {
        Out += '{';
        if (Value.empty())
        {
            Out += '}';
            return;
        }
        bool bFirst = true;
        for (auto It = Value.begin(); It != Value.end(); ++It)
        {
            if (!bFirst)
            {
                Out += ',';
            }
            bFirst = false;
            NewLine(Depth + 1);
            JsonEscape::AppendQuoted(Out, It.key());
            Out += bPretty ? ": " : ":";
            Write(It.value(), Depth + 1);
        }
        NewLine(Depth);
        Out += '}';
    }

    void WriteArray(const TJson& Value, int Depth)
    {
        Out += '[';
        if (Value.empty())
        {
            Out += ']';
            return;
        }
        bool bFirst = true;
        for (const TJson& Element : Value)
        {
            if (!bFirst)
            {
                Out += ',';
            }
            bFirst = false;
            NewLine(Depth + 1);
            Write(Element, Depth + 1);
        }
        NewLine(Depth);
        Out += ']';
    }

    std::string& Out;
    bool bPretty;
};
} // namespace

std::string FJsonSerializer::FormatNumber(double Value)
{
    if (!std::isfinite(Value))
    {
        return "null";
    }
    char Buffer[40];
    std::snprintf(Buffer, sizeof(Buffer), "%.17g", Value);
    return Buffer;
}

std::string FJsonSerializer::Serialize(const FJsonValue& Value, EJsonPrintPolicy Policy)
{
    std::string Out;
    TWriter<FJsonValue>(Out, Policy == EJsonPrintPolicy::Pretty).Write(Value, 0);
    return Out;
}

std::string FJsonSerializer::Serialize(const nlohmann::json& Value, EJsonPrintPolicy Policy)
{
    std::string Out;
    TWriter<nlohmann::json>(Out, Policy == EJsonPrintPolicy::Pretty).Write(Value, 0);
    return Out;
}
