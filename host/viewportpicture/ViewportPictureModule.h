#pragma once

// The viewport-picture room as an engine module, "ViewportPicture": console commands for what a user of a
// level viewport does by hand, acting on the active level viewport:
//   Editor.SaveViewportScreenshot <file.png>      its picture (relative paths from the working folder)
//   Editor.ClickViewport <x> <y> [left|right]     a mouse click at a raw pixel (left when not given)
//   Editor.SetViewportSize <width> <height>       the viewport's size in pixels
//   Editor.SetViewportDPIScale <scale>            the DPI scale of the screen it is on
// Each fails (false, the reason in the log) on arguments it cannot use, or without an editor engine.

// Makes the "ViewportPicture" module known to the module manager.
void RegisterViewportPictureModule();
