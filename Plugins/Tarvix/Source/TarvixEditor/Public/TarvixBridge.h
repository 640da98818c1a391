#pragma once
// UTarvixBridge: the one native object the Studio page reaches, bound into its web view as
// window.ue.tarvix. Page actions travel through it to the Python layer and their answers come back to
// the page; it also offers the page the work directory's files, Python statements and rig setup
// file dialogs, and offers scripts the engine services of the later subsystems.

#include "object/Object.h"
#include "object/SubclassOf.h"

#include <cstdint>
#include <memory>
#include <string>

class AActor;
class SWebBrowser;
class UActorComponent;
class UCameraComponent;
class UMeshComponent;
class UPrimitiveComponent;
class USceneCaptureComponent2D;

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
    static std::string ChooseRigSetupFile(bool Save, const std::string& InitialDirectory,
                                          const std::string& DefaultFilename);

    // Mesh inspection (TarvixMeshSnapshot.cpp), static and scriptable, game thread only.
    // Writes the component's evaluated surface at LODIndex as world-space triangles into the snapshot file at
    // the absolute OutputJsonPath; answers what was written, or why nothing was.
    static std::string ExportEvaluatedMeshComponent(UPrimitiveComponent* Component,
                                                    const std::string& OutputJsonPath, int32_t LODIndex = 0);
    // The component's transient capture settings (skinning, forced LOD, render-static, leader).
    static std::string GetMeshComponentCaptureState(UMeshComponent* Component);
    // Grows with every scene or asset edit that could change inspected geometry, from 1 at the first call.
    static int64_t GetInspectorSceneRevision();
    // One box per unloaded World Partition actor, in metres with Y negated; "[]" without World Partition.
    static std::string GetInspectorUnknownRegions();

    // Calibration and capture (TarvixCalibration.cpp), static and scriptable; JSON answers, {"error":
    // message} on failure. The pinhole intrinsics of a camera constrained to Width / Height, from the
    // renderer's own projection.
    static std::string GetCameraCalibration(UCameraComponent* Camera, int32_t Width, int32_t Height);
    // A capture's world pose, world-to-camera rotation and the intrinsics of the projection it renders with.
    static std::string GetSceneCaptureCalibration(USceneCaptureComponent2D* Capture);
    // Makes the capture render with the given intrinsics at its target's size; answers the read-back.
    static std::string ConfigureSceneCaptureProjection(USceneCaptureComponent2D* Capture, double FX,
                                                       double FY, double CX, double CY);
    // A Width x Width / 2 panorama from the reference capture's place and orientation, written as an opaque
    // PNG to Filename (TarvixPanorama.cpp); true only when the file was written.
    static bool CaptureEquirectangular(USceneCaptureComponent2D* Reference, int32_t Width,
                                       const std::string& Filename);

    // Editor streaming and the city component (TarvixStreaming.cpp). While streaming is on, the editor
    // updates at full rate: its background CPU throttle is off, UI throttling is disabled by one request and
    // the level viewports carry the realtime override "Tarvix Cesium Capture". Begin is true when streaming
    // is on after the call (false off the game thread or without an editor); end restores exactly what begin
    // changed, once.
    static bool BeginStreamingEditorUpdates();
    static void EndStreamingEditorUpdates();
    // The component named ComponentName inside Owner: the existing one when its class fits, otherwise a new
    // transactional instance component of ComponentClass, created and registered; none for unusable
    // arguments, an abstract class, or a name another kind of object holds.
    static UActorComponent* CreateCityComponent(AActor* Owner, TSubclassOf<UActorComponent> ComponentClass,
                                                FName ComponentName);

  private:
    std::weak_ptr<SWebBrowser> WebView;
};
