#pragma once

// The component-to-world rule for parts of a relative transform taken in the world rather than the parent
// (a scene component's bAbsoluteLocation, bAbsoluteRotation and bAbsoluteScale), and its inverse. Pure
// functions over the math types.

#include "core/Math/Transform.h"

struct FAbsoluteParts
{
    bool bLocation = false;
    bool bRotation = false;
    bool bScale = false;

    bool Any() const { return bLocation || bRotation || bScale; }
};

// The relative transform followed by the parent's world transform, with each absolute part taken from the
// relative transform as it stands.
inline FTransform ComposeWithParent(const FTransform& Relative, const FTransform& ParentToWorld,
                                    FAbsoluteParts Absolute)
{
    FTransform World = Relative * ParentToWorld;
    if (Absolute.bLocation)
    {
        World.SetLocation(Relative.GetLocation());
    }
    if (Absolute.bRotation)
    {
        World.SetRotation(Relative.GetRotation());
    }
    if (Absolute.bScale)
    {
        World.SetScale3D(Relative.GetScale3D());
    }
    return World;
}

// The relative transform that ComposeWithParent turns into World: an absolute part is the world part itself.
inline FTransform RelativeToParent(const FTransform& World, const FTransform& ParentToWorld,
                                   FAbsoluteParts Absolute)
{
    FTransform Relative = World.GetRelativeTransform(ParentToWorld);
    if (Absolute.bLocation)
    {
        Relative.SetLocation(World.GetLocation());
    }
    if (Absolute.bRotation)
    {
        Relative.SetRotation(World.GetRotation());
    }
    if (Absolute.bScale)
    {
        Relative.SetScale3D(World.GetScale3D());
    }
    return Relative;
}
