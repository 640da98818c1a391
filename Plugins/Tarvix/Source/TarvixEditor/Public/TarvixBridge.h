#pragma once
// UTarvixBridge: the one native object the Studio page reaches, bound into its web view as
// window.ue.tarvix. Page actions travel through it to the Python layer and their answers come back to
// the page; it also offers the page the work directory's files, Python statements and rig setup
// file dialogs, and offers scripts the engine services of the later subsystems.

#include "object/Object.h"

#include <cstdint>
#include <memory>
#include <string>

class SWebBrowser;

class UTarvixBridge : public UObject
{
public:
    static UClass* StaticClass();

    // The web view that hosts the page; held weakly, never kept alive by the bridge.
    void SetWebView(const std::shared_ptr<SWebBrowser>& InWebView) { WebView = InWebView; }
    std::shared_ptr<SWebBrowser> GetWebView() const { return WebView.lock(); }

    // Page only. Hands the action to the Python layer through the exchange files and answers the page
    // through window.__tarvixResponse(requestId, base64Json). Any thread; never fails.
    void CallAction(const std::string& Action, const std::string& ParamsJson, const std::string& RequestId);

    // Page only: workspace files and Python services.
    std::string GetPluginDir();
    std::string GetWorkDir();
    std::string LoadText(const std::string& RelPath);
    void SaveText(const std::string& RelPath, const std::string& Content);
    void RunPython(const std::string& Command);

    // Static and scriptable.
    static std::string ChooseRigSetupFile(bool Save, const std::string& InitialDirectory, const std::string& DefaultFilename);

    // Static and scriptable services of later subsystems; in this build they answer that they are not
    // available (see TarvixBridge.cpp for each answer).
    static bool BeginStreamingEditorUpdates();
    static void EndStreamingEditorUpdates();
    static int64_t GetInspectorSceneRevision();
    static std::string GetInspectorUnknownRegions();

private:
    std::weak_ptr<SWebBrowser> WebView;
};
