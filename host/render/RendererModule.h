#pragma once

// The render room as an engine module: "Renderer". Loading the room's library registers its scene renderer
// with the world (world/SceneRenderer.h); programs that draw captures link the room and register the module
// here, which also keeps the library from being dropped at link time.

// Makes the "Renderer" module known to the module manager.
void RegisterRendererModule();
// Whether the room's renderer is the one captures draw through now.
bool IsRendererRegistered();
