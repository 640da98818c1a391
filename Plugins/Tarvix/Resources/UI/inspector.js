// The Mesh Inspector panel: acts on the component chosen in the Scene panel (Snapshot, Capture state) and on the
// inspector scene (Revision, Unknown regions), shows each answer's fields and draws snapshots and regions in the
// 3D view.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const studio = window.tarvixStudio;

  // The answer fields shown for each action, in order; arrays are joined, absent fields left out.
  const SNAPSHOT_FIELDS = [
    ["status", "Status"], ["message", "Message"], ["geometry_source", "Source"], ["lod_index", "LOD"],
    ["vertex_count", "Vertices"], ["triangle_count", "Triangles"], ["fidelity", "Fidelity"],
    ["unsupported_fidelity", "Unsupported"], ["file", "File"], ["note", "Note"],
  ];
  const STATE_FIELDS = [
    ["status", "Status"], ["message", "Message"], ["component", "Component"], ["cpu_skinning", "CPU skinning"],
    ["forced_lod", "Forced LOD"], ["render_static", "Render static"], ["leader", "Leader"],
    ["leader_forced_lod", "Leader forced LOD"],
  ];

  const view = new window.TarvixView3D.View3D($("view3d"), $("view3d-note"));

  function showFields(title, values, fields) {
    const list = $("inspector-fields");
    list.replaceChildren();
    const add = (label, value) => {
      const term = document.createElement("dt");
      term.textContent = label;
      const text = document.createElement("dd");
      text.textContent = Array.isArray(value) ? value.join("; ") || "none" : String(value);
      list.append(term, text);
    };
    add("Action", title);
    for (const [key, label] of fields) {
      if (values && values[key] !== undefined && values[key] !== null) add(label, values[key]);
    }
  }

  function chosenPath() {
    return studio.scene.chosen ? studio.scene.chosen.path : null;
  }

  function lod() {
    const value = Number($("inspector-lod").value);
    return Number.isInteger(value) && value >= 0 ? value : 0;
  }

  // What the answer says when it is not JSON or carries no status.
  function plain(answer) {
    return answer.json && typeof answer.json === "object" ? answer.json : { status: "error", message: answer.text };
  }

  async function snapshot() {
    const path = chosenPath();
    if (!path) return null;
    const answer = plain(await studio.callAction("mesh.snapshot", JSON.stringify({ component: path, lod: lod() })));
    const result = answer.result || {};
    showFields("Snapshot", { ...result, ...answer }, SNAPSHOT_FIELDS);
    if (answer.status === "ok") await view.showGeometry(answer.geometry || null);
    return answer;
  }

  async function captureState() {
    const path = chosenPath();
    if (!path) return null;
    const answer = plain(await studio.callAction("mesh.capture_state", JSON.stringify({ component: path })));
    showFields("Capture state", { ...(answer.state || {}), ...answer }, STATE_FIELDS);
    return answer;
  }

  async function revision() {
    const answer = plain(await studio.callAction("scene.revision", "{}"));
    showFields("Revision", answer, [["status", "Status"], ["message", "Message"], ["revision", "Revision"]]);
    return answer;
  }

  async function unknownRegions() {
    const answer = plain(await studio.callAction("scene.unknown_regions", "{}"));
    const count = Array.isArray(answer.regions) ? answer.regions.length : undefined;
    showFields("Unknown regions", { ...answer, count }, [["status", "Status"], ["message", "Message"], ["count", "Regions"]]);
    if (answer.status === "ok") await view.showRegions(answer.regions);
    return answer;
  }

  function showChosen() {
    const chosen = studio.scene.chosen;
    $("inspector-target").textContent = chosen ? `${chosen.actor}/${chosen.name} (${chosen.class})` : "Choose a component in the Scene panel.";
    $("inspector-snapshot").disabled = !chosen;
    $("inspector-capture-state").disabled = !chosen;
  }

  const report = (err) => console.error(`Tarvix Studio: ${err}`);
  $("inspector-snapshot").addEventListener("click", () => snapshot().catch(report));
  $("inspector-capture-state").addEventListener("click", () => captureState().catch(report));
  $("inspector-revision").addEventListener("click", () => revision().catch(report));
  $("inspector-regions").addEventListener("click", () => unknownRegions().catch(report));
  document.addEventListener("tarvix-chosen", showChosen);
  showChosen();

  studio.inspector = { view, snapshot, captureState, revision, unknownRegions };
})();
