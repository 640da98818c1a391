#pragma once

// The renderer's global near clipping plane in centimetres: the depth at which perspective views start,
// unless a capture overrides it.

extern float GNearClippingPlane;
