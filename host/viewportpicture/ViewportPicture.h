#pragma once

// A picture of a level viewport as its user sees it: the scene through the renderer, the editor outlines of
// box, sphere, spline and arrow components as lines in their colours and thicknesses, and the viewport's HUD
// (tiles and labels, drawn in a real font) on top. The viewport draws a fresh frame first, so the picture
// shows the frame that clicks are tested against.

#include <string>

class FEditorViewportClient;

namespace FViewportPicture
{
// Writes the picture as a PNG file (folders made as needed). False with a message for a path that is not a
// writable ".png" file, or a scene the renderer cannot draw.
bool Save(FEditorViewportClient& Client, const std::string& File, std::string& OutError);
} // namespace FViewportPicture
