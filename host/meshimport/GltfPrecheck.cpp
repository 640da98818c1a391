#include "meshimport/GltfPrecheck.h"

#include <nlohmann/json.hpp>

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
    const uint32_t Length = uint32_t(Head[12]) | uint32_t(Head[13]) << 8 | uint32_t(Head[14]) << 16 |
                            uint32_t(Head[15]) << 24;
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
    if (Nodes != Document.end() && Nodes->is_array() && NodeDepth(*Nodes, MaxGltfNodeDepth) > MaxGltfNodeDepth)
    {
        OutError = "its node hierarchy is more than " + std::to_string(MaxGltfNodeDepth) +
                   " nodes deep; deeper hierarchies are refused";
        return false;
    }
    return true;
}
