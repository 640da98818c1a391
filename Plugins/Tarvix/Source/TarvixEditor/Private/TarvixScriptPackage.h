#pragma once

// The script package every reflected class of the module registers under. Each class registers itself with
// TARVIX_IMPLEMENT_CLASS(Class, TarvixScriptPackage) while the module's library loads; the module removes
// the whole package in one place before that code unloads (TarvixEditorModule.cpp).

inline constexpr const char* TarvixScriptPackage = "/Script/TarvixEditor";
