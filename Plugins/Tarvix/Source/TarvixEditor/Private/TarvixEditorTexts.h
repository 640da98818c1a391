#pragma once
// Every fixed text of the Studio editor module: names, log lines and the localized editor texts.

#include <string_view>

namespace TarvixEditorTexts
{
// Localized editor texts live in this namespace.
inline constexpr std::string_view LocNamespace = "TarvixEditor";

struct FLocText
{
    std::string_view Key;
    std::string_view Text;
};

inline constexpr FLocText TabTitle{"TabTitle", "Tarvix Studio"};
inline constexpr FLocText TabTooltip{"TabTooltip",
                                     "Tarvix Studio v0.0.4.5: Mesh Inspector, Orbital and Spherical Rigs, "
                                     "Calibrated Multi-Pass Capture and OpenUSD Sync"};
inline constexpr FLocText TabLabel{"TabLabel", "Tarvix Studio"};
inline constexpr FLocText SectionLabel{"SectionLabel", "Tarvix"};
inline constexpr FLocText OpenTarvixStudio{"OpenTarvixStudio", "Tarvix Studio (v0.0.4.5)"};
inline constexpr FLocText OpenTarvixStudioTooltip{"OpenTarvixStudioTooltip",
                                                  "Open the dedicated dockable Tarvix Studio window (Orbital "
                                                  "& Volumetric Rig, Voronoi Sky Sphere, Multi-Pass "
                                                  "Render, COLMAP & Blender USD Sync)."};

inline constexpr const char* StudioTabName = "TarvixStudioTab";
inline constexpr const char* PluginName = "Tarvix";
// The editor's Python plug-in module, which runs every statement the module sends.
inline constexpr const char* PythonPluginModuleName = "PythonScriptPlugin";
inline constexpr const char* StudioPageRelativePath = "Resources/UI/index.html";
inline constexpr const char* BridgeBindingName = "tarvix";

inline constexpr const char* ToolsMenuName = "LevelEditor.MainMenu.Tools";
inline constexpr const char* MenuSectionName = "Tarvix";
inline constexpr const char* MenuEntryName = "OpenTarvixStudio";

// The name of the viewport realtime override that editor streaming applies and removes.
inline constexpr std::string_view StreamingOverrideName = "Tarvix Cesium Capture";

inline constexpr const char* OpenStudioCommandName = "Tarvix.OpenStudio";
inline constexpr const char* OpenStudioCommandHelp = "Opens and focuses the dockable Tarvix Studio window.";

// Log lines (LogTarvix).
inline constexpr const char* LogOpeningStudio = "Opening Tarvix Studio UI: %s";
inline constexpr const char* LogStudioLoaded = "Tarvix Studio UI loaded successfully.";
inline constexpr const char* LogStudioLoadFailed =
    "Tarvix Studio UI failed to load - verify Resources/UI/index.html.";
inline constexpr const char* LogJsConsole = "JS [%s:%d] %s";
} // namespace TarvixEditorTexts
