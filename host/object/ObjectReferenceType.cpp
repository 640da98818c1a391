#include "object/ObjectReferenceType.h"

#include "object/Class.h"
#include "object/TypeOf.h"

#include <map>
#include <memory>
#include <mutex>

namespace
{
class FObjectReferenceType : public TypeDetail::TTypeBase<UObject*>
{
  public:
    explicit FObjectReferenceType(UClass* InClass)
        : TTypeBase<UObject*>(EPropertyKind::Object), Class(InClass)
    {
    }
    UClass* GetClass() const override { return Class; }
    nlohmann::json ToValue(const void* Value, EValueFormOptions Options) const override
    {
        return TypeDetail::ObjectToValue(*static_cast<UObject* const*>(Value), Options);
    }
    bool FromValue(const nlohmann::json& Form, void* Value, std::string& Error) const override
    {
        UObject* Object = nullptr;
        if (!TypeDetail::ObjectFromValue(Form, Class, Object, Error))
        {
            return false;
        }
        if (Object && !Object->IsA(Class))
        {
            Error = "the object is not a " + GetDisplayName();
            return false;
        }
        *static_cast<UObject**>(Value) = Object;
        return true;
    }
    void VisitReferences(void* Value, const FReferenceVisitor& Visitor) const override
    {
        UObject*& Slot = *static_cast<UObject**>(Value);
        Visitor(Slot);
        if (Slot && !Slot->IsA(Class))
        {
            Slot = nullptr;
        }
    }
    bool HasStrongReferences() const override { return true; }

  protected:
    std::string GetLeafDisplayName() const override { return Class->GetCppName() + "*"; }

  private:
    UClass* Class;
};

// Kept through the process's exit: the last garbage collection still reads the descriptors.
struct FReferenceTypes
{
    std::mutex Mutex;
    std::map<const UClass*, std::unique_ptr<FObjectReferenceType>> Types;
    static FReferenceTypes& Get()
    {
        static auto* const Types = new FReferenceTypes();
        return *Types;
    }
};
} // namespace

const FPropertyType* ObjectReferenceTypeOf(UClass* Class)
{
    if (!Class)
    {
        return nullptr;
    }
    FReferenceTypes& Types = FReferenceTypes::Get();
    std::lock_guard Lock(Types.Mutex);
    std::unique_ptr<FObjectReferenceType>& Type = Types.Types[Class];
    if (!Type)
    {
        Type = std::make_unique<FObjectReferenceType>(Class);
    }
    return Type.get();
}
