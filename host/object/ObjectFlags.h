#pragma once

// Flag sets of objects, classes, packages, properties and functions.

#include <cstdint>

#define TARVIX_ENUM_FLAGS(Enum)                                                                              \
    constexpr Enum operator|(Enum A, Enum B)                                                                 \
    {                                                                                                        \
        return Enum(static_cast<uint64_t>(A) | static_cast<uint64_t>(B));                                    \
    }                                                                                                        \
    constexpr Enum operator&(Enum A, Enum B)                                                                 \
    {                                                                                                        \
        return Enum(static_cast<uint64_t>(A) & static_cast<uint64_t>(B));                                    \
    }                                                                                                        \
    constexpr Enum operator~(Enum A)                                                                         \
    {                                                                                                        \
        return Enum(~static_cast<uint64_t>(A));                                                              \
    }                                                                                                        \
    constexpr Enum& operator|=(Enum& A, Enum B)                                                              \
    {                                                                                                        \
        return A = A | B;                                                                                    \
    }                                                                                                        \
    constexpr Enum& operator&=(Enum& A, Enum B)                                                              \
    {                                                                                                        \
        return A = A & B;                                                                                    \
    }

enum EObjectFlags : uint32_t
{
    RF_NoFlags = 0,
    RF_Public = 1 << 0,        // visible outside its package
    RF_Standalone = 1 << 1,    // kept even when nothing refers to it (assets)
    RF_Transactional = 1 << 3, // edits are recorded by an open transaction
    RF_ClassDefaultObject = 1 << 4,
    RF_ArchetypeObject = 1 << 5,
    RF_Transient = 1 << 6, // never saved
    RF_DefaultSubObject = 1 << 18,
    RF_WasLoaded = 1 << 19,
};
TARVIX_ENUM_FLAGS(EObjectFlags)

enum EClassFlags : uint32_t
{
    CLASS_None = 0,
    CLASS_Abstract = 1 << 0,
    CLASS_Transient = 1 << 3, // objects of this class are never saved
    CLASS_Deprecated = 1 << 25,
};
TARVIX_ENUM_FLAGS(EClassFlags)

enum EPackageFlags : uint32_t
{
    PKG_None = 0,
    PKG_NewlyCreated = 1 << 0,
    PKG_CompiledIn = 1 << 4,   // a /Script package
    PKG_PlayInEditor = 1 << 3, // a copy made for a play session
    PKG_ContainsMap = 1 << 17,
};
TARVIX_ENUM_FLAGS(EPackageFlags)

enum EPropertyFlags : uint64_t
{
    CPF_None = 0,
    CPF_Edit = 1 << 0,              // shown and editable in the details panel
    CPF_BlueprintVisible = 1 << 1,  // readable from scripts
    CPF_BlueprintReadOnly = 1 << 2, // scripts may read but not write
    CPF_Transient = 1 << 3,         // not saved, not recorded for undo
    CPF_EditConst = 1 << 4,         // shown but not editable
    CPF_Parm = 1 << 5,              // a function parameter
    CPF_OutParm = 1 << 6,
    CPF_ReturnParm = 1 << 7,
    CPF_ConstParm = 1 << 8,
    CPF_ReferenceParm = 1 << 9,
    CPF_AdvancedDisplay = 1 << 10,
    CPF_NonTransactional = 1 << 11, // saved but not recorded for undo
    CPF_SkipSerialization =
        1 << 12, // recorded for undo but not written to files (the file states it otherwise)
};
TARVIX_ENUM_FLAGS(EPropertyFlags)

constexpr EPropertyFlags CPF_DefaultEdit = CPF_Edit | CPF_BlueprintVisible;

enum EFunctionFlags : uint32_t
{
    FUNC_None = 0,
    FUNC_Final = 1,
    FUNC_Native = 2,
    FUNC_Public = 4,
    FUNC_Static = 8,
    FUNC_BlueprintCallable = 16, // callable from scripts and Blueprints
    FUNC_BlueprintPure = 32,
    FUNC_Const = 64, // a const member function: calling it leaves the object as it was
};
