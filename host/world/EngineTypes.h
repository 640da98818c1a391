#pragma once

// Small value types shared by the world's classes: component mobility and the rules of attaching and
// detaching.

#include <cstdint>

namespace EComponentMobility
{
// Whether a component may move once placed: static geometry, fixed but changeable lighting, free to move.
enum Type : uint8_t
{
    Static,
    Stationary,
    Movable,
};
} // namespace EComponentMobility

// What happens to one part (location, rotation or scale) of a component's transform when it is attached or
// detached.
enum class EAttachmentRule : uint8_t
{
    KeepRelative, // the relative value stays, so the world value follows the new parent
    KeepWorld,    // the world value stays, so the relative value changes
    SnapToTarget, // the relative value becomes the identity (the parent's value)
};

struct FAttachmentTransformRules
{
    EAttachmentRule LocationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule RotationRule = EAttachmentRule::KeepRelative;
    EAttachmentRule ScaleRule = EAttachmentRule::KeepRelative;

    constexpr FAttachmentTransformRules() = default;
    constexpr explicit FAttachmentTransformRules(EAttachmentRule Rule)
        : LocationRule(Rule), RotationRule(Rule), ScaleRule(Rule)
    {
    }
    constexpr FAttachmentTransformRules(EAttachmentRule Location, EAttachmentRule Rotation,
                                        EAttachmentRule Scale)
        : LocationRule(Location), RotationRule(Rotation), ScaleRule(Scale)
    {
    }

    static const FAttachmentTransformRules KeepRelativeTransform;
    static const FAttachmentTransformRules KeepWorldTransform;
    static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
    static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

inline constexpr FAttachmentTransformRules FAttachmentTransformRules::KeepRelativeTransform{
    EAttachmentRule::KeepRelative};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::KeepWorldTransform{
    EAttachmentRule::KeepWorld};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetNotIncludingScale{
    EAttachmentRule::SnapToTarget, EAttachmentRule::SnapToTarget, EAttachmentRule::KeepWorld};
inline constexpr FAttachmentTransformRules FAttachmentTransformRules::SnapToTargetIncludingScale{
    EAttachmentRule::SnapToTarget};

// Detaching keeps, for each part of the transform, either its relative or its world value (snapping makes no
// sense without a parent).
enum class EDetachmentRule : uint8_t
{
    KeepRelative,
    KeepWorld,
};

struct FDetachmentTransformRules
{
    EDetachmentRule LocationRule = EDetachmentRule::KeepRelative;
    EDetachmentRule RotationRule = EDetachmentRule::KeepRelative;
    EDetachmentRule ScaleRule = EDetachmentRule::KeepRelative;

    constexpr FDetachmentTransformRules() = default;
    constexpr explicit FDetachmentTransformRules(EDetachmentRule Rule)
        : LocationRule(Rule), RotationRule(Rule), ScaleRule(Rule)
    {
    }
    constexpr FDetachmentTransformRules(EDetachmentRule Location, EDetachmentRule Rotation,
                                        EDetachmentRule Scale)
        : LocationRule(Location), RotationRule(Rotation), ScaleRule(Scale)
    {
    }

    static const FDetachmentTransformRules KeepRelativeTransform;
    static const FDetachmentTransformRules KeepWorldTransform;
};

inline constexpr FDetachmentTransformRules FDetachmentTransformRules::KeepRelativeTransform{
    EDetachmentRule::KeepRelative};
inline constexpr FDetachmentTransformRules FDetachmentTransformRules::KeepWorldTransform{
    EDetachmentRule::KeepWorld};
