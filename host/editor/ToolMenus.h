#pragma once
// Tool menus: named menus with sections and entries. Everything added is recorded with an owner so
// a module can remove all it added in one call. Start-up callbacks run once the menu system is ready
// (when the "ToolMenus" module has started), or at once when it is ready already. Game thread only.

#include "editor/SlateIcon.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Identifies who added a menu entry or a start-up callback: an object's address or a name.
class FToolMenuOwner
{
  public:
    FToolMenuOwner() = default;
    FToolMenuOwner(const void* InPointer) : Pointer(InPointer) {}
    FToolMenuOwner(std::string InName) : Name(std::move(InName)) {}
    FToolMenuOwner(const char* InName) : Name(InName) {}
    bool IsSet() const { return Pointer != nullptr || !Name.empty(); }
    bool operator==(const FToolMenuOwner& Other) const
    {
        return Pointer == Other.Pointer && Name == Other.Name;
    }

  private:
    const void* Pointer = nullptr;
    std::string Name;
};

// While alive, everything added to menus is recorded with this owner.
class FToolMenuOwnerScoped
{
  public:
    explicit FToolMenuOwnerScoped(FToolMenuOwner Owner);
    ~FToolMenuOwnerScoped();
    FToolMenuOwnerScoped(const FToolMenuOwnerScoped&) = delete;
    FToolMenuOwnerScoped& operator=(const FToolMenuOwnerScoped&) = delete;
};

struct FUIAction
{
    FUIAction() = default;
    explicit FUIAction(std::function<void()> InExecute) : ExecuteAction(std::move(InExecute)) {}
    std::function<void()> ExecuteAction;
};

struct FToolMenuEntry
{
    std::string Name;
    std::string Label;
    std::string ToolTip;
    FSlateIcon Icon;
    FUIAction Action;
    FToolMenuOwner Owner;
};

struct FToolMenuSection
{
    std::string Name;
    std::string Label;
    FToolMenuOwner Owner;
    std::vector<FToolMenuEntry> Blocks;

    FToolMenuEntry& AddMenuEntry(const std::string& EntryName, const std::string& EntryLabel,
                                 const std::string& EntryToolTip, const FSlateIcon& EntryIcon,
                                 const FUIAction& EntryAction);
    const FToolMenuEntry* FindEntry(const std::string& EntryName) const;
};

class UToolMenu
{
  public:
    explicit UToolMenu(std::string InMenuName) : MenuName(std::move(InMenuName)) {}
    const std::string& GetMenuName() const { return MenuName; }
    FToolMenuSection& FindOrAddSection(const std::string& SectionName);
    FToolMenuSection* FindSection(const std::string& SectionName);
    const std::vector<FToolMenuSection>& GetSections() const { return Sections; }

  private:
    friend class UToolMenus;
    std::string MenuName;
    std::vector<FToolMenuSection> Sections;
};

class UToolMenus
{
  public:
    // The menu system, or null before the "ToolMenus" module has started or after it shut down.
    static UToolMenus* Get();
    static bool IsToolMenuUIEnabled() { return Get() != nullptr; }

    // Runs Callback once the menu system is ready (at once if it is). Owner is the key for removal.
    static void RegisterStartupCallback(std::function<void()> Callback, FToolMenuOwner Owner = {});
    // Drops the start-up callbacks of Owner that have not run yet.
    static void UnRegisterStartupCallback(const FToolMenuOwner& Owner);
    // Removes every section and entry Owner added (sections keep other owners' entries).
    static void UnregisterOwner(const FToolMenuOwner& Owner);

    UToolMenu* RegisterMenu(const std::string& Name);
    void RemoveMenu(const std::string& Name);
    // The named menu for adding to, or null when no such menu is registered.
    UToolMenu* ExtendMenu(const std::string& Name);
    UToolMenu* FindMenu(const std::string& Name);
    bool IsMenuRegistered(const std::string& Name) const;

    // Runs an entry's action as a click would; false when there is no such entry.
    bool ExecuteEntry(const std::string& MenuName, const std::string& SectionName,
                      const std::string& EntryName);

    // Used by the "ToolMenus" module.
    static void StartMenuSystem();
    static void StopMenuSystem();

    ~UToolMenus();

  private:
    std::vector<std::unique_ptr<UToolMenu>> Menus;
};
