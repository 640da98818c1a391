#include "lidar/PointCloudFileReader.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>

namespace PointCloudFileReader
{
namespace
{
bool Fail(std::string& OutError, const std::string& Source, const std::string& Message)
{
    OutError = Source + ": " + Message;
    return false;
}

std::optional<double> ParseNumber(std::string_view Text)
{
    if (!Text.empty() && Text.front() == '+')
    {
        Text.remove_prefix(1);
    }
    double Value = 0.0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size() || Text.empty())
    {
        return std::nullopt;
    }
    return Value;
}

// Splits on spaces, tabs and (for XYZ) commas.
std::vector<std::string_view> Split(std::string_view Line, bool bCommas)
{
    std::vector<std::string_view> Words;
    size_t Start = 0;
    auto IsSeparator = [&](char C) { return C == ' ' || C == '\t' || C == '\r' || (bCommas && C == ','); };
    while (Start < Line.size())
    {
        while (Start < Line.size() && IsSeparator(Line[Start]))
        {
            ++Start;
        }
        size_t End = Start;
        while (End < Line.size() && !IsSeparator(Line[End]))
        {
            ++End;
        }
        if (End > Start)
        {
            Words.push_back(Line.substr(Start, End - Start));
        }
        Start = End;
    }
    return Words;
}

// A colour channel: integer types hold 0 .. 255, floating types 0 .. 1.
uint8_t ToChannel(double Value, bool bFloating)
{
    const double Scaled = bFloating ? Value * 255.0 : Value;
    if (!std::isfinite(Scaled))
    {
        return 0;
    }
    return static_cast<uint8_t>(std::lround(std::clamp(Scaled, 0.0, 255.0)));
}

// ---- PLY ----

enum class EPlyType : uint8_t
{
    Int8,
    UInt8,
    Int16,
    UInt16,
    Int32,
    UInt32,
    Float32,
    Float64,
};

std::optional<EPlyType> ParsePlyType(std::string_view Name)
{
    static const std::pair<std::string_view, EPlyType> Types[] = {
        {"char", EPlyType::Int8},      {"int8", EPlyType::Int8},       {"uchar", EPlyType::UInt8},
        {"uint8", EPlyType::UInt8},    {"short", EPlyType::Int16},     {"int16", EPlyType::Int16},
        {"ushort", EPlyType::UInt16},  {"uint16", EPlyType::UInt16},   {"int", EPlyType::Int32},
        {"int32", EPlyType::Int32},    {"uint", EPlyType::UInt32},     {"uint32", EPlyType::UInt32},
        {"float", EPlyType::Float32},  {"float32", EPlyType::Float32}, {"double", EPlyType::Float64},
        {"float64", EPlyType::Float64}};
    for (const auto& [TypeName, Type] : Types)
    {
        if (Name == TypeName)
        {
            return Type;
        }
    }
    return std::nullopt;
}

size_t PlyTypeSize(EPlyType Type)
{
    switch (Type)
    {
    case EPlyType::Int8:
    case EPlyType::UInt8:
        return 1;
    case EPlyType::Int16:
    case EPlyType::UInt16:
        return 2;
    case EPlyType::Int32:
    case EPlyType::UInt32:
    case EPlyType::Float32:
        return 4;
    case EPlyType::Float64:
        return 8;
    }
    return 0;
}

bool IsFloating(EPlyType Type)
{
    return Type == EPlyType::Float32 || Type == EPlyType::Float64;
}

struct FPlyProperty
{
    std::string Name;
    EPlyType Type = EPlyType::Float32;
    bool bList = false;
    EPlyType CountType = EPlyType::UInt8;
};

struct FPlyElement
{
    std::string Name;
    uint64_t Count = 0;
    std::vector<FPlyProperty> Properties;
};

struct FPlyHeader
{
    bool bBinary = false;
    std::vector<FPlyElement> Elements;
    size_t BodyOffset = 0;
};

bool ParsePlyHeader(std::string_view Text, const std::string& Source, FPlyHeader& Out, std::string& OutError)
{
    size_t Cursor = 0;
    int32_t LineNumber = 0;
    bool bFormat = false;
    auto NextLine = [&](std::string_view& Line)
    {
        if (Cursor >= Text.size())
        {
            return false;
        }
        const size_t End = Text.find('\n', Cursor);
        Line = Text.substr(Cursor, End == std::string_view::npos ? std::string_view::npos : End - Cursor);
        Cursor = End == std::string_view::npos ? Text.size() : End + 1;
        if (!Line.empty() && Line.back() == '\r')
        {
            Line.remove_suffix(1);
        }
        ++LineNumber;
        return true;
    };
    auto AtLine = [&](const std::string& Message)
    { return Fail(OutError, Source, "header line " + std::to_string(LineNumber) + ": " + Message); };

    std::string_view Line;
    if (!NextLine(Line) || Line != "ply")
    {
        return Fail(OutError, Source, "not a PLY file (the first line is not \"ply\")");
    }
    while (NextLine(Line))
    {
        const std::vector<std::string_view> Words = Split(Line, false);
        if (Words.empty() || Words[0] == "comment" || Words[0] == "obj_info")
        {
            continue;
        }
        if (Words[0] == "end_header")
        {
            if (!bFormat)
            {
                return AtLine("the header names no format");
            }
            Out.BodyOffset = Cursor;
            return true;
        }
        if (Words[0] == "format")
        {
            if (bFormat || Words.size() != 3 || Words[2] != "1.0")
            {
                return AtLine("expected one \"format <ascii|binary_little_endian> 1.0\" line");
            }
            if (Words[1] == "ascii")
            {
                Out.bBinary = false;
            }
            else if (Words[1] == "binary_little_endian")
            {
                Out.bBinary = true;
            }
            else if (Words[1] == "binary_big_endian")
            {
                return AtLine("binary big-endian PLY files are not supported");
            }
            else
            {
                return AtLine("unknown format '" + std::string(Words[1]) + "'");
            }
            bFormat = true;
        }
        else if (Words[0] == "element")
        {
            if (Words.size() != 3)
            {
                return AtLine("expected \"element <name> <count>\"");
            }
            uint64_t Count = 0;
            const auto [End, Error] =
                std::from_chars(Words[2].data(), Words[2].data() + Words[2].size(), Count);
            if (Error != std::errc() || End != Words[2].data() + Words[2].size())
            {
                return AtLine("the element count '" + std::string(Words[2]) + "' is not a whole number");
            }
            Out.Elements.push_back(FPlyElement{std::string(Words[1]), Count, {}});
        }
        else if (Words[0] == "property")
        {
            if (Out.Elements.empty())
            {
                return AtLine("a property before any element");
            }
            FPlyProperty Property;
            if (Words.size() == 5 && Words[1] == "list")
            {
                const std::optional<EPlyType> CountType = ParsePlyType(Words[2]);
                const std::optional<EPlyType> ItemType = ParsePlyType(Words[3]);
                if (!CountType || !ItemType || IsFloating(*CountType))
                {
                    return AtLine("expected \"property list <integer type> <type> <name>\"");
                }
                Property = FPlyProperty{std::string(Words[4]), *ItemType, true, *CountType};
            }
            else if (Words.size() == 3 && Words[1] != "list")
            {
                const std::optional<EPlyType> Type = ParsePlyType(Words[1]);
                if (!Type)
                {
                    return AtLine("unknown property type '" + std::string(Words[1]) + "'");
                }
                Property = FPlyProperty{std::string(Words[2]), *Type, false, EPlyType::UInt8};
            }
            else
            {
                return AtLine(
                    "expected \"property <type> <name>\" or \"property list <type> <type> <name>\"");
            }
            Out.Elements.back().Properties.push_back(std::move(Property));
        }
        else
        {
            return AtLine("unknown keyword '" + std::string(Words[0]) + "'");
        }
    }
    return Fail(OutError, Source, "the header has no end_header line");
}

// Reads one value of the body at a time, in text or little-endian binary.
class FPlyBodyReader
{
  public:
    FPlyBodyReader(std::span<const uint8_t> InBody, bool bInBinary) : Body(InBody), bBinary(bInBinary) {}

    // False at the end of the body; bBadNumber set for a word that is not a number.
    bool Read(EPlyType Type, double& OutValue)
    {
        return bBinary ? ReadBinary(Type, OutValue) : ReadText(OutValue);
    }
    bool bBadNumber = false;
    std::string BadWord;
    size_t Remaining() const { return Body.size() - Cursor; }

  private:
    bool ReadBinary(EPlyType Type, double& OutValue)
    {
        const size_t Size = PlyTypeSize(Type);
        if (Body.size() - Cursor < Size)
        {
            return false;
        }
        const uint8_t* At = Body.data() + Cursor;
        Cursor += Size;
        switch (Type)
        {
        case EPlyType::Int8:
            OutValue = Load<int8_t>(At);
            break;
        case EPlyType::UInt8:
            OutValue = Load<uint8_t>(At);
            break;
        case EPlyType::Int16:
            OutValue = Load<int16_t>(At);
            break;
        case EPlyType::UInt16:
            OutValue = Load<uint16_t>(At);
            break;
        case EPlyType::Int32:
            OutValue = Load<int32_t>(At);
            break;
        case EPlyType::UInt32:
            OutValue = Load<uint32_t>(At);
            break;
        case EPlyType::Float32:
            OutValue = Load<float>(At);
            break;
        case EPlyType::Float64:
            OutValue = Load<double>(At);
            break;
        }
        return true;
    }

    bool ReadText(double& OutValue)
    {
        while (Cursor < Body.size() && std::isspace(Body[Cursor]))
        {
            ++Cursor;
        }
        const size_t Start = Cursor;
        while (Cursor < Body.size() && !std::isspace(Body[Cursor]))
        {
            ++Cursor;
        }
        if (Cursor == Start)
        {
            return false;
        }
        const std::string_view Word(reinterpret_cast<const char*>(Body.data() + Start), Cursor - Start);
        const std::optional<double> Value = ParseNumber(Word);
        if (!Value)
        {
            bBadNumber = true;
            BadWord = std::string(Word.substr(0, 40));
            return false;
        }
        OutValue = *Value;
        return true;
    }

    // The platform is little-endian, as the binary format is.
    template <typename T> static double Load(const uint8_t* At)
    {
        T Value;
        std::memcpy(&Value, At, sizeof(T));
        return static_cast<double>(Value);
    }

    std::span<const uint8_t> Body;
    bool bBinary = false;
    size_t Cursor = 0;
};

int32_t FindProperty(const FPlyElement& Element, std::string_view Name)
{
    for (size_t Index = 0; Index < Element.Properties.size(); ++Index)
    {
        if (!Element.Properties[Index].bList && Element.Properties[Index].Name == Name)
        {
            return static_cast<int32_t>(Index);
        }
    }
    return -1;
}
} // namespace

bool ParsePly(std::span<const uint8_t> Bytes, const std::string& Source, FPointCloudFileData& OutData,
              std::string& OutError)
{
    OutData = FPointCloudFileData();
    FPlyHeader Header;
    const std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    if (!ParsePlyHeader(Text, Source, Header, OutError))
    {
        return false;
    }
    const auto Vertex = std::find_if(Header.Elements.begin(), Header.Elements.end(),
                                     [](const FPlyElement& Element) { return Element.Name == "vertex"; });
    if (Vertex == Header.Elements.end())
    {
        return Fail(OutError, Source, "the header declares no vertex element");
    }
    const int32_t Axes[3] = {FindProperty(*Vertex, "x"), FindProperty(*Vertex, "y"),
                             FindProperty(*Vertex, "z")};
    if (Axes[0] < 0 || Axes[1] < 0 || Axes[2] < 0)
    {
        return Fail(OutError, Source, "the vertex element lacks one of the properties x, y and z");
    }
    const int32_t Channels[3] = {FindProperty(*Vertex, "red"), FindProperty(*Vertex, "green"),
                                 FindProperty(*Vertex, "blue")};
    const bool bColors = Channels[0] >= 0 && Channels[1] >= 0 && Channels[2] >= 0;

    FPlyBodyReader Reader(Bytes.subspan(Header.BodyOffset), Header.bBinary);
    FPointCloudFileData Data;
    // Reserve no more than the body could hold, whatever the header claims: each vertex row takes at least
    // its values' bytes (binary) or a character and a separator per value (text).
    size_t MinRowBytes = 0;
    for (const FPlyProperty& Property : Vertex->Properties)
    {
        MinRowBytes += Header.bBinary ? PlyTypeSize(Property.bList ? Property.CountType : Property.Type) : 2;
    }
    const size_t Reserve = static_cast<size_t>(
        std::min<uint64_t>(Vertex->Count, Reader.Remaining() / std::max<size_t>(MinRowBytes, 1)));
    Data.Positions.reserve(Reserve);
    if (bColors)
    {
        Data.Colors.reserve(Reserve);
    }
    std::vector<double> Row;
    for (auto Element = Header.Elements.begin(); Element != Header.Elements.end(); ++Element)
    {
        const bool bVertex = Element == Vertex;
        for (uint64_t RowIndex = 0; RowIndex < Element->Count; ++RowIndex)
        {
            Row.assign(Element->Properties.size(), 0.0);
            for (size_t PropertyIndex = 0; PropertyIndex < Element->Properties.size(); ++PropertyIndex)
            {
                const FPlyProperty& Property = Element->Properties[PropertyIndex];
                double Value = 0.0;
                bool bRead = Reader.Read(Property.bList ? Property.CountType : Property.Type, Value);
                if (bRead && Property.bList)
                {
                    if (Value < 0 || Value != std::floor(Value))
                    {
                        return Fail(OutError, Source,
                                    "element " + Element->Name + " row " + std::to_string(RowIndex) +
                                        ": the list length of " + Property.Name + " is not a count");
                    }
                    for (uint64_t Item = 0; bRead && Item < static_cast<uint64_t>(Value); ++Item)
                    {
                        double Ignored = 0.0;
                        bRead = Reader.Read(Property.Type, Ignored);
                    }
                }
                if (!bRead)
                {
                    if (Reader.bBadNumber)
                    {
                        return Fail(OutError, Source,
                                    "element " + Element->Name + " row " + std::to_string(RowIndex) + ": '" +
                                        Reader.BadWord + "' is not a number");
                    }
                    return Fail(OutError, Source,
                                "the body is truncated: element " + Element->Name + " ends after " +
                                    std::to_string(RowIndex) + " of " + std::to_string(Element->Count) +
                                    " rows");
                }
                Row[PropertyIndex] = Value;
            }
            if (!bVertex)
            {
                continue;
            }
            const FVector Position(Row[static_cast<size_t>(Axes[0])], Row[static_cast<size_t>(Axes[1])],
                                   Row[static_cast<size_t>(Axes[2])]);
            if (!std::isfinite(Position.X) || !std::isfinite(Position.Y) || !std::isfinite(Position.Z))
            {
                return Fail(OutError, Source,
                            "vertex " + std::to_string(RowIndex) + " has a coordinate that is not finite");
            }
            Data.Positions.push_back(Position);
            if (bColors)
            {
                auto Channel = [&](int32_t Index)
                {
                    const FPlyProperty& Property = Vertex->Properties[static_cast<size_t>(Index)];
                    return ToChannel(Row[static_cast<size_t>(Index)], IsFloating(Property.Type));
                };
                Data.Colors.emplace_back(Channel(Channels[0]), Channel(Channels[1]), Channel(Channels[2]),
                                         255);
            }
        }
        if (bVertex)
        {
            break; // elements after the vertices are not needed
        }
    }
    OutData = std::move(Data);
    return true;
}

bool ParseXyz(std::span<const uint8_t> Bytes, const std::string& Source, FPointCloudFileData& OutData,
              std::string& OutError)
{
    OutData = FPointCloudFileData();
    FPointCloudFileData Data;
    const std::string_view Text(reinterpret_cast<const char*>(Bytes.data()), Bytes.size());
    size_t Columns = 0;
    size_t Cursor = 0;
    for (int32_t LineNumber = 1; Cursor < Text.size(); ++LineNumber)
    {
        const size_t End = std::min(Text.find('\n', Cursor), Text.size());
        const std::string_view Line = Text.substr(Cursor, End - Cursor);
        Cursor = End + 1;
        const std::vector<std::string_view> Words = Split(Line, true);
        if (Words.empty() || Words[0].starts_with('#') || Words[0].starts_with("//"))
        {
            continue;
        }
        auto AtLine = [&](const std::string& Message)
        { return Fail(OutError, Source, "line " + std::to_string(LineNumber) + ": " + Message); };
        if (Words.size() < 3)
        {
            return AtLine("expected at least three values (x y z)");
        }
        if (Columns == 0)
        {
            Columns = Words.size();
        }
        else if (Words.size() != Columns)
        {
            return AtLine(std::to_string(Words.size()) + " values where the first point has " +
                          std::to_string(Columns));
        }
        double Values[6] = {};
        const size_t Used = Columns >= 6 ? 6 : 3;
        for (size_t Index = 0; Index < Used; ++Index)
        {
            const std::optional<double> Value = ParseNumber(Words[Index]);
            if (!Value || !std::isfinite(*Value))
            {
                return AtLine("'" + std::string(Words[Index].substr(0, 40)) + "' is not a finite number");
            }
            Values[Index] = *Value;
        }
        Data.Positions.emplace_back(Values[0], Values[1], Values[2]);
        if (Used == 6)
        {
            Data.Colors.emplace_back(ToChannel(Values[3], false), ToChannel(Values[4], false),
                                     ToChannel(Values[5], false), 255);
        }
    }
    OutData = std::move(Data);
    return true;
}

bool ReadFile(const std::string& Path, FPointCloudFileData& OutData, std::string& OutError)
{
    OutData = FPointCloudFileData();
    std::string Extension;
    if (const size_t Dot = Path.find_last_of('.'); Dot != std::string::npos)
    {
        Extension = Path.substr(Dot);
        std::transform(Extension.begin(), Extension.end(), Extension.begin(),
                       [](unsigned char C) { return static_cast<char>(std::tolower(C)); });
    }
    if (Extension != ".ply" && Extension != ".xyz")
    {
        return Fail(OutError, Path, "not a point cloud file (expected .ply or .xyz)");
    }
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        return Fail(OutError, Path, "cannot be read");
    }
    const std::vector<uint8_t> Bytes((std::istreambuf_iterator<char>(File)),
                                     std::istreambuf_iterator<char>());
    if (File.bad())
    {
        return Fail(OutError, Path, "cannot be read");
    }
    return Extension == ".ply" ? ParsePly(Bytes, Path, OutData, OutError)
                               : ParseXyz(Bytes, Path, OutData, OutError);
}
} // namespace PointCloudFileReader
