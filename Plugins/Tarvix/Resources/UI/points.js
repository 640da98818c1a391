// The Points panel: samples points on the open level's meshes and verifies them from each of its cameras, shows
// the points coloured by how many cameras see them with the cameras as frusta in its own 3D view, lists the counts
// per camera, writes the point textures, and switches editor streaming on and off, showing what the editor holds.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const studio = window.tarvixStudio;
  const view = new window.TarvixView3D.View3D($("points-view3d"), $("points-view3d-note"), "pointsView3d");
  const state = { streaming: false, palette: [] };

  function plain(answer) {
    return answer.json && typeof answer.json === "object" ? answer.json : { status: "error", message: answer.text };
  }

  function wholeNumber(id, fallback) {
    const value = Number($(id).value);
    return Number.isInteger(value) && value >= 0 ? value : fallback;
  }

  function say(text, bad) {
    $("points-status").textContent = text;
    $("points-status").className = bad ? "bad" : "";
  }

  function cell(row, text, className) {
    const item = document.createElement(row.parentElement && row.parentElement.tagName === "THEAD" ? "th" : "td");
    item.textContent = text;
    if (className) item.className = className;
    row.appendChild(item);
    return item;
  }

  function showCounts(answer) {
    const body = $("points-counts").querySelector("tbody");
    body.replaceChildren();
    for (const camera of answer.cameras || []) {
      const row = document.createElement("tr");
      body.appendChild(row);
      cell(row, camera.actor);
      cell(row, camera.kind);
      cell(row, String(camera.sees), "number");
      cell(row, String(camera.line_of_sight), "number");
      cell(row, String(camera.in_view), "number");
    }
  }

  function showLegend(palette, seenBy) {
    const legend = $("points-legend");
    legend.replaceChildren();
    const tally = new Map();
    for (const n of seenBy) tally.set(Math.min(n, palette.length - 1), (tally.get(Math.min(n, palette.length - 1)) || 0) + 1);
    palette.forEach((rgb, n) => {
      const entry = document.createElement("span");
      const swatch = document.createElement("i");
      swatch.style.background = `rgb(${rgb.join(",")})`;
      const last = n === palette.length - 1 ? "+" : "";
      entry.append(swatch, `${n}${last} cameras: ${tally.get(n) || 0}`);
      legend.appendChild(entry);
    });
  }

  function samplingParams() {
    return { count: wholeNumber("points-count", 2000), seed: wholeNumber("points-seed", 7) };
  }

  async function verify() {
    say("Sampling and tracing…");
    const answer = plain(await studio.callAction("points.verify", JSON.stringify(samplingParams())));
    if (answer.status !== "ok") {
      say(answer.message || "The points could not be verified.", true);
      return answer;
    }
    state.palette = answer.palette || [];
    const geometry = answer.geometry || {};
    const seenBy = geometry.seen_by || [];
    const last = state.palette.length - 1;
    const colors = seenBy.map((n) => state.palette[Math.min(n, last)] || [255, 255, 255]);
    const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;
    say(`${count(answer.point_count, "point", "points")} on ${count(answer.meshes, "mesh", "meshes")}, ` +
        `seed ${answer.seed}; ${count((answer.cameras || []).length, "camera", "cameras")}`);
    showCounts(answer);
    showLegend(state.palette, seenBy);
    await view.showPoints(geometry.points, colors);
    await view.showFrusta(answer.cameras);
    return answer;
  }

  async function textures() {
    say("Writing the point textures…");
    const answer = plain(await studio.callAction("points.textures", JSON.stringify(samplingParams())));
    if (answer.status === "ok") say(`Textures ${answer.side} x ${answer.side}: ${answer.position_file}, ${answer.color_file}`);
    else say(answer.message || "The textures could not be written.", true);
    return answer;
  }

  // A cloud named by its asset path, or a .ply or .xyz file to import first.
  async function lockLidar() {
    const name = $("points-cloud").value.trim();
    const params = /\.(ply|xyz)$/i.test(name) ? { file: name } : { asset: name };
    const answer = plain(await studio.callAction("points.lock_lidar", JSON.stringify(params)));
    const list = $("points-lidar-state");
    list.replaceChildren();
    const add = (label, value) => {
      const term = document.createElement("dt");
      term.textContent = label;
      const text = document.createElement("dd");
      text.textContent = value;
      list.append(term, text);
    };
    if (answer.status !== "ok") {
      add("Error", answer.message || "unknown");
      return answer;
    }
    const cm = (v) => v.map((c) => c.toFixed(1)).join(", ");
    add("Cloud", `${answer.asset} (${answer.point_count} points)`);
    add("Offset (cm)", `${cm(answer.offset_before_cm)} → ${cm(answer.offset_after_cm)}`);
    add("Bounds (cm)", `${cm(answer.bounds_min_cm)} to ${cm(answer.bounds_max_cm)}`);
    return answer;
  }

  function showStreaming(answer) {
    const list = $("points-streaming-state");
    list.replaceChildren();
    const add = (label, value) => {
      const term = document.createElement("dt");
      term.textContent = label;
      const text = document.createElement("dd");
      text.textContent = value;
      list.append(term, text);
    };
    if (answer.status !== "ok") {
      add("Error", answer.message || "unknown");
      return;
    }
    state.streaming = !!answer.active;
    $("points-streaming").checked = state.streaming;
    const editor = answer.editor || {};
    add("Streaming", state.streaming ? "on" : "off");
    const overrides = editor.viewport_realtime_overrides;
    if (overrides) {
      add("Realtime overrides", overrides.map((o) => `${o.name}${o.realtime ? "" : " (not realtime)"}`).join(", ") || "none");
    }
    if (editor.ui_throttle_disable_requests !== undefined) add("UI throttle off requests", String(editor.ui_throttle_disable_requests));
    add("CPU throttled in background", editor.cpu_throttled_when_not_foreground ? "yes" : "no");
    if (editor.note) add("Note", editor.note);
  }

  async function setStreaming(active) {
    const answer = plain(await studio.callAction("points.streaming", JSON.stringify({ active })));
    showStreaming(answer);
    return answer;
  }

  async function readStreaming() {
    const answer = plain(await studio.callAction("points.streaming_state", "{}"));
    showStreaming(answer);
    return answer;
  }

  const report = (err) => console.error(`Tarvix Studio: ${err}`);
  $("points-verify").addEventListener("click", () => verify().catch(report));
  $("points-textures").addEventListener("click", () => textures().catch(report));
  $("points-lock").addEventListener("click", () => lockLidar().catch(report));
  $("points-streaming").addEventListener("change", (event) => setStreaming(event.target.checked).catch(report));

  studio.points = { view, verify, textures, lockLidar, setStreaming, readStreaming, state };
})();
