#pragma once

// The editor engine's subsystems: one object per concrete UEditorSubsystem class, made when the engine has
// initialised (or on first use for a module loaded later) and deinitialised, in reverse order of creation,
// when the module that defines its class shuts down or the engine goes, whichever comes first.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class UClass;
class UEditorSubsystem;

class FEditorSubsystemCollection
{
  public:
    FEditorSubsystemCollection() = default;
    ~FEditorSubsystemCollection(); // deinitialises every subsystem left
    FEditorSubsystemCollection(const FEditorSubsystemCollection&) = delete;
    FEditorSubsystemCollection& operator=(const FEditorSubsystemCollection&) = delete;

    // The subsystem of Class, made and initialised on first use; null for a class that is not a concrete
    // editor subsystem.
    UEditorSubsystem* Get(const UClass* Class);
    // Makes the subsystem of every registered editor subsystem class.
    void CreateAll();
    // Deinitialises and releases the subsystems whose classes the module defines (classes of the package
    // "/Script/<ModuleName>").
    void DeinitializeModule(const std::string& ModuleName);
    void DeinitializeAll();
    int32_t Num() const { return static_cast<int32_t>(Subsystems.size()); }

  private:
    // Deinitialises and releases the entries for which Matches(class) holds, newest first.
    template <class FMatches> void Release(FMatches Matches);
    std::vector<std::pair<const UClass*, UEditorSubsystem*>> Subsystems; // in creation order
};
