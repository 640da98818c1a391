#include "editor/ToolMenus.h"

#include <algorithm>

namespace
{
struct FStartupCallback
{
    std::function<void()> Callback;
    FToolMenuOwner Owner;
};

std::unique_ptr<UToolMenus>& Instance()
{
    static std::unique_ptr<UToolMenus> Menus;
    return Menus;
}

std::vector<FStartupCallback>& PendingCallbacks()
{
    static std::vector<FStartupCallback> Callbacks;
    return Callbacks;
}

std::vector<FToolMenuOwner>& OwnerStack()
{
    static std::vector<FToolMenuOwner> Stack;
    return Stack;
}

FToolMenuOwner CurrentOwner()
{
    return OwnerStack().empty() ? FToolMenuOwner() : OwnerStack().back();
}
} // namespace

FToolMenuOwnerScoped::FToolMenuOwnerScoped(FToolMenuOwner Owner)
{
    OwnerStack().push_back(std::move(Owner));
}

FToolMenuOwnerScoped::~FToolMenuOwnerScoped()
{
    OwnerStack().pop_back();
}

FToolMenuEntry& FToolMenuSection::AddMenuEntry(const std::string& EntryName, const std::string& EntryLabel,
                                               const std::string& EntryToolTip, const FSlateIcon& EntryIcon,
                                               const FUIAction& EntryAction)
{
    auto Existing = std::find_if(Blocks.begin(), Blocks.end(),
                                 [&](const FToolMenuEntry& E) { return E.Name == EntryName; });
    FToolMenuEntry Entry{EntryName, EntryLabel, EntryToolTip, EntryIcon, EntryAction, CurrentOwner()};
    if (Existing != Blocks.end())
    {
        *Existing = std::move(Entry);
        return *Existing;
    }
    Blocks.push_back(std::move(Entry));
    return Blocks.back();
}

const FToolMenuEntry* FToolMenuSection::FindEntry(const std::string& EntryName) const
{
    auto It = std::find_if(Blocks.begin(), Blocks.end(),
                           [&](const FToolMenuEntry& E) { return E.Name == EntryName; });
    return It == Blocks.end() ? nullptr : &*It;
}

FToolMenuSection& UToolMenu::FindOrAddSection(const std::string& SectionName)
{
    if (FToolMenuSection* Found = FindSection(SectionName))
    {
        return *Found;
    }
    Sections.push_back(FToolMenuSection{SectionName, std::string(), CurrentOwner(), {}});
    return Sections.back();
}

FToolMenuSection* UToolMenu::FindSection(const std::string& SectionName)
{
    auto It = std::find_if(Sections.begin(), Sections.end(),
                           [&](const FToolMenuSection& S) { return S.Name == SectionName; });
    return It == Sections.end() ? nullptr : &*It;
}

UToolMenus::~UToolMenus() = default;

UToolMenus* UToolMenus::Get()
{
    return Instance().get();
}

void UToolMenus::StartMenuSystem()
{
    if (!Instance())
    {
        Instance() = std::make_unique<UToolMenus>();
    }
    // Callbacks may register further callbacks; those run at once since the system is ready now.
    std::vector<FStartupCallback> Ready;
    Ready.swap(PendingCallbacks());
    for (const FStartupCallback& Pending : Ready)
    {
        if (Pending.Callback)
        {
            Pending.Callback();
        }
    }
}

void UToolMenus::StopMenuSystem()
{
    Instance().reset();
}

void UToolMenus::RegisterStartupCallback(std::function<void()> Callback, FToolMenuOwner Owner)
{
    if (Get())
    {
        if (Callback)
        {
            Callback();
        }
        return;
    }
    PendingCallbacks().push_back(FStartupCallback{std::move(Callback), std::move(Owner)});
}

void UToolMenus::UnRegisterStartupCallback(const FToolMenuOwner& Owner)
{
    auto& Pending = PendingCallbacks();
    Pending.erase(std::remove_if(Pending.begin(), Pending.end(),
                                 [&](const FStartupCallback& C) { return C.Owner == Owner; }),
                  Pending.end());
}

void UToolMenus::UnregisterOwner(const FToolMenuOwner& Owner)
{
    UToolMenus* Menus = Get();
    if (!Menus || !Owner.IsSet())
    {
        return;
    }
    for (auto& Menu : Menus->Menus)
    {
        for (FToolMenuSection& Section : Menu->Sections)
        {
            auto& Blocks = Section.Blocks;
            Blocks.erase(std::remove_if(Blocks.begin(), Blocks.end(),
                                        [&](const FToolMenuEntry& E) { return E.Owner == Owner; }),
                         Blocks.end());
        }
        auto& Sections = Menu->Sections;
        Sections.erase(std::remove_if(Sections.begin(), Sections.end(),
                                      [&](const FToolMenuSection& S)
                                      { return S.Owner == Owner && S.Blocks.empty(); }),
                       Sections.end());
    }
}

UToolMenu* UToolMenus::RegisterMenu(const std::string& Name)
{
    if (UToolMenu* Existing = FindMenu(Name))
    {
        return Existing;
    }
    Menus.push_back(std::make_unique<UToolMenu>(Name));
    return Menus.back().get();
}

void UToolMenus::RemoveMenu(const std::string& Name)
{
    Menus.erase(
        std::remove_if(Menus.begin(), Menus.end(), [&](const auto& M) { return M->MenuName == Name; }),
        Menus.end());
}

UToolMenu* UToolMenus::ExtendMenu(const std::string& Name)
{
    return FindMenu(Name);
}

UToolMenu* UToolMenus::FindMenu(const std::string& Name)
{
    auto It = std::find_if(Menus.begin(), Menus.end(), [&](const auto& M) { return M->MenuName == Name; });
    return It == Menus.end() ? nullptr : It->get();
}

bool UToolMenus::IsMenuRegistered(const std::string& Name) const
{
    return std::any_of(Menus.begin(), Menus.end(), [&](const auto& M) { return M->MenuName == Name; });
}

bool UToolMenus::ExecuteEntry(const std::string& MenuName, const std::string& SectionName,
                              const std::string& EntryName)
{
    UToolMenu* Menu = FindMenu(MenuName);
    FToolMenuSection* Section = Menu ? Menu->FindSection(SectionName) : nullptr;
    const FToolMenuEntry* Entry = Section ? Section->FindEntry(EntryName) : nullptr;
    if (!Entry || !Entry->Action.ExecuteAction)
    {
        return false;
    }
    const std::function<void()> Action = Entry->Action.ExecuteAction;
    Action();
    return true;
}
