#include "meshimport/GltfPrecheck.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace
{
// The deepest nesting of arrays and objects in Json, counted without recursion; stops past Limit.
uint32_t NestingDepth(const std::string& Json, uint32_t Limit)
{
    uint32_t Depth = 0;
    uint32_t Deepest = 0;
    bool bInString = false;
    for (size_t I = 0; I < Json.size(); ++I)
    {
        const char C = Json[I];
        if (bInString)
        {
            if (C == '\\')
            {
                ++I;
            }
            else if (C == '"')
            {
                bInString = false;
            }
            continue;
        }
        if (C == '"')
        {
            bInString = true;
        }
        else if (C == '[' || C == '{')
        {
            Deepest = std::max(Deepest, ++Depth);
            if (Deepest > Limit)
            {
                return Deepest;
            }
        }
        else if ((C == ']' || C == '}') && Depth > 0)
        {
            --Depth;
        }
    }
    return Deepest;
}

bool ReadJsonText(const std::string& Path, bool bBinary, std::string& OutJson, std::string& OutError)
{
    std::ifstream File(Path, std::ios::binary);
    if (!File)
    {
        OutError = "the file cannot be read";
        return false;
    }
    if (!bBinary)
    {
        OutJson.assign(std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>());
        return true;
    }
    // Header (magic, version, length), then the first chunk: its length, its type ("JSON"), its bytes.
    unsigned char Head[20];
    if (!File.read(reinterpret_cast<char*>(Head), sizeof(Head)) || std::memcmp(Head + 16, "JSON", 4) != 0)
    {
        return true; // not a well-formed container: left to the reader, which refuses it
    }
    const uint32_t Length =
        uint32_t(Head[12]) | uint32_t(Head[13]) << 8 | uint32_t(Head[14]) << 16 | uint32_t(Head[15]) << 24;
    OutJson.resize(Length);
    File.read(OutJson.data(), Length);
    OutJson.resize(static_cast<size_t>(File.gcount()));
    return true;
}

// The longest parent-to-child chain of glTF nodes, walked with an explicit stack; cycles and bad indices are
// left to the reader, which refuses them. Stops past Limit.
uint32_t NodeDepth(const nlohmann::json& Nodes, uint32_t Limit)
{
    const size_t Count = Nodes.size();
    std::vector<std::vector<size_t>> Children(Count);
    std::vector<bool> IsChild(Count, false);
    for (size_t N = 0; N < Count; ++N)
    {
        const nlohmann::json& Node = Nodes[N];
        if (!Node.is_object())
        {
            continue;
        }
        const auto List = Node.find("children");
        if (List == Node.end() || !List->is_array())
        {
            continue;
        }
        for (const nlohmann::json& Child : *List)
        {
            if (Child.is_number_unsigned() && Child.get<uint64_t>() < Count)
            {
                Children[N].push_back(Child.get<size_t>());
                IsChild[Child.get<size_t>()] = true;
            }
        }
    }
    uint32_t Deepest = 0;
    std::vector<bool> Visited(Count, false);
    std::vector<std::pair<size_t, uint32_t>> Stack;
    for (size_t Root = 0; Root < Count; ++Root)
    {
        if (IsChild[Root])
        {
            continue;
        }
        Stack.push_back({Root, 1});
        while (!Stack.empty())
        {
            const auto [Node, Depth] = Stack.back();
            Stack.pop_back();
            if (Visited[Node])
            {
                continue;
            }
            Visited[Node] = true;
            Deepest = std::max(Deepest, Depth);
            if (Deepest > Limit)
            {
                return Deepest;
            }
            for (size_t Child : Children[Node])
            {
                Stack.push_back({Child, Depth + 1});
            }
        }
    }
    return Deepest;
}
using FJson = nlohmann::json;

// The unsigned integer Object[Key], Default when absent; false when present and not an unsigned integer.
bool UnsignedMember(const FJson& Object, const char* Key, uint64_t Default, uint64_t& Out)
{
    const auto Found = Object.find(Key);
    if (Found == Object.end())
    {
        Out = Default;
        return true;
    }
    if (!Found->is_number_unsigned())
    {
        return false;
    }
    Out = Found->get<uint64_t>();
    return true;
}

uint32_t ComponentBytes(uint64_t ComponentType)
{
    switch (ComponentType)
    {
    case 5120:
    case 5121:
        return 1; // BYTE, UNSIGNED_BYTE
    case 5122:
    case 5123:
        return 2; // SHORT, UNSIGNED_SHORT
    case 5125:
    case 5126:
        return 4; // UNSIGNED_INT, FLOAT
    default:
        return 0;
    }
}

uint32_t ComponentCount(const std::string& Type)
{
    static const std::pair<const char*, uint32_t> Types[] = {
        {"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4}, {"MAT2", 4}, {"MAT3", 9}, {"MAT4", 16}};
    for (const auto& [Name, Count] : Types)
    {
        if (Type == Name)
        {
            return Count;
        }
    }
    return 0;
}

// The decoded length of a base64 data URI's payload, or false when it is not well-formed base64.
bool DataUriLength(const std::string& Uri, uint64_t& OutLength)
{
    const size_t Marker = Uri.find(";base64,");
    if (Marker == std::string::npos)
    {
        return false;
    }
    const size_t Start = Marker + 8;
    const size_t Length = Uri.size() - Start;
    size_t Padding = 0;
    for (size_t I = Start; I < Uri.size(); ++I)
    {
        const char C = Uri[I];
        const bool bAlphabet = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') ||
                               C == '+' || C == '/';
        if (C == '=' && I + 2 >= Uri.size() && Uri.size() - I <= 2)
        {
            ++Padding;
            continue;
        }
        if (!bAlphabet || Padding > 0)
        {
            return false;
        }
    }
    if (Length % 4 != 0)
    {
        return false;
    }
    OutLength = Length / 4 * 3 - Padding;
    return true;
}

// What is wrong with a mesh primitive's accessor Index used as Use ("POSITION", "indices"), or empty.
std::string CheckAccessor(const FJson& Document, const FJson& IndexValue, const std::string& Use)
{
    const FJson& Accessors = Document.contains("accessors") ? Document["accessors"] : FJson();
    if (!IndexValue.is_number_unsigned() || !Accessors.is_array() ||
        IndexValue.get<uint64_t>() >= Accessors.size())
    {
        return "names no accessor of the file";
    }
    const uint64_t Index = IndexValue.get<uint64_t>();
    const FJson& Accessor = Accessors[Index];
    const std::string Name = "accessor " + std::to_string(Index);
    if (!Accessor.is_object())
    {
        return Name + " is not an object";
    }
    uint64_t ComponentType = 0, Count = 0, ByteOffset = 0;
    if (!UnsignedMember(Accessor, "componentType", 0, ComponentType) || ComponentBytes(ComponentType) == 0)
    {
        return Name + " has no valid componentType (5120, 5121, 5122, 5123, 5125 or 5126)";
    }
    const std::string Type =
        Accessor.value("type", FJson()).is_string() ? Accessor["type"].get<std::string>() : "";
    if (ComponentCount(Type) == 0)
    {
        return Name + " has no valid type (SCALAR, VEC2, VEC3, VEC4, MAT2, MAT3 or MAT4)";
    }
    if (!UnsignedMember(Accessor, "count", 0, Count) || Count == 0)
    {
        return Name + " has no valid count (a whole number of at least 1)";
    }
    if (!UnsignedMember(Accessor, "byteOffset", 0, ByteOffset))
    {
        return Name + " has a byteOffset that is not a whole number";
    }
    const bool bVertexFloat3 = Use == "POSITION" || Use == "NORMAL";
    if (bVertexFloat3 && (Type != "VEC3" || ComponentType != 5126))
    {
        return Name + " holds " + Type + " of componentType " + std::to_string(ComponentType) + ", where " +
               Use + " must be VEC3 of floats (5126)";
    }
    if (Use.rfind("TEXCOORD_", 0) == 0 &&
        (Type != "VEC2" || (ComponentType != 5126 && ComponentType != 5121 && ComponentType != 5123)))
    {
        return Name + " holds " + Type + " of componentType " + std::to_string(ComponentType) + ", where " +
               Use + " must be VEC2 of floats (5126), unsigned bytes (5121) or unsigned shorts (5123)";
    }
    if (Use == "indices" &&
        (Type != "SCALAR" || (ComponentType != 5121 && ComponentType != 5123 && ComponentType != 5125)))
    {
        return Name + " holds " + Type + " of componentType " + std::to_string(ComponentType) +
               ", where indices must be SCALAR unsigned bytes, shorts or ints (5121, 5123, 5125)";
    }
    const auto ViewIndex = Accessor.find("bufferView");
    if (ViewIndex == Accessor.end())
    {
        return {}; // all zeros, as glTF defines it
    }
    const FJson& Views = Document.contains("bufferViews") ? Document["bufferViews"] : FJson();
    if (!ViewIndex->is_number_unsigned() || !Views.is_array() || ViewIndex->get<uint64_t>() >= Views.size() ||
        !Views[ViewIndex->get<size_t>()].is_object())
    {
        return Name + " names no buffer view of the file";
    }
    const FJson& View = Views[ViewIndex->get<size_t>()];
    uint64_t ViewLength = 0, ViewOffset = 0, Stride = 0, BufferIndex = 0;
    if (!UnsignedMember(View, "byteLength", 0, ViewLength) ||
        !UnsignedMember(View, "byteOffset", 0, ViewOffset) ||
        !UnsignedMember(View, "byteStride", 0, Stride) ||
        !UnsignedMember(View, "buffer", UINT64_MAX, BufferIndex))
    {
        return "buffer view " + std::to_string(ViewIndex->get<uint64_t>()) +
               " has a buffer, byteLength, byteOffset or byteStride that is not a whole number";
    }
    const uint64_t Element = uint64_t(ComponentBytes(ComponentType)) * ComponentCount(Type);
    const uint64_t Step = Stride == 0 ? Element : Stride;
    // Count is at most what the view could hold, so the products below cannot overflow.
    if (Count > ViewLength || ByteOffset > ViewLength ||
        ByteOffset + Step * (Count - 1) + Element > ViewLength)
    {
        return Name + " does not fit its buffer view: " + std::to_string(Count) + " elements of " +
               std::to_string(Element) + " bytes from byte " + std::to_string(ByteOffset) +
               " need more than its " + std::to_string(ViewLength) + " bytes";
    }
    const FJson& Buffers = Document.contains("buffers") ? Document["buffers"] : FJson();
    if (!Buffers.is_array() || BufferIndex >= Buffers.size() || !Buffers[BufferIndex].is_object())
    {
        return "buffer view " + std::to_string(ViewIndex->get<uint64_t>()) + " names no buffer of the file";
    }
    const FJson& Buffer = Buffers[BufferIndex];
    uint64_t BufferLength = 0;
    if (!UnsignedMember(Buffer, "byteLength", 0, BufferLength) || ViewOffset > BufferLength ||
        ViewLength > BufferLength - ViewOffset)
    {
        return "buffer view " + std::to_string(ViewIndex->get<uint64_t>()) + " does not fit buffer " +
               std::to_string(BufferIndex);
    }
    const auto Uri = Buffer.find("uri");
    if (Uri != Buffer.end() && Uri->is_string() && Uri->get_ref<const std::string&>().rfind("data:", 0) == 0)
    {
        uint64_t Decoded = 0;
        if (!DataUriLength(Uri->get_ref<const std::string&>(), Decoded))
        {
            return "buffer " + std::to_string(BufferIndex) + " is a data URI whose base64 is malformed";
        }
        if (Decoded < BufferLength)
        {
            return "buffer " + std::to_string(BufferIndex) + " is a data URI of " + std::to_string(Decoded) +
                   " bytes, fewer than its byteLength of " + std::to_string(BufferLength);
        }
    }
    return {};
}

// Every accessor a mesh primitive uses, checked; false with "meshes/0/primitives/0/attributes/POSITION: ...".
bool CheckMeshAccessors(const FJson& Document, std::string& OutError)
{
    const auto Meshes = Document.find("meshes");
    if (Meshes == Document.end() || !Meshes->is_array())
    {
        return true;
    }
    for (size_t M = 0; M < Meshes->size(); ++M)
    {
        const FJson& Mesh = (*Meshes)[M];
        if (!Mesh.is_object() || !Mesh.contains("primitives") || !Mesh["primitives"].is_array())
        {
            continue;
        }
        const FJson& Primitives = Mesh["primitives"];
        for (size_t P = 0; P < Primitives.size(); ++P)
        {
            const FJson& Primitive = Primitives[P];
            if (!Primitive.is_object())
            {
                continue;
            }
            const std::string Place =
                "meshes/" + std::to_string(M) + "/primitives/" + std::to_string(P) + "/";
            if (Primitive.contains("indices"))
            {
                if (std::string Why = CheckAccessor(Document, Primitive["indices"], "indices"); !Why.empty())
                {
                    OutError = Place + "indices: " + Why;
                    return false;
                }
            }
            if (!Primitive.contains("attributes") || !Primitive["attributes"].is_object())
            {
                continue;
            }
            for (const auto& [Attribute, Index] : Primitive["attributes"].items())
            {
                if (std::string Why = CheckAccessor(Document, Index, Attribute); !Why.empty())
                {
                    OutError = Place + "attributes/" + Attribute.substr(0, 64) + ": " + Why;
                    return false;
                }
            }
        }
    }
    return true;
}
} // namespace

bool PrecheckGltfFile(const std::string& Path, bool bBinary, std::string& OutError)
{
    std::string Json;
    if (!ReadJsonText(Path, bBinary, Json, OutError))
    {
        return false;
    }
    if (NestingDepth(Json, MaxGltfJsonNesting) > MaxGltfJsonNesting)
    {
        OutError = "its JSON nests arrays and objects more than " + std::to_string(MaxGltfJsonNesting) +
                   " deep; deeper files are refused";
        return false;
    }
    const nlohmann::json Document = nlohmann::json::parse(Json, nullptr, false);
    if (Document.is_discarded() || !Document.is_object())
    {
        return true; // the reader words what is wrong with it
    }
    const auto Nodes = Document.find("nodes");
    if (Nodes != Document.end() && Nodes->is_array() &&
        NodeDepth(*Nodes, MaxGltfNodeDepth) > MaxGltfNodeDepth)
    {
        OutError = "its node hierarchy is more than " + std::to_string(MaxGltfNodeDepth) +
                   " nodes deep; deeper hierarchies are refused";
        return false;
    }
    return CheckMeshAccessors(Document, OutError);
}
