// The world's script-callable functions, called the way the Python layer calls them: found by script name on
// the class or a super class, with value-form arguments keyed by parameter name (defaulted ones left out).

#include "WorldFixture.h"
#include "object/Class.h"
#include "object/Package.h"
#include "object/PropertyEdit.h"
#include "object/ScriptNames.h"
#include "object/Transaction.h"
#include "world/Actor.h"
#include "world/Material.h"
#include "world/MaterialInstanceConstant.h"
#include "world/StaticMesh.h"
#include "world/StaticMeshActor.h"
#include "world/StaticMeshComponent.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

using nlohmann::json;

namespace
{
const UFunction* FindScriptFunction(const UClass* Class, std::string_view ScriptName)
{
    for (const UClass* Each = Class; Each; Each = Each->GetSuperClass())
    {
        for (const UFunction* Function : Each->GetFunctions())
        {
            if (Function->GetScriptName() == ScriptName)
            {
                return Function;
            }
        }
    }
    return nullptr;
}

FInvokeResult CallScript(UObject* Self, std::string_view ScriptName, const json& Args = json::object())
{
    const UFunction* Function = FindScriptFunction(Self->GetClass(), ScriptName);
    return Function ? Function->Call(Self, Args)
                    : FInvokeResult::Fail("no script function " + std::string(ScriptName));
}

json Vec(double X, double Y, double Z)
{
    return {{"X", X}, {"Y", Y}, {"Z", Z}};
}
json Rot(double Pitch, double Yaw, double Roll)
{
    return {{"Pitch", Pitch}, {"Yaw", Yaw}, {"Roll", Roll}};
}
FVector ToVector(const json& Form)
{
    return FVector(Form.at("X").get<double>(), Form.at("Y").get<double>(), Form.at("Z").get<double>());
}
// The paths of the objects in a returned list.
std::vector<std::string> Paths(const json& List)
{
    std::vector<std::string> Result;
    for (const json& Entry : List)
    {
        Result.push_back(Entry.at("$object").get<std::string>());
    }
    return Result;
}

struct FSignature
{
    const UClass* Class;
    const char* ScriptName;
    std::vector<std::string> Params; // script names, in order
};
} // namespace

TEST(ScriptingTest, FunctionsHaveTheEditorsScriptNamesParametersAndMetadata)
{
    const UClass* Actor = AActor::StaticClass();
    const UClass* Scene = USceneComponent::StaticClass();
    const UClass* Component = UActorComponent::StaticClass();
    const UClass* Primitive = UPrimitiveComponent::StaticClass();
    const UClass* Mesh = UStaticMesh::StaticClass();
    const UClass* Material = UMaterialInterface::StaticClass();
    const std::vector<std::string> Rules{"location_rule", "rotation_rule", "scale_rule"};
    const std::vector<std::string> Attach{"socket_name", "location_rule", "rotation_rule", "scale_rule",
                                          "weld_simulated_bodies"};
    auto With = [](std::vector<std::string> First, const std::vector<std::string>& Rest)
    {
        First.insert(First.end(), Rest.begin(), Rest.end());
        return First;
    };
    const std::vector<FSignature> Table{
        {Actor, "get_actor_label", {}},
        {Actor, "set_actor_label", {"new_actor_label", "mark_dirty"}},
        {Actor, "get_actor_location", {}},
        {Actor, "set_actor_location", {"new_location", "sweep", "teleport"}},
        {Actor, "get_actor_rotation", {}},
        {Actor, "set_actor_rotation", {"new_rotation", "teleport_physics"}},
        {Actor, "get_actor_transform", {}},
        {Actor, "set_actor_transform", {"new_transform", "sweep", "teleport"}},
        {Actor, "get_actor_scale3d", {}},
        {Actor, "set_actor_scale3d", {"new_scale3d"}},
        {Actor, "set_actor_location_and_rotation", {"new_location", "new_rotation", "sweep", "teleport"}},
        {Actor, "get_actor_forward_vector", {}},
        {Actor, "get_actor_right_vector", {}},
        {Actor, "get_actor_up_vector", {}},
        {Actor, "get_root_component", {}},
        {Actor, "get_components_by_class", {"component_class"}},
        {Actor, "get_component_by_class", {"component_class"}},
        {Actor, "get_folder_path", {}},
        {Actor, "set_folder_path", {"new_folder_path"}},
        {Actor, "is_hidden_ed", {}},
        {Actor, "set_is_temporarily_hidden_in_editor", {"is_hidden"}},
        {Actor, "actor_has_tag", {"tag"}},
        {Actor, "get_attach_parent_actor", {}},
        {Actor, "attach_to_actor", With({"parent_actor"}, Attach)},
        {Actor, "detach_from_actor", Rules},
        {Actor, "destroy_actor", {}},
        {Component, "get_owner", {}},
        {Component, "is_registered", {}},
        {Component, "component_has_tag", {"tag"}},
        {Component, "destroy_component", {"object"}},
        {Scene, "get_relative_transform", {}},
        {Scene, "set_relative_location", {"new_location", "sweep", "teleport"}},
        {Scene, "set_relative_rotation", {"new_rotation", "sweep", "teleport"}},
        {Scene, "set_relative_scale3d", {"new_scale3d"}},
        {Scene, "set_relative_transform", {"new_transform", "sweep", "teleport"}},
        {Scene, "get_world_location", {}},
        {Scene, "get_world_rotation", {}},
        {Scene, "get_world_scale", {}},
        {Scene, "get_world_transform", {}},
        {Scene, "set_world_location", {"new_location", "sweep", "teleport"}},
        {Scene, "set_world_rotation", {"new_rotation", "sweep", "teleport"}},
        {Scene, "set_world_transform", {"new_transform", "sweep", "teleport"}},
        {Scene, "get_attach_parent", {}},
        {Scene, "get_children_components", {"include_all_descendants"}},
        {Scene, "get_num_children_components", {}},
        {Scene, "attach_to_component", With({"parent"}, Attach)},
        {Scene, "detach_from_component", Rules},
        {Scene, "set_visibility", {"new_visibility", "propagate_to_children"}},
        {Scene, "is_visible", {}},
        {Scene, "set_hidden_in_game", {"new_hidden", "propagate_to_children"}},
        {Scene, "set_mobility", {"new_mobility"}},
        {Scene, "get_forward_vector", {}},
        {Scene, "get_right_vector", {}},
        {Scene, "get_up_vector", {}},
        {Primitive, "get_num_materials", {}},
        {Primitive, "get_material", {"element_index"}},
        {Primitive, "set_material", {"element_index", "material"}},
        {Primitive, "get_material_slot_names", {}},
        {UStaticMeshComponent::StaticClass(), "set_static_mesh", {"new_mesh"}},
        {Mesh, "get_num_lods", {}},
        {Mesh, "get_bounding_box", {}},
        {Mesh, "get_num_triangles", {"lod_index"}},
        {Mesh, "get_material", {"material_index"}},
        {Material, "get_base_material", {}},
        {Material, "get_blend_mode", {}},
    };
    for (const FSignature& Expected : Table)
    {
        SCOPED_TRACE(Expected.Class->GetName() + "." + Expected.ScriptName);
        const UFunction* Function = FindScriptFunction(Expected.Class, Expected.ScriptName);
        ASSERT_NE(Function, nullptr);
        EXPECT_TRUE(Function->IsScriptCallable());
        EXPECT_FALSE(Function->GetMetadata("Category").empty());
        EXPECT_FALSE(Function->GetMetadata("ToolTip").empty());
        std::vector<std::string> Params;
        for (const FProperty* Param : Function->GetParameters())
        {
            Params.push_back(Param->GetScriptName());
        }
        EXPECT_EQ(Params, Expected.Params);
    }
    // The values scripts read as properties.
    const std::vector<std::pair<const UClass*, const char*>> Properties{
        {Scene, "relative_location"},
        {Scene, "relative_rotation"},
        {Scene, "relative_scale3d"},
        {Actor, "tags"},
        {UStaticMeshComponent::StaticClass(), "static_mesh"},
        {Mesh, "static_materials"},
        {UMaterial::StaticClass(), "blend_mode"},
        {UMaterial::StaticClass(), "base_color"},
        {UMaterialInstanceConstant::StaticClass(), "parent"},
    };
    for (const auto& [Class, ScriptName] : Properties)
    {
        EXPECT_NE(Class->FindPropertyByScriptName(ScriptName), nullptr)
            << Class->GetName() << "." << ScriptName;
    }
}

TEST_F(WorldTest, ActorTransformAndIdentityThroughScripts)
{
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
    ASSERT_NE(Actor, nullptr);

    // Named arguments in any order; sweep is left to its default.
    FInvokeResult Result =
        CallScript(Actor, "set_actor_location", {{"bTeleport", true}, {"NewLocation", Vec(1, 2, 3)}});
    ASSERT_TRUE(Result.bOk) << Result.Error;
    EXPECT_EQ(Result.Value, true);
    EXPECT_TRUE(ToVector(CallScript(Actor, "get_actor_location").Value).Equals(FVector(1, 2, 3)));

    ASSERT_TRUE(CallScript(Actor, "set_actor_rotation", {{"NewRotation", Rot(0, 90, 0)}}).bOk);
    EXPECT_TRUE(ToVector(CallScript(Actor, "get_actor_forward_vector").Value).Equals(FVector(0, 1, 0), 1e-9));
    ASSERT_TRUE(CallScript(Actor, "set_actor_scale3d", {{"NewScale3D", Vec(2, 2, 2)}}).bOk);
    EXPECT_TRUE(Actor->GetActorScale3D().Equals(FVector(2, 2, 2)));
    ASSERT_TRUE(CallScript(Actor, "set_actor_location_and_rotation",
                           {{"NewLocation", Vec(5, 0, 0)}, {"NewRotation", Rot(0, 0, 0)}})
                    .bOk);
    EXPECT_TRUE(Actor->GetActorLocation().Equals(FVector(5, 0, 0)));
    EXPECT_NEAR(Actor->GetActorRotation().Yaw, 0.0, 1e-9);

    ASSERT_TRUE(CallScript(Actor, "set_actor_label", {{"NewActorLabel", "Crate"}}).bOk);
    EXPECT_EQ(CallScript(Actor, "get_actor_label").Value, "Crate");
    ASSERT_TRUE(CallScript(Actor, "set_folder_path", {{"NewFolderPath", "Props/Small"}}).bOk);
    EXPECT_EQ(CallScript(Actor, "get_folder_path").Value, "Props/Small");
    Actor->Tags.push_back("Spawned");
    EXPECT_EQ(CallScript(Actor, "actor_has_tag", {{"Tag", "spawned"}}).Value, true);
    EXPECT_EQ(CallScript(Actor, "get_root_component").Value.at("$object"),
              Actor->GetStaticMeshComponent()->GetPathName());

    // Without a root component a move reports false; a missing or mistyped argument is an error naming it.
    AActor* Bare = World->SpawnActor<AActor>();
    EXPECT_EQ(CallScript(Bare, "set_actor_location", {{"NewLocation", Vec(1, 1, 1)}}).Value, false);
    Result = CallScript(Actor, "set_actor_location", {{"bSweep", true}});
    EXPECT_FALSE(Result.bOk);
    EXPECT_NE(Result.Error.find("NewLocation"), std::string::npos) << Result.Error;
    Result = CallScript(Actor, "set_actor_location", {{"NewLocation", "here"}});
    EXPECT_FALSE(Result.bOk);
    EXPECT_NE(Result.Error.find("NewLocation"), std::string::npos) << Result.Error;
}

TEST_F(WorldTest, ScriptedSettersAreUndoneAsEditorEdits)
{
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(FVector(10, 20, 30));
    AStaticMeshActor* Other = World->SpawnActor<AStaticMeshActor>(FVector(0, 0, 500));
    ASSERT_TRUE(Actor && Other);
    UStaticMeshComponent* Root = Actor->GetStaticMeshComponent();
    USceneComponent* Pivot = NewObject<USceneComponent>(Actor, "Pivot", RF_Transactional);
    Pivot->SetupAttachment(Root);
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    UMaterial* Paint = NewObject<UMaterial>();
    const std::string OtherRoot = Other->GetRootComponent()->GetPathName();

    struct FCase
    {
        const char* Name;
        UObject* Self;
        const char* ScriptName;
        json Args;
        std::function<json()> Probe; // the state the call changes
    };
    const std::vector<FCase> Cases{
        {"location",
         Actor,
         "set_actor_location",
         {{"NewLocation", Vec(1, 2, 3)}},
         [&] { return CallScript(Actor, "get_actor_location").Value; }},
        {"label",
         Actor,
         "set_actor_label",
         {{"NewActorLabel", "Renamed"}},
         [&] { return json(Actor->GetActorLabel()); }},
        {"folder",
         Actor,
         "set_folder_path",
         {{"NewFolderPath", "Moved"}},
         [&] { return json(Actor->FolderPath.ToString()); }},
        {"hidden in game",
         Actor,
         "set_actor_hidden_in_game",
         {{"bNewHidden", true}},
         [&] { return json(Actor->IsHidden()); }},
        {"relative",
         Pivot,
         "set_relative_location",
         {{"NewLocation", Vec(0, 0, 9)}},
         [&] { return CallScript(Pivot, "get_world_location").Value; }},
        {"world rotation",
         Pivot,
         "set_world_rotation",
         {{"NewRotation", Rot(0, 45, 0)}},
         [&] { return CallScript(Pivot, "get_world_rotation").Value; }},
        {"visibility",
         Root,
         "set_visibility",
         {{"bNewVisibility", false}, {"bPropagateToChildren", true}},
         [&] {
             return json{Root->IsVisible(), Pivot->IsVisible()};
         }},
        {"mobility",
         Root,
         "set_mobility",
         {{"NewMobility", "Static"}},
         [&] { return json(static_cast<int>(Root->Mobility)); }},
        {"material",
         Root,
         "set_material",
         {{"ElementIndex", 0}, {"Material", Paint->GetPathName()}},
         [&] { return json(Root->GetMaterial(0) == Paint); }},
        {"mesh",
         Root,
         "set_static_mesh",
         {{"NewMesh", Mesh->GetPathName()}},
         [&] { return json(Root->GetStaticMesh() == Mesh); }},
        {"attach",
         Pivot,
         "attach_to_component",
         {{"Parent", OtherRoot},
          {"LocationRule", "KeepWorld"},
          {"RotationRule", "KeepWorld"},
          {"ScaleRule", "KeepWorld"}},
         [&] {
             return json{Pivot->GetAttachParent() == Root, CallScript(Pivot, "get_relative_transform").Value};
         }},
        {"destroy", Pivot, "destroy_component", json::object(),
         [&] {
             return json{IsValid(Pivot), Actor->GetComponents().size()};
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const json Before = Case.Probe();
        {
            FScopedTransaction Transaction(Case.Name);
            const FInvokeResult Result = CallScript(Case.Self, Case.ScriptName, Case.Args);
            ASSERT_TRUE(Result.bOk) << Result.Error;
        }
        EXPECT_NE(Case.Probe(), Before);
        ASSERT_TRUE(FTransactionBuffer::Get().Undo());
        EXPECT_EQ(Case.Probe(), Before);
    }
}

TEST_F(WorldTest, AttachAndDetachThroughScriptsFollowEachRule)
{
    AStaticMeshActor* Parent = World->SpawnActor<AStaticMeshActor>(FVector(0, 0, 500));
    const FTransform ChildPlace(FRotator(0, 30, 0), FVector(100, 0, 0), FVector(3, 3, 3));
    AStaticMeshActor* Child = World->SpawnActor<AStaticMeshActor>(&ChildPlace);
    ASSERT_TRUE(Parent && Child);
    Parent->SetActorScale3D(FVector(2, 2, 2));
    USceneComponent* ChildRoot = Child->GetRootComponent();

    // Socket and welding are left to their defaults while the rules after them are given.
    FInvokeResult Result = CallScript(Child, "attach_to_actor",
                                      {{"ScaleRule", "SnapToTarget"},
                                       {"ParentActor", Parent->GetPathName()},
                                       {"RotationRule", "KeepRelative"},
                                       {"LocationRule", "KeepWorld"}});
    ASSERT_TRUE(Result.bOk) << Result.Error;
    EXPECT_EQ(Result.Value, true);
    EXPECT_EQ(CallScript(Child, "get_attach_parent_actor").Value.at("$object"), Parent->GetPathName());
    EXPECT_TRUE(ChildRoot->RelativeLocation.Equals(FVector(50, 0, -250), 1e-9)); // world place kept
    EXPECT_NEAR(ChildRoot->RelativeRotation.Yaw, 30.0, 1e-9);                    // relative kept
    EXPECT_TRUE(ChildRoot->RelativeScale3D.Equals(FVector::OneVector));          // snapped
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(100, 0, 0), 1e-9));
    EXPECT_EQ(CallScript(Parent->GetRootComponent(), "get_num_children_components").Value, 1);

    // A loop is refused; an unknown rule is an error naming the parameter.
    EXPECT_EQ(CallScript(Parent, "attach_to_actor",
                         {{"ParentActor", Child->GetPathName()},
                          {"LocationRule", "KeepWorld"},
                          {"RotationRule", "KeepWorld"},
                          {"ScaleRule", "KeepWorld"}})
                  .Value,
              false);
    Result = CallScript(Child, "attach_to_actor",
                        {{"ParentActor", Parent->GetPathName()},
                         {"LocationRule", "Sideways"},
                         {"RotationRule", "KeepWorld"},
                         {"ScaleRule", "KeepWorld"}});
    EXPECT_FALSE(Result.bOk);
    EXPECT_NE(Result.Error.find("LocationRule"), std::string::npos) << Result.Error;

    // Detaching keeps the location in the world and the rotation and scale (defaults) as relative values.
    ASSERT_TRUE(CallScript(Child, "detach_from_actor", {{"LocationRule", "KeepWorld"}}).bOk);
    EXPECT_EQ(Child->GetAttachParentActor(), nullptr);
    EXPECT_TRUE(Child->GetActorLocation().Equals(FVector(100, 0, 0), 1e-9));
    EXPECT_NEAR(Child->GetActorRotation().Yaw, 30.0, 1e-9);
    EXPECT_TRUE(Child->GetActorScale3D().Equals(FVector::OneVector, 1e-9));

    // Positional arguments, as a script passing them in order: snap onto the parent.
    Result = CallScript(ChildRoot, "attach_to_component",
                        json::array({Parent->GetRootComponent()->GetPathName(), "None", "SnapToTarget",
                                     "SnapToTarget", "SnapToTarget", false}));
    ASSERT_TRUE(Result.bOk) << Result.Error;
    EXPECT_TRUE(ToVector(CallScript(ChildRoot, "get_world_location").Value).Equals(FVector(0, 0, 500), 1e-9));
    EXPECT_EQ(Paths(CallScript(Parent->GetRootComponent(), "get_children_components",
                               {{"bIncludeAllDescendants", true}})
                        .Value),
              std::vector<std::string>{ChildRoot->GetPathName()});
}

TEST_F(WorldTest, ComponentsByClassFilterByClassAndItsChildren)
{
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
    ASSERT_NE(Actor, nullptr);
    USceneComponent* Pivot = NewObject<USceneComponent>(Actor, "Pivot", RF_Transactional);
    UStaticMeshComponent* Extra = NewObject<UStaticMeshComponent>(Actor, "Extra", RF_Transactional);
    const std::string Mesh0 = Actor->GetStaticMeshComponent()->GetPathName();

    const std::vector<std::pair<json, std::vector<std::string>>> Cases{
        {"StaticMeshComponent", {Mesh0, Extra->GetPathName()}},
        {"PrimitiveComponent", {Mesh0, Extra->GetPathName()}},
        {"SceneComponent", {Mesh0, Pivot->GetPathName(), Extra->GetPathName()}},
        {nullptr, {Mesh0, Pivot->GetPathName(), Extra->GetPathName()}},
    };
    for (const auto& [Class, Expected] : Cases)
    {
        SCOPED_TRACE(Class.dump());
        const FInvokeResult Result =
            CallScript(Actor, "get_components_by_class", {{"ComponentClass", Class}});
        ASSERT_TRUE(Result.bOk) << Result.Error;
        EXPECT_EQ(Paths(Result.Value), Expected);
    }
    EXPECT_FALSE(CallScript(Actor, "get_components_by_class", {{"ComponentClass", "Actor"}}).bOk);
    EXPECT_EQ(CallScript(Actor, "get_component_by_class", {{"ComponentClass", "SceneComponent"}})
                  .Value.at("$object"),
              Mesh0);
    EXPECT_EQ(CallScript(Actor, "get_component_by_class", {{"ComponentClass", "CameraComponent"}}).Value,
              nullptr);
}

TEST(ScriptingTest, MeshAndMaterialQueriesThroughScripts)
{
    UMaterial* Stone = NewObject<UMaterial>();
    Stone->BlendMode = BLEND_Masked;
    UMaterial* Moss = NewObject<UMaterial>();
    UMaterialInstanceConstant* Wet = NewObject<UMaterialInstanceConstant>();
    ASSERT_TRUE(Wet->SetParentEditorOnly(Stone));
    UStaticMesh* Mesh = NewObject<UStaticMesh>();
    Mesh->AddMaterial(Stone, "Stone");
    Mesh->AddMaterial(Moss, "Moss");
    for (int Triangles : {2, 1})
    {
        FMeshDescription& Description = *Mesh->AddSourceModel().GetMeshDescription();
        for (int Index = 0; Index < 3 * Triangles; ++Index)
        {
            Description.AddVertexInstance(
                Description.AddVertex(FVector3f(float(Index), float(Index % 2), 0)));
        }
        for (int Index = 0; Index < Triangles; ++Index)
        {
            Description.AddTriangle(3 * Index, 3 * Index + 1, 3 * Index + 2);
        }
    }

    EXPECT_EQ(CallScript(Mesh, "get_num_lods").Value, 2);
    EXPECT_EQ(CallScript(Mesh, "get_num_triangles", {{"LODIndex", 0}}).Value, 2);
    EXPECT_EQ(CallScript(Mesh, "get_num_triangles", {{"LODIndex", 1}}).Value, 1);
    EXPECT_EQ(CallScript(Mesh, "get_num_triangles", {{"LODIndex", 5}}).Value, 0);
    const json Box = CallScript(Mesh, "get_bounding_box").Value;
    EXPECT_TRUE(ToVector(Box.at("Max")).Equals(FVector(5, 1, 0))) << Box.dump();
    EXPECT_EQ(CallScript(Mesh, "get_material", {{"MaterialIndex", 1}}).Value.at("$object"),
              Moss->GetPathName());

    UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>();
    ASSERT_EQ(CallScript(Component, "set_static_mesh", {{"NewMesh", Mesh->GetPathName()}}).Value, true);
    EXPECT_EQ(CallScript(Component, "get_material_slot_names").Value, json({"Stone", "Moss"}));
    EXPECT_EQ(CallScript(Component, "get_num_materials").Value, 2);
    ASSERT_TRUE(
        CallScript(Component, "set_material", {{"ElementIndex", 1}, {"Material", Wet->GetPathName()}}).bOk);
    EXPECT_EQ(CallScript(Component, "get_material", {{"ElementIndex", 1}}).Value.at("$object"),
              Wet->GetPathName());
    EXPECT_EQ(CallScript(Component, "get_material", {{"ElementIndex", 7}}).Value, nullptr);

    EXPECT_EQ(CallScript(Wet, "get_base_material").Value.at("$object"), Stone->GetPathName());
    EXPECT_EQ(CallScript(Wet, "get_blend_mode").Value, "BLEND_Masked");
}

TEST_F(WorldTest, AbsolutePartsAreTakenInTheWorldAndSettersKeepThem)
{
    const FTransform ParentPlace(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 2, 2));
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(&ParentPlace);
    ASSERT_NE(Actor, nullptr);
    USceneComponent* Child = NewObject<USceneComponent>(Actor, "Child", RF_Transactional);
    Child->SetupAttachment(Actor->GetRootComponent());
    Child->SetRelativeTransform(FTransform(FRotator(0, 10, 0), FVector(10, 0, 0), FVector(3, 3, 3)));

    struct FCase
    {
        const char* Name;
        FAbsoluteParts Parts;
        FVector Location;
        double Yaw;
        FVector Scale;
    };
    // Relative (10, 0, 0) under the parent: scaled by 2, yawed 90 degrees, moved by 100 on X.
    const std::vector<FCase> Cases{
        {"none", {}, FVector(100, 20, 0), 100, FVector(6, 6, 6)},
        {"location", {true, false, false}, FVector(10, 0, 0), 100, FVector(6, 6, 6)},
        {"rotation", {false, true, false}, FVector(100, 20, 0), 10, FVector(6, 6, 6)},
        {"scale", {false, false, true}, FVector(100, 20, 0), 100, FVector(3, 3, 3)},
        {"all", {true, true, true}, FVector(10, 0, 0), 10, FVector(3, 3, 3)},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        ASSERT_TRUE(CallScript(Child, "set_absolute",
                               {{"bNewAbsoluteLocation", Case.Parts.bLocation},
                                {"bNewAbsoluteRotation", Case.Parts.bRotation},
                                {"bNewAbsoluteScale", Case.Parts.bScale}})
                        .bOk);
        EXPECT_TRUE(Child->GetComponentLocation().Equals(Case.Location, 1e-9))
            << Child->GetComponentLocation().ToString();
        EXPECT_NEAR(Child->GetComponentRotation().Yaw, Case.Yaw, 1e-9);
        EXPECT_TRUE(Child->GetComponentScale().Equals(Case.Scale, 1e-9));
        // A world placement comes back as placed, whichever parts are absolute.
        const FTransform Wanted(FRotator(0, -30, 0), FVector(-5, 7, 9), FVector(1, 1, 1));
        const FTransform Before = Child->GetRelativeTransform();
        Child->SetWorldTransform(Wanted);
        EXPECT_TRUE(Child->GetComponentTransform().Equals(Wanted, 1e-9));
        Child->SetRelativeTransform(Before);
    }
    // The flags are editor properties of their documented names.
    EXPECT_TRUE(FPropertyEdit::SetValue(Child, "bAbsoluteLocation", false));
    EXPECT_EQ(ScriptNames::ToSnakeCase("bAbsoluteLocation", true), "absolute_location");
}

TEST_F(WorldTest, TemporaryHidingLeavesTheLevelAndUndoAlone)
{
    AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>();
    ASSERT_NE(Actor, nullptr);
    World->GetPackage()->SetDirtyFlag(false);
    const int Queued = FTransactionBuffer::Get().GetQueueLength();
    {
        FScopedTransaction Transaction("Hide");
        ASSERT_TRUE(CallScript(Actor, "set_is_temporarily_hidden_in_editor", {{"bIsHidden", true}}).bOk);
    }
    EXPECT_TRUE(Actor->IsHiddenEd());
    EXPECT_EQ(CallScript(Actor, "is_temporarily_hidden_in_editor").Value, true);
    EXPECT_FALSE(Actor->bHiddenEd); // the saved flag is untouched
    EXPECT_FALSE(World->GetPackage()->IsDirty());
    EXPECT_EQ(FTransactionBuffer::Get().GetQueueLength(), Queued);
    ASSERT_TRUE(CallScript(Actor, "set_is_temporarily_hidden_in_editor", {{"bIsHidden", false}}).bOk);
    EXPECT_FALSE(Actor->IsHiddenEd());
    Actor->bHiddenEd = true; // hidden in the level file still counts
    EXPECT_TRUE(Actor->IsHiddenEd());
    EXPECT_EQ(CallScript(Actor, "is_temporarily_hidden_in_editor", {{"bIncludeParent", true}}).Value, false);
}
