#pragma once

#include "EditorOptions.h"

// Boots the host on the project, loads the plug-ins and their modules, runs what the options ask,
// ticks until done, shuts the modules down in order and returns the process's exit status.
int RunEditor(const FEditorOptions& Options, const std::string& ExecutablePath);
