#pragma once

// UEnum: a registered enumeration with its named values ("BLEND_Opaque" = 0, ...), reachable by name from
// level files, scripts and the details panel.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

class UEnum
{
  public:
    const std::string& GetName() const { return Name; }       // "BlendMode"
    const std::string& GetCppName() const { return CppName; } // "EBlendMode"
    const std::string& GetPackageName() const { return PackageName; }
    std::type_index GetTypeIndex() const { return Type; }

    const std::vector<std::pair<std::string, int64_t>>& GetEntries() const { return Entries; }
    int32_t NumEnums() const { return static_cast<int32_t>(Entries.size()); }
    // "BLEND_Opaque" for 0; "" when the value has no name.
    std::string GetNameByValue(int64_t Value) const;
    // By entry name, compared ignoring case ("BLEND_Translucent", "blend_translucent").
    std::optional<int64_t> GetValueByName(std::string_view EntryName) const;
    std::string GetMetadata(std::string_view Key, int32_t EntryIndex = -1) const;
    void SetMetadata(std::string Key, std::string Value, int32_t EntryIndex = -1);

    void AddEntry(std::string EntryName, int64_t Value);

    static UEnum* FindByType(std::type_index InType);
    static UEnum* Find(std::string_view Name); // "BlendMode" or "EBlendMode"
    static std::vector<UEnum*> GetAllEnums();
    static UEnum* RegisterEnum(std::string CppName, std::string PackageName, std::type_index Type);

  private:
    UEnum(std::string InCppName, std::string InPackageName, std::type_index InType);

    std::string Name;
    std::string CppName;
    std::string PackageName;
    std::type_index Type;
    std::vector<std::pair<std::string, int64_t>> Entries;
    std::map<std::pair<int32_t, std::string>, std::string> Metadata;
};
