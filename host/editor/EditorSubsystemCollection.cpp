#include "editor/EditorSubsystemCollection.h"

#include "editor/EditorSubsystems.h"
#include "object/Class.h"
#include "object/Package.h"

#include <algorithm>

FEditorSubsystemCollection::~FEditorSubsystemCollection()
{
    DeinitializeAll();
}

UEditorSubsystem* FEditorSubsystemCollection::Get(const UClass* Class)
{
    if (!Class || !Class->IsChildOf(UEditorSubsystem::StaticClass()) || !Class->CanCreateObject())
    {
        return nullptr;
    }
    const auto Found = std::find_if(Subsystems.begin(), Subsystems.end(),
                                    [Class](const auto& Entry) { return Entry.first == Class; });
    if (Found != Subsystems.end() && IsValid(Found->second))
    {
        return Found->second;
    }
    UEditorSubsystem* Subsystem = Cast<UEditorSubsystem>(
        NewObject(GetTransientPackage(), const_cast<UClass*>(Class), NAME_None, RF_Transient));
    if (!Subsystem)
    {
        return nullptr;
    }
    Subsystem->AddToRoot();
    if (Found != Subsystems.end())
    {
        Found->second = Subsystem;
    }
    else
    {
        Subsystems.emplace_back(Class, Subsystem);
    }
    Subsystem->Initialize();
    return Subsystem;
}

void FEditorSubsystemCollection::CreateAll()
{
    for (const UClass* Class : UClass::GetAllClasses())
    {
        Get(Class);
    }
}

template <class FMatches> void FEditorSubsystemCollection::Release(FMatches Matches)
{
    for (size_t Index = Subsystems.size(); Index-- > 0;)
    {
        if (Index >= Subsystems.size() || !Matches(Subsystems[Index].first))
        {
            continue;
        }
        UEditorSubsystem* Subsystem = Subsystems[Index].second;
        Subsystems.erase(Subsystems.begin() + static_cast<std::ptrdiff_t>(Index));
        if (IsValid(Subsystem))
        {
            Subsystem->Deinitialize();
            Subsystem->RemoveFromRoot();
            Subsystem->MarkAsGarbage();
        }
    }
}

void FEditorSubsystemCollection::DeinitializeModule(const std::string& ModuleName)
{
    const std::string Package = "/Script/" + ModuleName;
    Release([&Package](const UClass* Class) { return Class->GetPackageName() == Package; });
}

void FEditorSubsystemCollection::DeinitializeAll()
{
    Release([](const UClass*) { return true; });
}
