#include "TarvixBridge.h"

#include "TarvixBridgeRules.h"
#include "TarvixCalibrationTexts.h"
#include "TarvixEditorTexts.h"
#include "TarvixInspectorTexts.h"
#include "TarvixScriptPackage.h"

#include "core/Base64.h"
#include "core/FileHelper.h"
#include "core/FileManager.h"
#include "core/GameThread.h"
#include "core/JsonSerializer.h"
#include "core/ModuleManager.h"
#include "core/Paths.h"
#include "core/PlatformFile.h"
#include "editor/DesktopPlatform.h"
#include "editor/PluginManager.h"
#include "object/ClassBuilder.h"
#include "object/GarbageCollection.h"
#include "python/PythonScriptPlugin.h"
#include "web/SWebBrowser.h"
#include "world/Actor.h"
#include "world/CameraComponent.h"
#include "world/PrimitiveComponent.h"
#include "world/SceneCaptureComponent2D.h"

namespace
{
namespace Texts = TarvixInspectorTexts;
namespace CalibrationTexts = TarvixCalibrationTexts;
constexpr const char* FallbackAnswer = R"({"status":"error","message":"No response from Python bridge"})";

constexpr const char* RigSetupFilter = "Tarvix setup (*.tarvix)|*.tarvix";
constexpr const char* RigSetupSaveTitle = "Save Tarvix setup";
constexpr const char* RigSetupLoadTitle = "Load Tarvix setup";

// Runs a statement through the Python plug-in when it is loaded; its success is not read.
void ExecPython(const std::string& Statement)
{
    if (IPythonScriptPlugin* Python =
            FModuleManager::GetModulePtr<IPythonScriptPlugin>(TarvixEditorTexts::PythonPluginModuleName))
    {
        Python->ExecPythonCommand(Statement);
    }
}

std::string SavedDirFull()
{
    return FPaths::ConvertRelativePathToFull(FPaths::ProjectSavedDir());
}

std::string WorkDirPath()
{
    return FPaths::ConvertRelativePathToFull(FPaths::Combine(FPaths::ProjectSavedDir(), "Tarvix"));
}

std::string EnsureWorkDir()
{
    const std::string WorkDir = WorkDirPath();
    FPlatformFileManager::Get().GetPlatformFile().CreateDirectoryTree(WorkDir);
    return WorkDir;
}

// One page action on its way to the game thread: the bridge held weakly, the strings copied.
struct FPendingAction
{
    TWeakObjectPtr<UTarvixBridge> Bridge;
    std::string Action;
    std::string ParamsJson;
    std::string RequestId;

    void Dispatch() const;
    void Deliver(UTarvixBridge& Target, const std::string& Answer) const;
};

void FPendingAction::Dispatch() const
{
    // A collected bridge gets nothing done and sends nothing.
    UTarvixBridge* Target = Bridge.Get();
    if (!Target)
    {
        return;
    }

    const std::string FileId = TarvixRules::FileIdentifier(RequestId);
    const std::string Refusal = TarvixRules::FileNameRefusal(FileId);
    if (!Refusal.empty())
    {
        // No file can carry this request: the page hears why, and Python is not asked.
        Deliver(*Target, Refusal);
        return;
    }

    // The exchange files sit directly in the work directory, created on demand.
    const std::string WorkDir = EnsureWorkDir();
    const std::string RequestPath = FPaths::ConvertRelativePathToFull(
        TarvixRules::JoinPath(WorkDir, TarvixRules::RequestFileName(FileId)));
    const std::string ResponsePath = FPaths::ConvertRelativePathToFull(
        TarvixRules::JoinPath(WorkDir, TarvixRules::ResponseFileName(FileId)));

    // A failed write is not detected: the answer is then whatever Python writes, or the fallback.
    FFileHelper::SaveStringToFile(ParamsJson, RequestPath, EEncodingOptions::ForceUTF8WithoutBOM);

    // Hand the action and both paths to the Python layer, when its plug-in is loaded.
    ExecPython(TarvixRules::DispatchStatement(Action, RequestPath, ResponsePath));

    // No readable response file: the page gets the fallback answer.
    std::string Answer;
    if (!FFileHelper::LoadFileToString(Answer, ResponsePath))
    {
        Answer = FallbackAnswer;
    }

    // Both files go, quietly, whether or not they exist.
    IFileManager::Get().Delete(RequestPath, false, true, true);
    IFileManager::Get().Delete(ResponsePath, false, true, true);

    Deliver(*Target, Answer);
}

void FPendingAction::Deliver(UTarvixBridge& Target, const std::string& Answer) const
{
    // The answer's UTF-8 bytes (up to any NUL) in Base64, delivered with the page's own request identifier.
    const std::string Base64 = FBase64::Encode(TarvixRules::Utf8UntilNul(Answer));
    const std::string Statement = TarvixRules::AnswerStatement(RequestId, Base64);

    // The web view lives only as long as its tab; a closed tab drops the answer.
    if (const std::shared_ptr<SWebBrowser> WebView = Target.GetWebView())
    {
        WebView->ExecuteJavascript(Statement);
    }
}

using FMeta = std::map<std::string, std::string>;
constexpr uint32_t StaticScriptable = FUNC_Final | FUNC_BlueprintCallable;
constexpr uint32_t PageOnly = FUNC_Final;

FMeta Meta(std::string Category, std::string ToolTip)
{
    FMeta Metadata;
    if (!Category.empty())
    {
        Metadata["Category"] = std::move(Category);
    }
    if (!ToolTip.empty())
    {
        Metadata["ToolTip"] = std::move(ToolTip);
    }
    return Metadata;
}

} // namespace

// The class and its function table, in order.
TARVIX_IMPLEMENT_CLASS(UTarvixBridge, TarvixScriptPackage)
{
    Builder
        .Meta("ToolTip",
              "JS <-> Engine bridge bound into the Tarvix Studio dockable window as window.ue.tarvix.\n"
              "Executes Tarvix Python commands on the Unreal GameThread and returns JSON state to the UI.")
        .Function(
            "BeginStreamingEditorUpdates", &UTarvixBridge::BeginStreamingEditorUpdates, {}, StaticScriptable,
            Meta("Tarvix|Rendering", "Keep the editor world ticking while Cesium streams for a capture."))
        .Function("CallAction", &UTarvixBridge::CallAction,
                  {Param("Action"), Param("ParamsJson"), Param("RequestId")}, PageOnly,
                  Meta("", "Dispatch a structured Tarvix UI action (with JSON payload) and invoke "
                           "window.__tarvixResponse(requestId, base64Json)."))
        .Function("CaptureEquirectangular", &UTarvixBridge::CaptureEquirectangular,
                  {Param("Reference"), Param("Width"), Param("Filename")}, StaticScriptable,
                  Meta(std::string(CalibrationTexts::RenderingCategory),
                       std::string(CalibrationTexts::EquirectangularTooltip)))
        .Function("ChooseRigSetupFile", &UTarvixBridge::ChooseRigSetupFile,
                  {Param("Save"), Param("InitialDirectory"), Param("DefaultFilename")}, StaticScriptable,
                  Meta("Tarvix|Rig setups", ""))
        .Function("ConfigureSceneCaptureProjection", &UTarvixBridge::ConfigureSceneCaptureProjection,
                  {Param("Capture"), Param("FX"), Param("FY"), Param("CX"), Param("CY")}, StaticScriptable,
                  Meta(std::string(CalibrationTexts::RenderingCategory),
                       std::string(CalibrationTexts::ConfigureProjectionTooltip)))
        .Function(
            "CreateCityComponent", &UTarvixBridge::CreateCityComponent,
            {Param("Owner"), Param("ComponentClass"), Param("ComponentName")}, StaticScriptable,
            Meta("Tarvix|Earth",
                 "Add a transactional instance component without depending on optional Cesium classes."))
        .Function("EndStreamingEditorUpdates", &UTarvixBridge::EndStreamingEditorUpdates, {},
                  StaticScriptable,
                  Meta("Tarvix|Rendering", "Remove only Tarvix's temporary realtime override."))
        .Function("ExportEvaluatedMeshComponent", &UTarvixBridge::ExportEvaluatedMeshComponent,
                  {Param("Component"), Param("OutputJsonPath"), Param("LODIndex", 0)}, StaticScriptable,
                  Meta(std::string(Texts::GeometryCategory), std::string(Texts::ExportTooltip)))
        .Function("GetCameraCalibration", &UTarvixBridge::GetCameraCalibration,
                  {Param("Camera"), Param("Width"), Param("Height")}, StaticScriptable,
                  Meta(std::string(CalibrationTexts::RenderingCategory),
                       std::string(CalibrationTexts::CameraCalibrationTooltip)))
        .Function("GetInspectorSceneRevision", &UTarvixBridge::GetInspectorSceneRevision, {},
                  StaticScriptable,
                  Meta(std::string(Texts::GeometryCategory), std::string(Texts::RevisionTooltip)))
        .Function("GetInspectorUnknownRegions", &UTarvixBridge::GetInspectorUnknownRegions, {},
                  StaticScriptable,
                  Meta(std::string(Texts::GeometryCategory), std::string(Texts::UnknownRegionsTooltip)))
        .Function("GetMeshComponentCaptureState", &UTarvixBridge::GetMeshComponentCaptureState,
                  {Param("Component")}, StaticScriptable,
                  Meta(std::string(Texts::GeometryCategory), std::string(Texts::CaptureStateTooltip)))
        .Function("GetPluginDir", &UTarvixBridge::GetPluginDir, {}, PageOnly,
                  Meta("", "Absolute path of the Tarvix plugin directory."))
        .Function("GetSceneCaptureCalibration", &UTarvixBridge::GetSceneCaptureCalibration,
                  {Param("Capture")}, StaticScriptable,
                  Meta(std::string(CalibrationTexts::RenderingCategory),
                       std::string(CalibrationTexts::CaptureCalibrationTooltip)))
        .Function("GetWorkDir", &UTarvixBridge::GetWorkDir, {}, PageOnly,
                  Meta("", "Absolute path of Saved/Tarvix (created on demand)."))
        .Function("LoadText", &UTarvixBridge::LoadText, {Param("RelPath")}, PageOnly,
                  Meta("", "Read a UTF-8 text file under Saved/Tarvix. Returns \"\" if missing."))
        .Function("RunPython", &UTarvixBridge::RunPython, {Param("Command")}, PageOnly,
                  Meta("", "Execute an arbitrary Python statement in the editor's Python environment on the "
                           "GameThread."))
        .Function("SaveText", &UTarvixBridge::SaveText, {Param("RelPath"), Param("Content")}, PageOnly,
                  Meta("", "Write a UTF-8 text file under Saved/Tarvix."));
}

void UTarvixBridge::CallAction(const std::string& Action, const std::string& ParamsJson,
                               const std::string& RequestId)
{
    FPendingAction Pending{TWeakObjectPtr<UTarvixBridge>(this), Action, ParamsJson, RequestId};
    if (IsInGameThread())
    {
        Pending.Dispatch();
        return;
    }
    AsyncTask(ENamedThreads::GameThread, [Pending = std::move(Pending)]() { Pending.Dispatch(); });
}

std::string UTarvixBridge::GetPluginDir()
{
    const std::shared_ptr<IPlugin> Plugin = IPluginManager::Get().FindPlugin("Tarvix");
    return Plugin ? FPaths::ConvertRelativePathToFull(Plugin->GetBaseDir()) : std::string();
}

std::string UTarvixBridge::GetWorkDir()
{
    return EnsureWorkDir();
}

std::string UTarvixBridge::LoadText(const std::string& RelPath)
{
    // "" when the path would leave the work directory.
    const std::string Path = TarvixRules::WorkspacePath(SavedDirFull(), RelPath);
    std::string Text;
    if (Path.empty() || !FFileHelper::LoadFileToString(Text, Path))
    {
        return {};
    }
    return Text;
}

void UTarvixBridge::SaveText(const std::string& RelPath, const std::string& Content)
{
    const std::string Path = TarvixRules::WorkspacePath(SavedDirFull(), RelPath);
    if (!Path.empty())
    {
        FFileHelper::SaveStringToFile(Content, Path, EEncodingOptions::ForceUTF8WithoutBOM);
    }
}

void UTarvixBridge::RunPython(const std::string& Command)
{
    if (IsInGameThread())
    {
        ExecPython(Command);
        return;
    }
    AsyncTask(ENamedThreads::GameThread, [Command]() { ExecPython(Command); });
}

std::string UTarvixBridge::ChooseRigSetupFile(bool Save, const std::string& InitialDirectory,
                                              const std::string& DefaultFilename)
{
    IDesktopPlatform* Platform = FDesktopPlatformModule::Get();
    if (!Platform)
    {
        return {};
    }
    std::vector<std::string> Files;
    const bool bConfirmed =
        Save ? Platform->SaveFileDialog(nullptr, RigSetupSaveTitle, InitialDirectory, DefaultFilename,
                                        RigSetupFilter, EFileDialogFlags::None, Files)
             : Platform->OpenFileDialog(nullptr, RigSetupLoadTitle, InitialDirectory, std::string(),
                                        RigSetupFilter, EFileDialogFlags::None, Files);
    if (!bConfirmed || Files.empty())
    {
        return {};
    }
    return FPaths::ConvertRelativePathToFull(Files.front());
}
