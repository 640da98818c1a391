// The spawn machine's viewport buttons, frame by frame, in a 3840 x 2160 level viewport with the marker
// selected: our frame (the level viewport's HUD drawn through the registered visualizer, then one hit test at
// the "+X" button) beside a peer that paints the same seven tiles and labels straight onto a 4K Cairo image.
// Prints one line per case with the median and 95th percentile of each side in milliseconds, the median
// against one 60 Hz frame (16.7 ms), and the ratio of the medians (ours / peer).
//
//   hud_bench [--frames N] [--actors N]
// --actors adds that many plain actors with a scene component to the level, so the frame also pays for
// walking a populated level's components (default: cases of 0 and 10,000).

#include "TarvixSpawnControls.h"
#include "TarvixSpawnLayout.h"
#include "TarvixSpawnMachine.h"

#include "core/GameThread.h"
#include "editor/Editor.h"
#include "editor/LevelEditorViewport.h"
#include "object/Class.h"
#include "viewportpicture/CairoPainting.h"
#include "world/Actor.h"
#include "world/Font.h"
#include "world/SceneComponent.h"
#include "world/World.h"

#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using FClock = std::chrono::steady_clock;

struct FStats
{
    double MedianMs = 0, P95Ms = 0;
};

FStats Summarise(std::vector<double> Ms)
{
    std::sort(Ms.begin(), Ms.end());
    return {Ms[Ms.size() / 2], Ms[std::min(Ms.size() - 1, Ms.size() * 95 / 100)]};
}

template <class F> FStats Time(int Frames, F&& Frame)
{
    std::vector<double> Ms;
    Ms.reserve(Frames);
    for (int Index = 0; Index < Frames; ++Index)
    {
        const auto Start = FClock::now();
        Frame();
        Ms.push_back(std::chrono::duration<double, std::milli>(FClock::now() - Start).count());
    }
    return Summarise(std::move(Ms));
}

// The peer: the seven tiles and labels painted directly, at the same places, in the same colours and font.
struct FCairoPeer
{
    FCairoPeer()
    {
        Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3840, 2160);
        Cairo = cairo_create(Surface);
        cairo_select_font_face(Cairo, UEngine::GetSmallFont()->FontFamily.c_str(), CAIRO_FONT_SLANT_NORMAL,
                               CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(Cairo, UEngine::GetSmallFont()->Size);
    }
    ~FCairoPeer()
    {
        cairo_destroy(Cairo);
        cairo_surface_destroy(Surface);
    }
    void Frame(const FVector2D& Centre)
    {
        for (const auto& Button : TarvixSpawnLayout::PlaceButtons(Centre, true))
        {
            const FColor Color = TarvixSpawnLayout::ButtonColor(Button.Index).ToFColor(true);
            cairo_set_source_rgba(Cairo, Color.R / 255.0, Color.G / 255.0, Color.B / 255.0, Color.A / 255.0);
            cairo_rectangle(Cairo, Button.TileMin.X, Button.TileMin.Y, Button.TileSize.X, Button.TileSize.Y);
            cairo_fill(Cairo);
            cairo_text_extents_t Ink;
            cairo_text_extents(Cairo, Button.Label, &Ink);
            const double X = Button.LabelCentre.X - Ink.width / 2 - Ink.x_bearing;
            const double Y = Button.LabelCentre.Y - Ink.height / 2 - Ink.y_bearing;
            cairo_set_source_rgb(Cairo, 0, 0, 0);
            cairo_move_to(Cairo, X + 1, Y + 1);
            cairo_show_text(Cairo, Button.Label);
            cairo_set_source_rgb(Cairo, 1, 1, 1);
            cairo_move_to(Cairo, X, Y);
            cairo_show_text(Cairo, Button.Label);
        }
        cairo_surface_flush(Surface);
    }
    cairo_surface_t* Surface;
    cairo_t* Cairo;
};

void RunCase(int Frames, int Actors)
{
    CreateEditorEngine();
    std::string Error;
    UWorld* World = UWorld::CreateWorld(EWorldType::Editor, "HudBench" + std::to_string(Actors), &Error);
    if (!World)
    {
        std::fprintf(stderr, "hud_bench: no world: %s\n", Error.c_str());
        std::exit(1);
    }
    GEditor->SetEditorWorld(World);
    for (int Index = 0; Index < Actors; ++Index)
    {
        AActor* Actor = World->SpawnActor(AActor::StaticClass());
        USceneComponent* Root = NewObject<USceneComponent>(Actor, "Root");
        Actor->AddInstanceComponent(Root);
        Actor->SetRootComponent(Root);
    }
    ATarvixSpawnMachine* Machine = World->SpawnActor<ATarvixSpawnMachine>(FVector(500, 0, 0));
    GEditor->SelectActor(Machine, true);
    GUnrealEd->RegisterComponentVisualizer(UTarvixSpawnControls::StaticClass()->GetName(),
                                           std::make_shared<FTarvixSpawnControlsVisualizer>());
    FLevelEditorViewportClient* Client = GEditor->GetActiveLevelViewportClient();
    Client->GetViewport()->SetSizeXY(FIntPoint(3840, 2160));

    // The marker is at the view's centre: "+X" is 145 + 44 pixels to its right.
    const FVector2D PlusX(1920 + 145 + 44, 1080);
    size_t Hits = 0;
    const FStats Ours = Time(Frames,
                             [&]
                             {
                                 Client->Draw();
                                 Hits += Client->GetLastCanvas()->GetHitProxyAt(PlusX) != nullptr;
                             });
    FCairoPeer Peer;
    const FStats Theirs = Time(Frames, [&] { Peer.Frame(FVector2D(1920 + 145, 1080)); });
    // Our frame painted as a viewport picture paints it, onto the same kind of 4K image.
    FCairoPeer Painted;
    const FStats OursPainted = Time(Frames,
                                    [&]
                                    {
                                        Client->Draw();
                                        Hits += Client->GetLastCanvas()->GetHitProxyAt(PlusX) != nullptr;
                                        CairoPainting::Hud(Painted.Cairo, *Client->GetLastCanvas());
                                        cairo_surface_flush(Painted.Surface);
                                    });
    std::printf("{\"case\": \"4K viewport, %d other actors\", \"frames\": %d, \"hits\": %zu, "
                "\"ours_median_ms\": %.4f, \"ours_p95_ms\": %.4f, \"ours_share_of_60hz_frame\": %.5f, "
                "\"ours_painted_median_ms\": %.4f, \"cairo_median_ms\": %.4f, \"cairo_p95_ms\": %.4f, "
                "\"ratio_ours_over_cairo\": %.3f, \"ratio_ours_painted_over_cairo\": %.3f}\n",
                Actors, Frames, Hits, Ours.MedianMs, Ours.P95Ms, Ours.MedianMs / (1000.0 / 60.0),
                OursPainted.MedianMs, Theirs.MedianMs, Theirs.P95Ms, Ours.MedianMs / Theirs.MedianMs,
                OursPainted.MedianMs / Theirs.MedianMs);
    DestroyEditorEngine();
}
} // namespace

int main(int Argc, char** Argv)
{
    FGameThread::BindCurrentThread();
    int Frames = 2000;
    std::vector<int> Cases = {0, 10000};
    for (int Index = 1; Index + 1 < Argc; Index += 2)
    {
        if (!std::strcmp(Argv[Index], "--frames"))
            Frames = std::max(1, std::atoi(Argv[Index + 1]));
        else if (!std::strcmp(Argv[Index], "--actors"))
            Cases = {std::max(0, std::atoi(Argv[Index + 1]))};
    }
    for (int Actors : Cases)
    {
        RunCase(Frames, Actors);
    }
    return 0;
}
