#include "render/RendererModule.h"

#include "core/ModuleManager.h"
#include "render/ImageFiles.h"
#include "render/RayTracedSceneRenderer.h"
#include "render/RenderSceneCache.h"
#include "world/TextureExport.h"

#include <memory>

namespace
{
// Registers the renderer when the library loads and takes it away when it unloads.
struct FRegistrar
{
    FRegistrar()
    {
        FSceneRendererRegistry::Register(&FRayTracedSceneRenderer::Get());
        TextureExport::RegisterFloatImageWriter(&ImageFiles::WriteRgbaEXR);
    }
    ~FRegistrar() { FSceneRendererRegistry::Unregister(&FRayTracedSceneRenderer::Get()); }
};
const FRegistrar Registrar;

class FRendererModule : public IModuleInterface
{
  public:
    void StartupModule() override
    {
        if (!FSceneRendererRegistry::Get())
        {
            FSceneRendererRegistry::Register(&FRayTracedSceneRenderer::Get());
        }
    }
    void ShutdownModule() override { FRenderSceneCache::Get().Reset(); }
};
} // namespace

void RegisterRendererModule()
{
    if (!FModuleManager::Get().IsModuleKnown("Renderer"))
    {
        FModuleManager::Get().RegisterModule("Renderer", [] { return std::make_unique<FRendererModule>(); });
    }
}

bool IsRendererRegistered()
{
    return FSceneRendererRegistry::Get() == &FRayTracedSceneRenderer::Get();
}
