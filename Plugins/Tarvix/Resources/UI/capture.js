// The Capture panel: calibrates the camera chosen in the Scene panel, aligns a chosen scene capture to the beauty
// camera, renders the capture's passes and a panorama, and exports the level's calibrated views; it shows each
// answer's numbers and thumbnails of what was rendered.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const studio = window.tarvixStudio;
  const state = { beauty: null };

  const CAMERA_CLASSES = ["CameraComponent"];
  const CAPTURE_CLASSES = ["SceneCaptureComponent2D"];

  const NUMBER_FIELDS = [
    ["fx", "fx"], ["fy", "fy"], ["cx", "cx"], ["cy", "cy"], ["width", "Width"], ["height", "Height"],
    ["horizontal_fov_degrees", "Field of view (°)"], ["custom_projection", "Custom projection"],
    ["location_cm", "Location (cm)"], ["rotation_deg", "Rotation (°)"], ["projection_source", "Projection"],
  ];

  function plain(answer) {
    return answer.json && typeof answer.json === "object" ? answer.json : { status: "error", message: answer.text };
  }

  function number(id, fallback) {
    const value = Number($(id).value);
    return Number.isInteger(value) && value > 0 ? value : fallback;
  }

  function format(value) {
    if (typeof value === "number") return Number.isInteger(value) ? String(value) : value.toFixed(4);
    if (Array.isArray(value)) return value.map(format).join(", ");
    return String(value);
  }

  function addField(label, value) {
    const term = document.createElement("dt");
    term.textContent = label;
    const text = document.createElement("dd");
    text.textContent = value;
    $("capture-fields").append(term, text);
  }

  function showFields(title, answer, values) {
    $("capture-fields").replaceChildren();
    const add = addField;
    add("Action", title);
    add("Status", answer.status);
    if (answer.message) add("Message", answer.message);
    for (const [key, label] of NUMBER_FIELDS) {
      if (values && values[key] !== undefined && values[key] !== null) add(label, format(values[key]));
    }
  }

  function showThumbnails(thumbnails, legend) {
    const grid = $("capture-thumbnails");
    grid.replaceChildren();
    for (const [name, uri] of Object.entries(thumbnails || {})) {
      const figure = document.createElement("figure");
      const caption = document.createElement("figcaption");
      caption.textContent = name;
      if (uri) {
        const image = document.createElement("img");
        image.src = uri;
        image.alt = name;
        figure.appendChild(image);
      } else {
        caption.textContent = `${name} (too large to show; see its file)`;
      }
      figure.appendChild(caption);
      grid.appendChild(figure);
    }
    const table = $("capture-legend");
    table.replaceChildren();
    if (legend && legend.length) {
      const head = document.createElement("tr");
      for (const title of ["Id", "Component", "Pixels"]) {
        const cell = document.createElement("th");
        cell.textContent = title;
        head.appendChild(cell);
      }
      table.appendChild(head);
      for (const entry of legend) {
        const row = document.createElement("tr");
        for (const value of [entry.id, entry.component, entry.pixel_count]) {
          const cell = document.createElement("td");
          cell.textContent = String(value);
          row.appendChild(cell);
        }
        table.appendChild(row);
      }
    }
  }

  function chosen(classes) {
    const pick = studio.scene.chosen;
    return pick && classes.includes(pick.class) ? pick : null;
  }

  async function calibrate() {
    const camera = chosen(CAMERA_CLASSES);
    if (!camera) return null;
    const params = { camera: camera.path, width: number("capture-width", 1920), height: number("capture-height", 1080) };
    const answer = plain(await studio.callAction("capture.calibrate", JSON.stringify(params)));
    showFields("Calibrate", answer, answer.calibration);
    showThumbnails({}, null);
    if (answer.status === "ok") {
      state.beauty = camera;
      showChosen();
    }
    return answer;
  }

  async function align() {
    const capture = chosen(CAPTURE_CLASSES);
    if (!capture || !state.beauty) return null;
    const params = { camera: state.beauty.path, capture: capture.path };
    const answer = plain(await studio.callAction("capture.align", JSON.stringify(params)));
    showFields("Align to the beauty camera", answer, answer.alignment);
    return answer;
  }

  async function render() {
    const capture = chosen(CAPTURE_CLASSES);
    if (!capture) return null;
    const answer = plain(await studio.callAction("capture.render", JSON.stringify({ capture: capture.path })));
    showFields("Render passes", answer, { width: answer.width, height: answer.height });
    const mask = answer.passes && answer.passes.mask;
    showThumbnails(answer.thumbnails, mask && mask.legend ? mask.legend.components : null);
    return answer;
  }

  async function panorama() {
    const capture = chosen(CAPTURE_CLASSES);
    if (!capture) return null;
    const params = { capture: capture.path, width: number("capture-panorama-width", 2048) };
    const answer = plain(await studio.callAction("capture.panorama", JSON.stringify(params)));
    showFields("Panorama", answer, { width: answer.width, height: answer.height });
    showThumbnails(answer.thumbnails, null);
    return answer;
  }

  async function exportColmap() {
    const params = { width: number("capture-width", 1920), height: number("capture-height", 1080) };
    const answer = plain(await studio.callAction("capture.export_colmap", JSON.stringify(params)));
    showFields("Export for reconstruction", answer, {});
    if (answer.folder) addField("Folder", answer.folder);
    if (answer.images) addField("Images", answer.images.map((image) => image.image).join(", "));
    for (const skipped of answer.skipped || []) addField("Skipped", `${skipped.component}: ${skipped.reason}`);
    showThumbnails({}, null);
    return answer;
  }

  function showChosen() {
    const camera = chosen(CAMERA_CLASSES);
    const capture = chosen(CAPTURE_CLASSES);
    const pick = studio.scene.chosen;
    $("capture-target").textContent = pick ? `${pick.actor}/${pick.name} (${pick.class})`
                                           : "Choose a camera or a scene capture in the Scene panel.";
    $("capture-beauty").textContent = state.beauty ? `Beauty camera: ${state.beauty.actor}/${state.beauty.name}`
                                                   : "Beauty camera: calibrate a camera first.";
    $("capture-calibrate").disabled = !camera;
    $("capture-align").disabled = !capture || !state.beauty;
    $("capture-render").disabled = !capture;
    $("capture-panorama").disabled = !capture;
  }

  const report = (err) => console.error(`Tarvix Studio: ${err}`);
  $("capture-calibrate").addEventListener("click", () => calibrate().catch(report));
  $("capture-align").addEventListener("click", () => align().catch(report));
  $("capture-render").addEventListener("click", () => render().catch(report));
  $("capture-panorama").addEventListener("click", () => panorama().catch(report));
  $("capture-export").addEventListener("click", () => exportColmap().catch(report));
  document.addEventListener("tarvix-chosen", showChosen);
  showChosen();

  studio.capture = { calibrate, align, render, panorama, exportColmap, state };
})();
