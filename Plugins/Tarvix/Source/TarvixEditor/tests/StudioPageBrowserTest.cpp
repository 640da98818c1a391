// The Studio page in a real Chromium over a stand-in bridge: the Mesh Inspector draws a snapshot and unknown
// regions in its 3D view and says what it drew; without three.js it says so and the page works on. These
// tests pump the game thread themselves, since every call from the page into a bound object is delivered
// there.

#include "core/Base64.h"
#include "core/GameThread.h"
#include "web/SWebBrowser.h"
#include "web/WebBrowserModule.h"
#include "web/WebPageRules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace
{
const fs::path PageDir = TARVIX_STUDIO_PAGE_DIR;
const std::string ComponentPath = "/Game/Maps/Test.Test:PersistentLevel.Ball.StaticMeshComponent0";

std::string FileUrl(const fs::path& Path)
{
    std::string Url = "file://";
    for (const char C : Path.string())
    {
        switch (C)
        {
        case '%':
            Url += "%25";
            break;
        case ' ':
            Url += "%20";
            break;
        case '#':
            Url += "%23";
            break;
        case '?':
            Url += "%3F";
            break;
        default:
            Url += C;
        }
    }
    return Url;
}

// A ball of radius 1 m standing on the floor at the world's origin, in the snapshot's frame (centimetres, Z
// up), with normals and colours; its triangles run as the editor's do, plus one that names a missing vertex.
struct FBall
{
    json Geometry;
    int Vertices = 0;
    int Triangles = 0; // the ones that name real vertices
};

FBall MakeBall(int Rings, int Segments)
{
    FBall Ball;
    json Positions = json::array(), Normals = json::array(), Colors = json::array(),
         Triangles = json::array();
    for (int Ring = 0; Ring <= Rings; ++Ring)
    {
        const double Theta = M_PI * Ring / Rings;
        for (int Segment = 0; Segment <= Segments; ++Segment)
        {
            const double Phi = 2.0 * M_PI * Segment / Segments;
            const double N[3] = {std::sin(Theta) * std::cos(Phi), std::sin(Theta) * std::sin(Phi),
                                 std::cos(Theta)};
            Positions.push_back({100.0 * N[0], 100.0 * N[1], 100.0 + 100.0 * N[2]});
            Normals.push_back({N[0], N[1], N[2]});
            Colors.push_back({int(127 + 120 * N[0]), int(127 + 120 * N[1]), 210, 255});
        }
    }
    for (int Ring = 0; Ring < Rings; ++Ring)
    {
        for (int Segment = 0; Segment < Segments; ++Segment)
        {
            const int A = Ring * (Segments + 1) + Segment;
            const int B = A + Segments + 1;
            Triangles.push_back({A, A + 1, B});
            Triangles.push_back({A + 1, B + 1, B});
        }
    }
    Ball.Vertices = static_cast<int>(Positions.size());
    Ball.Triangles = static_cast<int>(Triangles.size());
    Triangles.push_back({0, 1, Ball.Vertices});
    Ball.Geometry = {
        {"vertices", Positions}, {"triangles", Triangles}, {"normals", Normals}, {"colors", Colors}};
    return Ball;
}

class StudioPageTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const std::string Browser = FWebBrowserModule::GetBrowserPath();
        if (::access(Browser.c_str(), X_OK) != 0)
        {
            GTEST_SKIP() << "Chromium is not installed at " << Browser;
        }
        FGameThread::BindCurrentThread();
        const std::string Test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        Root = fs::temp_directory_path() / ("tarvix page " + std::to_string(::getpid()) + " " + Test);
        fs::remove_all(Root);
        fs::create_directories(Root);

        Ball = MakeBall(16, 24);
        Answers["studio.info"] = {{"status", "ok"}, {"python_version", "3"}, {"actions", json::array()}};
        Answers["scene.outliner"] = {{"status", "ok"},
                                     {"level", "/Game/Maps/Test.Test"},
                                     {"actors",
                                      {{{"label", "Ball"},
                                        {"class", "StaticMeshActor"},
                                        {"path", "/Game/Maps/Test.Test:PersistentLevel.Ball"},
                                        {"folder", ""},
                                        {"components",
                                         {{{"name", "StaticMeshComponent0"},
                                           {"class", "StaticMeshComponent"},
                                           {"path", ComponentPath},
                                           {"parent", nullptr}}}}}}}};
        const json Result = {
            {"status", "ok"}, {"unsupported_fidelity", json::array()}, {"geometry_source", "static"},
            {"lod_index", 0}, {"vertex_count", Ball.Vertices},         {"triangle_count", Ball.Triangles}};
        Answers["mesh.snapshot"] = {{"status", "ok"},
                                    {"result", Result},
                                    {"file", "/work/snapshots/ball_lod0.json"},
                                    {"geometry", Ball.Geometry}};
        // Two boxes in metres, right-handed Z up: one around the ball, one beside it; a shape that is not a
        // box is left out.
        Answers["scene.unknown_regions"] = {
            {"status", "ok"},
            {"regions",
             {{{"type", "box"}, {"center", {0, 0, 1}}, {"size", {2.4, 2.4, 2.4}}},
              {{"type", "box"}, {"center", {-0.2, 1.7, 0.4}}, {"size", {0.8, 0.8, 0.8}}},
              {{"type", "sphere"}, {"center", {0, 0, 0}}, {"radius", 1}}}}};
    }

    void TearDown() override
    {
        View.reset();
        if (!Root.empty())
        {
            fs::remove_all(Root);
        }
    }

    // Answers the page's actions from Answers, as the editor module does: Base64 of the answer's UTF-8 text,
    // through window.__tarvixResponse.
    void Open(const fs::path& Page)
    {
        SWebBrowser::FArguments Args;
        Args.InitialURL = FileUrl(Page);
        Args.OnConsoleMessage = [this](const std::string& Message, const std::string&, int32_t,
                                       EWebBrowserConsoleLogSeverity) { Console.push_back(Message); };
        View = SWebBrowser::Create(Args);
        View->BindObject("tarvix",
                         {{"CallAction",
                           [this](const json& Call)
                           {
                               const std::string Action = Call.at(0).get<std::string>();
                               const auto Found = Answers.find(Action);
                               const json Answer = Found != Answers.end()
                                                       ? Found->second
                                                       : json{{"status", "error"}, {"message", "unknown"}};
                               Calls.push_back({Action, Call.at(1)});
                               View->ExecuteJavascript(
                                   "window.__tarvixResponse(" + WebPageRules::JsonText(Call.at(2)) + ", " +
                                   WebPageRules::JsonText(FBase64::Encode(Answer.dump())) + ")");
                               return FInvokeResult::Ok();
                           }},
                          {"GetPluginDir", [](const json&) { return FInvokeResult::Ok("/fake/plugin"); }},
                          {"GetWorkDir", [](const json&) { return FInvokeResult::Ok("/fake/work"); }}});
    }

    bool PumpUntil(const std::function<bool()>& Done)
    {
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!Done())
        {
            if (std::chrono::steady_clock::now() > Deadline)
            {
                return false;
            }
            FGameThread::WaitForTasks(std::chrono::milliseconds(20));
            FGameThread::PumpTasks();
        }
        return true;
    }

    std::optional<std::string> FindConsole(const std::string& Prefix) const
    {
        for (const std::string& Line : Console)
        {
            if (Line.rfind(Prefix, 0) == 0)
            {
                return Line.substr(Prefix.size());
            }
        }
        return std::nullopt;
    }

    std::vector<std::string> ConsoleAfter(const std::string& Prefix) const
    {
        std::vector<std::string> Found;
        for (const std::string& Line : Console)
        {
            if (Line.rfind(Prefix, 0) == 0)
            {
                Found.push_back(Line.substr(Prefix.size()));
            }
        }
        return Found;
    }

    // Runs Script in the page and answers the JSON it logs after Prefix.
    json Ask(const std::string& Script, const std::string& Prefix)
    {
        View->ExecuteJavascript(Script);
        EXPECT_TRUE(PumpUntil([&] { return FindConsole(Prefix).has_value(); })) << "no " << Prefix;
        const std::optional<std::string> Text = FindConsole(Prefix);
        return Text ? json::parse(*Text, nullptr, false) : json();
    }

    fs::path Root;
    std::shared_ptr<SWebBrowser> View;
    std::vector<std::string> Console;
    std::map<std::string, json> Answers;
    std::vector<std::pair<std::string, json>> Calls;
    FBall Ball;
};

// Clicks the Scene panel's component, then Snapshot, then Unknown regions (each once the one before has
// drawn), and logs what the page reports, what the panel shows, how many pixels the view coloured and the
// view's image.
const char* const InspectScript = R"JS(
(async () => {
  const studio = window.tarvixStudio;
  const until = async (done) => { for (let i = 0; i < 400 && !done(); i++) await new Promise((r) => setTimeout(r, 25)); };
  document.querySelector('#scene .component .row').click();
  document.getElementById('inspector-snapshot').click();
  await until(() => studio.view3d && studio.view3d.triangles > 0);
  const afterSnapshot = document.getElementById('inspector-fields').textContent;
  document.getElementById('inspector-regions').click();
  await until(() => studio.view3d && studio.view3d.regions > 0);
  const view = studio.inspector.view;
  let lit = 0, orange = 0, total = 0;
  if (view.renderer) {
    view.render();   // read back in the task that drew
    const canvas = view.renderer.domElement;
    const copy = document.createElement('canvas');
    copy.width = canvas.width; copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    total = pixels.length / 4;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (Math.abs(r - 0x15) + Math.abs(g - 0x17) + Math.abs(b - 0x1a) > 30) lit++;
      if (r > 180 && g > 100 && g < 200 && b < 110) orange++;
    }
  }
  const mapping = {
    point: TarvixView3D.ueToView(100, 200, 300),
    region: TarvixView3D.regionToView({type: 'box', center: [1, -2, 3], size: [1, 2, 3]}),
  };
  console.log('INSPECT ' + JSON.stringify({
    view3d: studio.view3d, afterSnapshot, note: document.getElementById('view3d-note').textContent,
    lit, orange, total, mapping, image: view.image()}));
})();
)JS";
} // namespace

TEST_F(StudioPageTest, MeshInspectorDrawsTheSnapshotAndTheRegionsAndSaysWhatItDrew)
{
    if (!fs::exists(PageDir / "node_modules/three/build/three.min.js"))
    {
        GTEST_SKIP() << "three.js is not installed next to the page: run scripts/install-page-libraries.sh";
    }
    Open(PageDir / "index.html");
    ASSERT_TRUE(PumpUntil([&] { return FindConsole("Tarvix Studio scene: ").has_value(); }));
    const json Seen = Ask(InspectScript, "INSPECT ");
    ASSERT_TRUE(Seen.is_object()) << "the page's report is not JSON";

    EXPECT_EQ(Seen["view3d"],
              json({{"triangles", Ball.Triangles}, {"vertices", Ball.Vertices}, {"regions", 2}}));
    const std::string Triangles = std::to_string(Ball.Triangles);
    EXPECT_EQ(
        ConsoleAfter("Tarvix Studio 3D view: "),
        std::vector<std::string>({Triangles + " triangles, 0 regions", Triangles + " triangles, 2 regions"}));

    // The page asked for the chosen component's snapshot at LOD 0, and shows the result's fields.
    ASSERT_FALSE(Calls.empty());
    const auto Snapshot =
        std::find_if(Calls.begin(), Calls.end(), [](const auto& C) { return C.first == "mesh.snapshot"; });
    ASSERT_NE(Snapshot, Calls.end());
    EXPECT_EQ(json::parse(Snapshot->second.get<std::string>()),
              json({{"component", ComponentPath}, {"lod", 0}}));
    const std::string Fields = Seen["afterSnapshot"];
    EXPECT_NE(Fields.find("Triangles" + std::to_string(Ball.Triangles)), std::string::npos) << Fields;
    EXPECT_NE(Fields.find("/work/snapshots/ball_lod0.json"), std::string::npos) << Fields;
    EXPECT_EQ(Seen["note"], "");

    // Both frames agree: an editor point (cm, left-handed) and the region (m, world Y negated) at the same
    // place.
    EXPECT_EQ(Seen["mapping"]["point"], json({1, 3, 2}));
    EXPECT_EQ(Seen["mapping"]["region"]["center"], json({1, 3, 2}));
    EXPECT_EQ(Seen["mapping"]["region"]["size"], json({1, 3, 2}));

    // The view drew: the ball fills a good part of it and the orange box edges show.
    const double Total = Seen["total"];
    ASSERT_GT(Total, 0) << "the view has no WebGL canvas";
    EXPECT_GT(Seen["lit"].get<double>() / Total, 0.05);
    EXPECT_GT(Seen["orange"].get<double>(), 100);

    // TARVIX_VIEW3D_PNG=/path/view3d.png keeps the view's image for a look.
    const std::string Image = Seen["image"];
    const std::string Prefix = "data:image/png;base64,";
    ASSERT_EQ(Image.rfind(Prefix, 0), 0u);
    if (const char* Path = std::getenv("TARVIX_VIEW3D_PNG"); Path && *Path)
    {
        std::string Png;
        ASSERT_TRUE(FBase64::Decode(Image.substr(Prefix.size()), Png));
        std::ofstream(Path, std::ios::binary) << Png;
    }
}

TEST_F(StudioPageTest, WithoutThreeTheViewSaysSoAndThePageWorksOn)
{
    for (const char* File : {"index.html", "view3d.js", "inspector.js", "capture.js", "points.js", "rig.js"})
    {
        fs::copy_file(PageDir / File, Root / File);
    }
    Open(Root / "index.html");
    ASSERT_TRUE(PumpUntil([&] { return FindConsole("Tarvix Studio scene: ").has_value(); }));
    const json Seen = Ask(R"JS(
(async () => {
  const studio = window.tarvixStudio;
  document.querySelector('#scene .component .row').click();
  const answer = await studio.inspector.snapshot();
  console.log('INSPECT ' + JSON.stringify({status: answer.status, view3d: studio.view3d,
    note: document.getElementById('view3d-note').textContent,
    fields: document.getElementById('inspector-fields').textContent}));
})();
)JS",
                          "INSPECT ");
    EXPECT_EQ(Seen["status"], "ok");
    EXPECT_EQ(Seen["note"],
              "The 3D view needs three.js, which is not installed: run scripts/install-page-libraries.sh.");
    EXPECT_EQ(Seen["view3d"], json({{"triangles", 0}, {"vertices", 0}, {"regions", 0}}));
    EXPECT_NE(Seen["fields"].get<std::string>().find("Triangles" + std::to_string(Ball.Triangles)),
              std::string::npos);
}

// The Capture panel over answers like the Python layer's: a camera calibrated becomes the beauty camera, a
// capture chosen after it can be aligned and rendered, and the panel shows the numbers, the thumbnails and
// the legend.
TEST_F(StudioPageTest, CapturePanelCalibratesAlignsAndShowsWhatWasRendered)
{
    const std::string Camera = "/Game/Maps/Test.Test:PersistentLevel.Beauty.CameraComponent";
    const std::string Capture = "/Game/Maps/Test.Test:PersistentLevel.Depth.CaptureComponent2D";
    const auto Actor = [](const std::string& Label, const std::string& Class, const std::string& Component,
                          const std::string& ComponentClass, const std::string& Path)
    {
        return json{
            {"label", Label},
            {"class", Class},
            {"path", "/Game/Maps/Test.Test:PersistentLevel." + Label},
            {"folder", ""},
            {"components",
             {{{"name", Component}, {"class", ComponentClass}, {"path", Path}, {"parent", nullptr}}}}};
    };
    Answers["scene.outliner"] = {
        {"status", "ok"},
        {"level", "/Game/Maps/Test.Test"},
        {"actors",
         {Actor("Beauty", "CameraActor", "CameraComponent", "CameraComponent", Camera),
          Actor("Depth", "SceneCapture2D", "CaptureComponent2D", "SceneCaptureComponent2D", Capture)}}};
    Answers["capture.calibrate"] = {{"status", "ok"},
                                    {"file", "/work/captures/Beauty.calibration.json"},
                                    {"calibration",
                                     {{"fx", 1251.0956},
                                      {"fy", 1251.0956},
                                      {"cx", 960},
                                      {"cy", 540},
                                      {"width", 1920},
                                      {"height", 1080}}}};
    Answers["capture.align"] = {{"status", "ok"},
                                {"alignment", {{"fx", 625.5478}, {"cx", 480}, {"custom_projection", true}}}};
    const std::string Pixel =
        "data:image/"
        "png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==";
    Answers["capture.render"] = {{"status", "ok"},
                                 {"width", 960},
                                 {"height", 540},
                                 {"passes",
                                  {{"color", {{"files", {"/w/color.png"}}}},
                                   {"mask",
                                    {{"files", {"/w/mask.png", "/w/mask.legend.json"}},
                                     {"legend",
                                      {{"components",
                                        {{{"id", 1}, {"component", "Floor"}, {"pixel_count", 300}},
                                         {{"id", 2}, {"component", "Marker"}, {"pixel_count", 12}}}}}}}}}},
                                 {"thumbnails", {{"color", Pixel}, {"mask", Pixel}, {"depth", nullptr}}}};
    Open(PageDir / "index.html");
    ASSERT_TRUE(PumpUntil([&] { return FindConsole("Tarvix Studio scene: ").has_value(); }));
    const json Seen = Ask(R"JS(
(async () => {
  const studio = window.tarvixStudio;
  const $ = (id) => document.getElementById(id);
  const pick = (end) => [...document.querySelectorAll('#scene .component')].find((e) => e.dataset.path.endsWith(end))
                          .querySelector('.row').click();
  const before = {calibrate: $('capture-calibrate').disabled, align: $('capture-align').disabled};
  pick('Beauty.CameraComponent');
  $('capture-width').value = '1920';
  await studio.capture.calibrate();
  const calibrated = $('capture-fields').textContent;
  pick('Depth.CaptureComponent2D');
  const ready = {align: $('capture-align').disabled, render: $('capture-render').disabled,
                 calibrate: $('capture-calibrate').disabled, beauty: $('capture-beauty').textContent};
  await studio.capture.align();
  const aligned = $('capture-fields').textContent;
  await studio.capture.render();
  const images = [...document.querySelectorAll('#capture-thumbnails img')];
  await Promise.all(images.map((image) => image.decode().catch(() => null)));
  console.log('CAPTURE ' + JSON.stringify({before, calibrated, ready, aligned,
    captions: [...document.querySelectorAll('#capture-thumbnails figcaption')].map((c) => c.textContent),
    decoded: images.map((image) => image.naturalWidth),
    legendRows: document.querySelectorAll('#capture-legend tr').length,
    legend: $('capture-legend').textContent}));
})();
)JS",
                          "CAPTURE ");
    ASSERT_TRUE(Seen.is_object());
    EXPECT_EQ(Seen["before"], json({{"calibrate", true}, {"align", true}})); // nothing chosen yet
    EXPECT_NE(Seen["calibrated"].get<std::string>().find("fx1251.0956"), std::string::npos)
        << Seen["calibrated"];
    EXPECT_NE(Seen["calibrated"].get<std::string>().find("cx960"), std::string::npos) << Seen["calibrated"];
    EXPECT_EQ(Seen["ready"]["align"], false);
    EXPECT_EQ(Seen["ready"]["render"], false);
    EXPECT_EQ(Seen["ready"]["calibrate"], true); // a capture is not a camera
    EXPECT_EQ(Seen["ready"]["beauty"], "Beauty camera: Beauty/CameraComponent");
    EXPECT_NE(Seen["aligned"].get<std::string>().find("Custom projectiontrue"), std::string::npos)
        << Seen["aligned"];
    EXPECT_EQ(Seen["captions"], json({"color", "depth (too large to show; see its file)", "mask"}));
    EXPECT_EQ(Seen["decoded"], json({1, 1})); // data URIs pass the page's content policy
    EXPECT_EQ(Seen["legendRows"], 3);
    EXPECT_NE(Seen["legend"].get<std::string>().find("Marker12"), std::string::npos);

    const auto Call = [&](const std::string& Action)
    {
        const auto Found =
            std::find_if(Calls.begin(), Calls.end(), [&](const auto& C) { return C.first == Action; });
        return Found == Calls.end() ? json() : json::parse(Found->second.get<std::string>());
    };
    EXPECT_EQ(Call("capture.calibrate"), json({{"camera", Camera}, {"width", 1920}, {"height", 1080}}));
    EXPECT_EQ(Call("capture.align"), json({{"camera", Camera}, {"capture", Capture}}));
    EXPECT_EQ(Call("capture.render"), json({{"capture", Capture}}));
}

// The Points panel over answers like the Python layer's: Verify draws the points in the panel's own 3D view
// coloured by how many cameras see them, with one frustum a camera, and lists the counts; the streaming
// switch shows what the editor holds while it is on.
TEST_F(StudioPageTest, PointsPanelDrawsPointsByVisibilityWithFrustaAndSwitchesStreaming)
{
    if (!fs::exists(PageDir / "node_modules/three/build/three.min.js"))
    {
        GTEST_SKIP() << "three.js is not installed next to the page: run scripts/install-page-libraries.sh";
    }
    // A floor of 20 x 20 points 4 m across, the near half seen by two cameras, the far half by none.
    json Points = json::array(), SeenBy = json::array();
    for (int Row = 0; Row < 20; ++Row)
    {
        for (int Column = 0; Column < 20; ++Column)
        {
            Points.push_back({Row * 20.0, Column * 20.0 - 200.0, 0.0});
            SeenBy.push_back(Row < 10 ? 2 : 0);
        }
    }
    const auto Camera = [](const std::string& Label, const std::string& Kind, double Y, int Sees)
    {
        return json{{"actor", Label},
                    {"kind", Kind},
                    {"location_cm", {-300, Y, 150}},
                    {"forward", {1, 0, 0}},
                    {"right", {0, 1, 0}},
                    {"up", {0, 0, 1}},
                    {"horizontal_fov_degrees", 90},
                    {"aspect_ratio", 1.777778},
                    {"sees", Sees},
                    {"line_of_sight", Sees + 40},
                    {"in_view", Sees + 10}};
    };
    Answers["points.verify"] = {
        {"status", "ok"},
        {"point_count", 400},
        {"meshes", 3},
        {"seed", 7},
        {"cameras", {Camera("Beauty", "camera", -100, 200), Camera("Side", "capture", 100, 200)}},
        {"geometry", {{"points", Points}, {"seen_by", SeenBy}}},
        {"palette", {{255, 84, 84}, {255, 196, 64}, {120, 220, 110}, {70, 170, 255}, {190, 120, 255}}}};
    Answers["points.streaming"] = {
        {"status", "ok"},
        {"active", true},
        {"editor",
         {{"viewport_realtime_overrides", {{{"name", "Tarvix Cesium Capture"}, {"realtime", true}}}},
          {"ui_throttle_disable_requests", 1},
          {"cpu_throttled_when_not_foreground", false}}}};
    Answers["points.lock_lidar"] = {{"status", "ok"},
                                    {"asset", "/Game/Scans/Scan.Scan"},
                                    {"point_count", 3000},
                                    {"offset_before_cm", {0, 0, 150}},
                                    {"offset_after_cm", {0, 0, 0}},
                                    {"bounds_min_cm", {-590, -590, 0}},
                                    {"bounds_max_cm", {590, 590, 300}}};
    Open(PageDir / "index.html");
    ASSERT_TRUE(PumpUntil([&] { return FindConsole("Tarvix Studio scene: ").has_value(); }));
    const json Seen = Ask(R"JS(
(async () => {
  const studio = window.tarvixStudio;
  const $ = (id) => document.getElementById(id);
  $('points-cloud').value = ' /data/Scan.PLY ';
  await studio.points.lockLidar();
  const lidar = $('points-lidar-state').textContent;
  await studio.points.verify();
  const view = studio.points.view;
  let red = 0, green = 0, white = 0;
  if (view.renderer) {
    view.render();
    const canvas = view.renderer.domElement;
    const copy = document.createElement('canvas');
    copy.width = canvas.width; copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (r > 200 && g < 120 && b < 120) red++;
      if (g > 180 && r < 160 && b < 140) green++;
      if (r > 200 && g > 200 && b > 200) white++;
    }
  }
  const rows = [...document.querySelectorAll('#points-counts tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent));
  $('points-streaming').click();
  for (let i = 0; i < 400 && !$('points-streaming-state').textContent; i++) await new Promise((r) => setTimeout(r, 25));
  console.log('POINTS ' + JSON.stringify({drawn: studio.pointsView3d, inspector: studio.view3d || null, rows,
    legend: $('points-legend').textContent, status: $('points-status').textContent, red, green, white,
    streaming: $('points-streaming-state').textContent, checked: $('points-streaming').checked, lidar,
    corners: TarvixView3D.frustumCorners({location_cm: [0, 0, 0], forward: [1, 0, 0], right: [0, 1, 0],
                                          up: [0, 0, 1], horizontal_fov_degrees: 90, aspect_ratio: 2}, 100)
      .map((c) => c.map((v) => Math.round(v * 1000) / 1000))}));
})();
)JS",
                          "POINTS ");
    ASSERT_TRUE(Seen.is_object());
    EXPECT_EQ(Seen["drawn"],
              json({{"triangles", 0}, {"vertices", 0}, {"regions", 0}, {"points", 400}, {"frusta", 2}}));
    EXPECT_TRUE(Seen["inspector"].is_null() ||
                Seen["inspector"]["triangles"] == 0); // its own view, not the inspector's
    EXPECT_EQ(Seen["rows"],
              json({{"Beauty", "camera", "200", "240", "210"}, {"Side", "capture", "200", "240", "210"}}));
    EXPECT_NE(Seen["legend"].get<std::string>().find("0 cameras: 200"), std::string::npos) << Seen["legend"];
    EXPECT_NE(Seen["legend"].get<std::string>().find("2 cameras: 200"), std::string::npos) << Seen["legend"];
    EXPECT_EQ(Seen["status"], "400 points on 3 meshes, seed 7; 2 cameras");
    // Both colours show, and the frusta's white lines.
    EXPECT_GT(Seen["red"].get<int>(), 50);
    EXPECT_GT(Seen["green"].get<int>(), 50);
    EXPECT_GT(Seen["white"].get<int>(), 20);
    // The frustum 100 cm ahead of a 90 degree, 2:1 camera: corners 100 cm to the sides and 50 cm up and down.
    EXPECT_EQ(Seen["corners"],
              json({{0, 0, 0}, {100, -100, 50}, {100, 100, 50}, {100, 100, -50}, {100, -100, -50}}));
    EXPECT_NE(Seen["streaming"].get<std::string>().find("StreamingonRealtime overridesTarvix Cesium Capture"),
              std::string::npos)
        << Seen["streaming"];
    EXPECT_NE(
        Seen["streaming"].get<std::string>().find("UI throttle off requests1CPU throttled in backgroundno"),
        std::string::npos)
        << Seen["streaming"];
    EXPECT_EQ(Seen["checked"], true);
    EXPECT_NE(Seen["lidar"].get<std::string>().find("Offset (cm)0.0, 0.0, 150.0 → 0.0, 0.0, 0.0"),
              std::string::npos)
        << Seen["lidar"];
    const auto Lock = std::find_if(Calls.begin(), Calls.end(),
                                   [](const auto& C) { return C.first == "points.lock_lidar"; });
    ASSERT_NE(Lock, Calls.end());
    EXPECT_EQ(json::parse(Lock->second.get<std::string>()), json({{"file", "/data/Scan.PLY"}}));
    const auto Streaming =
        std::find_if(Calls.begin(), Calls.end(), [](const auto& C) { return C.first == "points.streaming"; });
    ASSERT_NE(Streaming, Calls.end());
    EXPECT_EQ(json::parse(Streaming->second.get<std::string>()), json({{"active", true}}));
}

// The Rig panel over answers like the Python layer's: it lists the carriers (an empty one with its reason)
// and the spawn machine, offers the eleven commands with their chords, sends each button's word, refreshes
// the lists, the frusta and rings in the 3D view and the viewport picture after every action.
TEST_F(StudioPageTest, RigPanelListsTheRigSendsEachWordAndDrawsTheCameras)
{
    const json Words = {"select",  "spawn",   "edit",    "apply",   "cancel", "move:-X",
                        "move:+X", "move:-Y", "move:+Y", "move:-Z", "move:+Z"};
    const json Labels = {"Select Spawn Machine",
                         "Spawn Here",
                         "Edit Rig Proxy",
                         "Apply Rig Proxy",
                         "Cancel Rig Proxy",
                         "Step -X",
                         "Step +X",
                         "Step -Y",
                         "Step +Y",
                         "Step -Z",
                         "Step +Z"};
    const json Chords = {"M",     "S",    "P",  "Enter",    "BackSpace", "Left",
                         "Right", "Down", "Up", "PageDown", "PageUp"};
    json Commands = json::array();
    for (size_t I = 0; I < Words.size(); ++I)
    {
        Commands.push_back({{"word", Words[I]},
                            {"label", Labels[I]},
                            {"chord", "Shift+Alt+" + Chords[I].get<std::string>()}});
    }
    const auto Carrier = [](const std::string& Label, const std::string& CLabel, int Category, int Count)
    {
        return json{{"label", Label},        {"path", "/Game/Maps/Rig.Rig:PersistentLevel." + Label},
                    {"c_label", CLabel},     {"category", Category},
                    {"camera_count", Count}, {"outline_text", "box 200 x 200 x 200 cm"},
                    {"locked", true},        {"empty_reason", nullptr}};
    };
    json Empty = Carrier("Carrier_Empty", "C5", 8, 0);
    Empty["empty_reason"] = "Carrier Carrier_Empty generates no camera: its azimuth span is 0 degrees.";
    Empty["outline_text"] = "ring of 64 points";
    Answers["rig.list"] = {
        {"status", "ok"},
        {"carriers", {Carrier("Carrier_C2", "C2", 4, 3), Carrier("Carrier_C8", "C8", 11, 2), Empty}},
        {"spawn_machines",
         {{{"label", "Tarvix_Inspector_SpawnMachine"},
           {"location_cm", {-400, 0, 100}},
           {"proxy_carrier_id", "Carrier_C2"},
           {"selected", true}}}},
        {"commands", Commands}};
    // Three pinholes looking along +X, +Y and straight down, and two panoramas, a metre apart.
    Answers["rig.cameras"] = {{"status", "ok"},
                              {"carriers",
                               {{{"label", "Carrier_C2"},
                                 {"panoramic", false},
                                 {"horizontal_fov_deg", 60},
                                 {"aspect", 1.5},
                                 {"locations_cm", {{0, 0, 100}, {0, 100, 100}, {100, 0, 200}}},
                                 {"rotations_deg", {{0, 0, 0}, {0, 90, 0}, {-90, 0, 0}}},
                                 {"location_cm", {0, 0, 100}},
                                 {"outline", {{"box", {{"visible", true}, {"extent_cm", {100, 100, 100}}}}}}},
                                {{"label", "Carrier_C8"},
                                 {"panoramic", true},
                                 {"panorama_width", 1024},
                                 {"locations_cm", {{-100, 0, 100}, {-100, -100, 100}}},
                                 {"rotations_deg", {{0, 0, 0}, {0, 0, 0}}}}}}};
    Answers["rig.viewport"] = {
        {"status", "ok"},
        {"file", "/work/rig/viewport.png"},
        {"picture",
         "data:image/png;base64,"
         "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg=="}};
    Answers["rig.shortcut"] = {{"status", "ok"}, {"message", "Tarvix Spawn Machine: stepped the marker."}};

    Open(PageDir / "index.html");
    ASSERT_TRUE(PumpUntil([&] { return FindConsole("Tarvix Studio rig: ").has_value(); }));
    const json Seen = Ask(R"JS(
(async () => {
  const studio = window.tarvixStudio;
  const until = async (done) => { for (let i = 0; i < 400 && !done(); i++) await new Promise((r) => setTimeout(r, 25)); };
  const buttons = [...document.querySelectorAll('#rig-commands button')];
  const shown = buttons.map((b) => [b.dataset.word, b.querySelector('span').textContent, b.querySelector('.chord').textContent]);
  for (const button of buttons) {
    button.click();
    await until(() => !studio.rig.state.busy);
  }
  const image = document.getElementById('rig-viewport');
  await image.decode().catch(() => null);
  const view = studio.inspector.view;
  let cyan = 0, pink = 0, green = 0;
  if (view.renderer) {
    view.render();
    const canvas = view.renderer.domElement;
    const copy = document.createElement('canvas');
    copy.width = canvas.width; copy.height = canvas.height;
    const context = copy.getContext('2d');
    context.drawImage(canvas, 0, 0);
    const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
    for (let i = 0; i < pixels.length; i += 4) {
      const [r, g, b] = [pixels[i], pixels[i + 1], pixels[i + 2]];
      if (r < 140 && g > 150 && b > 200) cyan++;
      if (r > 200 && g < 170 && b > 170) pink++;
      if (r < 110 && g > 190 && b > 150 && b < 210) green++;
    }
  }
  const axes = TarvixView3D.rotatorAxes(-90, 0, 0);
  console.log('RIG ' + JSON.stringify({shown, drawn: studio.rig.state.drawn, cyan, pink, green,
    rows: [...document.querySelectorAll('#rig-carriers tr')].map((r) => r.textContent),
    machines: document.getElementById('rig-machines').textContent,
    message: document.getElementById('rig-message').textContent,
    picture: [image.hidden, image.naturalWidth], down: axes.forward.map((v) => Math.round(v))}));
})();
)JS",
                          "RIG ");
    ASSERT_TRUE(Seen.is_object());
    ASSERT_EQ(Seen["shown"].size(), 11u);
    for (size_t I = 0; I < Words.size(); ++I)
    {
        EXPECT_EQ(Seen["shown"][I], json({Words[I], Labels[I], Commands[I]["chord"]}));
    }

    // Each button sent its word, and every action was followed by a refresh of the lists, cameras and
    // picture.
    json Sent = json::array();
    std::vector<std::string> AfterWord;
    for (size_t I = 0; I < Calls.size(); ++I)
    {
        if (Calls[I].first != "rig.shortcut")
        {
            continue;
        }
        Sent.push_back(json::parse(Calls[I].second.get<std::string>())["word"]);
        for (size_t J = I + 1; J < Calls.size() && J <= I + 3; ++J)
        {
            AfterWord.push_back(Calls[J].first);
        }
    }
    EXPECT_EQ(Sent, Words);
    ASSERT_EQ(AfterWord.size(), 33u);
    EXPECT_EQ(std::vector<std::string>(AfterWord.begin(), AfterWord.begin() + 3),
              std::vector<std::string>({"rig.list", "rig.cameras", "rig.viewport"}));

    EXPECT_EQ(
        Seen["rows"],
        json({"Carrier_C2C2 (4)3box 200 x 200 x 200 cm–", "Carrier_C8C8 (11)2box 200 x 200 x 200 cmlocked",
              "Carrier_EmptyC5 (8)0ring of 64 points–",
              "Carrier Carrier_Empty generates no camera: its azimuth span is 0 degrees."}));
    EXPECT_NE(Seen["machines"].get<std::string>().find("stands in for Carrier_C2, selected"),
              std::string::npos)
        << Seen["machines"];
    EXPECT_EQ(Seen["message"], "Tarvix Spawn Machine: stepped the marker.");
    EXPECT_EQ(Seen["picture"], json({false, 1}));
    EXPECT_EQ(Seen["down"], json({0, 0, -1})); // pitch -90 looks straight down the editor's Z

    if (!fs::exists(PageDir / "node_modules/three/build/three.min.js"))
    {
        return; // the lists and words work without the 3D view
    }
    EXPECT_EQ(Seen["drawn"], json({{"frusta", 3}, {"panoramas", 2}}));
    EXPECT_GT(Seen["cyan"].get<int>(), 20) << "no frustum lines drawn";
    EXPECT_GT(Seen["pink"].get<int>(), 20) << "no panorama rings drawn";
    EXPECT_GT(Seen["green"].get<int>(), 20) << "no carrier outline drawn";
}
