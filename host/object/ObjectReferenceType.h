#pragma once

// The type of a strong reference to objects of a class known only at run time (a class a script names as a
// property's type), as TypeOf<UStaticMesh*>() is for a class known when compiling.

class FPropertyType;
class UClass;

// One descriptor per class, alive for the process; null for a null class.
const FPropertyType* ObjectReferenceTypeOf(UClass* Class);
