// The game framework's placed classes: player starts, pawns and characters, and the character's movement.

#include "object/ClassBuilder.h"
#include "world/ArrowComponent.h"
#include "world/CapsuleComponent.h"
#include "world/Character.h"
#include "world/CharacterMovementComponent.h"
#include "world/PlayerStart.h"
#include "world/ScriptMetadata.h"
#include "world/SkeletalMeshComponent.h"

namespace
{
constexpr EPropertyFlags ComponentReference =
    CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_SkipSerialization;
} // namespace

TARVIX_IMPLEMENT_CLASS(UCharacterMovementComponent, "/Script/Engine")
{
    Builder.Super<UActorComponent>()
        .Property("MaxWalkSpeed", &UCharacterMovementComponent::MaxWalkSpeed, CPF_DefaultEdit,
                  {{"Category", "Character Movement: Walking"},
                   {"ToolTip", "Walking speed, in cm/s."},
                   {"ClampMin", "0"}})
        .Property("JumpZVelocity", &UCharacterMovementComponent::JumpZVelocity, CPF_DefaultEdit,
                  {{"Category", "Character Movement: Jumping / Falling"},
                   {"ToolTip", "Speed at the start of a jump, in cm/s."},
                   {"ClampMin", "0"}})
        .Property("GravityScale", &UCharacterMovementComponent::GravityScale, CPF_DefaultEdit,
                  {{"Category", "Character Movement (General Settings)"},
                   {"ToolTip", "Scales the world's gravity for this character."}})
        .Property("MaxAcceleration", &UCharacterMovementComponent::MaxAcceleration, CPF_DefaultEdit,
                  {{"Category", "Character Movement (General Settings)"},
                   {"ToolTip", "Largest acceleration, in cm/s²."},
                   {"ClampMin", "0"}});
}

TARVIX_IMPLEMENT_CLASS(APawn, "/Script/Engine")
{
    Builder.Super<AActor>()
        .Property("BaseEyeHeight", &APawn::BaseEyeHeight, CPF_DefaultEdit,
                  {{"Category", "Camera"}, {"ToolTip", "The eyes' height above the actor's origin, in cm."}})
        .Property("bUseControllerRotationPitch", &APawn::bUseControllerRotationPitch, CPF_DefaultEdit,
                  {{"Category", "Pawn"}, {"ToolTip", "The pawn's pitch follows its controller's."}})
        .Property("bUseControllerRotationYaw", &APawn::bUseControllerRotationYaw, CPF_DefaultEdit,
                  {{"Category", "Pawn"}, {"ToolTip", "The pawn's yaw follows its controller's."}})
        .Property("bUseControllerRotationRoll", &APawn::bUseControllerRotationRoll, CPF_DefaultEdit,
                  {{"Category", "Pawn"}, {"ToolTip", "The pawn's roll follows its controller's."}});
}

TARVIX_IMPLEMENT_CLASS(ACharacter, "/Script/Engine")
{
    using namespace WorldScript;
    Builder.Super<APawn>()
        .Property("CapsuleComponent", &ACharacter::CapsuleComponent, ComponentReference,
                  {{"Category", "Character"}, {"ToolTip", "The capsule the character collides with."}})
        .Property("Mesh", &ACharacter::Mesh, ComponentReference,
                  {{"Category", "Character"}, {"ToolTip", "The character's skeletal mesh."}})
        .Property(
            "ArrowComponent", &ACharacter::ArrowComponent, ComponentReference,
            {{"Category", "Character"}, {"ToolTip", "The editor's arrow: which way the character faces."}})
        .Property("CharacterMovement", &ACharacter::CharacterMovement, ComponentReference,
                  {{"Category", "Character"}, {"ToolTip", "How the character moves."}});
}

ACharacter::ACharacter()
{
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>("CollisionCylinder");
    CapsuleComponent->SetCapsuleSize(34.0f, 88.0f);
    RootComponent = CapsuleComponent;
    ArrowComponent = CreateDefaultSubobject<UArrowComponent>("Arrow");
    ArrowComponent->SetupAttachment(CapsuleComponent);
    Mesh = CreateDefaultSubobject<USkeletalMeshComponent>("CharacterMesh0");
    Mesh->SetupAttachment(CapsuleComponent);
    CharacterMovement = CreateDefaultSubobject<UCharacterMovementComponent>("CharMoveComp");
}

TARVIX_IMPLEMENT_CLASS(APlayerStart, "/Script/Engine")
{
    Builder.Super<AActor>()
        .Property(
            "PlayerStartTag", &APlayerStart::PlayerStartTag, CPF_DefaultEdit,
            {{"Category", "Object"}, {"ToolTip", "Names this start, for game code that picks one by tag."}})
        .Property("CapsuleComponent", &APlayerStart::CapsuleComponent, ComponentReference,
                  {{"Category", "PlayerStart"}, {"ToolTip", "The space a standing player fills."}})
        .Property(
            "ArrowComponent", &APlayerStart::ArrowComponent, ComponentReference,
            {{"Category", "PlayerStart"}, {"ToolTip", "The editor's arrow: which way the player faces."}});
}

APlayerStart::APlayerStart()
{
    CapsuleComponent = CreateDefaultSubobject<UCapsuleComponent>("CollisionCapsule");
    CapsuleComponent->SetCapsuleSize(40.0f, 92.0f);
    RootComponent = CapsuleComponent;
    ArrowComponent = CreateDefaultSubobject<UArrowComponent>("Arrow");
    ArrowComponent->SetupAttachment(CapsuleComponent);
}
