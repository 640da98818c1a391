// The Rig panel: lists the level's carriers and spawn machines, offers the Spawn Machine's eleven commands as
// buttons (each sends the word its chord sends), draws the carriers' generated cameras in the 3D view and shows the
// level viewport's picture, refreshed after every action.
"use strict";
(() => {
  const $ = (id) => document.getElementById(id);
  const studio = window.tarvixStudio;
  const PANORAMA_VOLUME = 11;  // the category whose camera positions can be unlocked and edited one by one
  const state = { commands: [], busy: false, carriers: [], spawnMachines: [], drawn: { frusta: 0, panoramas: 0 } };

  function plain(answer) {
    return answer.json && typeof answer.json === "object" ? answer.json : { status: "error", message: answer.text };
  }

  function cell(row, text, className) {
    const td = document.createElement("td");
    td.textContent = text;
    if (className) td.className = className;
    row.appendChild(td);
    return td;
  }

  function say(text, bad) {
    $("rig-message").textContent = text;
    $("rig-message").className = bad ? "bad" : "";
  }

  function showCommands(commands) {
    const known = state.commands.map((c) => c.word).join();
    state.commands = commands;
    if (known === commands.map((c) => c.word).join()) return;
    const box = $("rig-commands");
    box.replaceChildren();
    for (const command of commands) {
      const button = document.createElement("button");
      button.type = "button";
      button.dataset.word = command.word;
      button.title = `${command.label} (${command.chord}): sends "${command.word}"`;
      const label = document.createElement("span");
      label.textContent = command.label;
      const chord = document.createElement("span");
      chord.className = "chord";
      chord.textContent = command.chord;
      button.append(label, chord);
      button.addEventListener("click", () => run(command.word).catch(report));
      box.appendChild(button);
    }
  }

  function showCarriers(carriers) {
    const body = $("rig-carriers");
    body.replaceChildren();
    for (const carrier of carriers) {
      const row = document.createElement("tr");
      row.dataset.path = carrier.path;
      row.className = carrier.selected ? "carrier chosen" : "carrier";
      row.title = "Select this carrier in the level (Edit Rig Proxy then stands the marker in for it)";
      row.addEventListener("click", () => select(carrier.path).catch(report));
      cell(row, carrier.label);
      if (carrier.error) {
        cell(row, carrier.error, "bad").colSpan = 4;
      } else {
        cell(row, `${carrier.c_label} (${carrier.category})`);
        cell(row, String(carrier.camera_count));
        cell(row, carrier.outline_text);
        cell(row, carrier.category === PANORAMA_VOLUME ? (carrier.locked ? "locked" : "unlocked") : "–");
      }
      body.appendChild(row);
      if (carrier.empty_reason) {
        const why = document.createElement("tr");
        why.className = "reason";
        cell(why, carrier.empty_reason).colSpan = 5;
        body.appendChild(why);
      }
    }
    if (!carriers.length) {
      const row = document.createElement("tr");
      cell(row, "The level holds no carrier.", "empty").colSpan = 5;
      body.appendChild(row);
    }
  }

  function showSpawnMachines(machines) {
    const list = $("rig-machines");
    list.replaceChildren();
    for (const marker of machines) {
      const item = document.createElement("li");
      const where = marker.location_cm.map((v) => Math.round(v * 100) / 100).join(", ");
      const proxy = marker.proxy_carrier_id ? `, stands in for ${marker.proxy_carrier_id}` : "";
      item.textContent = `${marker.label} at (${where}) cm${proxy}${marker.selected ? ", selected" : ""}`;
      list.appendChild(item);
    }
    if (!machines.length) {
      const item = document.createElement("li");
      item.className = "empty";
      item.textContent = "No spawn machine: Select Spawn Machine places one.";
      list.appendChild(item);
    }
  }

  async function refreshList() {
    const answer = plain(await studio.callAction("rig.list", "{}"));
    if (answer.status !== "ok") {
      say(answer.message, true);
      return answer;
    }
    state.carriers = answer.carriers;
    state.spawnMachines = answer.spawn_machines;
    showCommands(answer.commands || []);
    showCarriers(answer.carriers);
    showSpawnMachines(answer.spawn_machines);
    return answer;
  }

  async function refreshCameras() {
    const answer = plain(await studio.callAction("rig.cameras", "{}"));
    const carriers = answer.status === "ok" ? answer.carriers : [];
    const view = studio.inspector && studio.inspector.view;
    state.drawn = view ? await view.showCameras(carriers) : { frusta: 0, panoramas: 0 };
    return answer;
  }

  async function refreshPicture() {
    const answer = plain(await studio.callAction("rig.viewport", "{}"));
    const image = $("rig-viewport");
    if (answer.status === "ok" && answer.picture) {
      image.src = answer.picture;
      image.title = answer.file || "";
      image.hidden = false;
      $("rig-viewport-note").textContent = "";
    } else {
      image.hidden = true;
      $("rig-viewport-note").textContent = answer.message || "No viewport picture.";
    }
    return answer;
  }

  // Selects a carrier in the level, as a click on it in the viewport would.
  async function select(path) {
    const answer = plain(await studio.callAction("rig.select", JSON.stringify({ path })));
    if (answer.status !== "ok") say(answer.message, true);
    await refresh();
    return answer;
  }

  // Reads the level's rig again: the lists, the cameras in the 3D view and the viewport picture.
  async function refresh() {
    const list = await refreshList();
    await refreshCameras();
    await refreshPicture();
    const count = (n, one, many) => `${n} ${n === 1 ? one : many}`;
    console.log(`Tarvix Studio rig: ${count(state.carriers.length, "carrier", "carriers")}, ` +
                `${count(state.spawnMachines.length, "spawn machine", "spawn machines")}, ` +
                `${count(state.drawn.frusta, "frustum", "frusta")}, ${count(state.drawn.panoramas, "panorama", "panoramas")}`);
    return list;
  }

  // Sends one Spawn Machine word, as its chord does, then refreshes everything the action may have changed.
  async function run(word) {
    if (state.busy) return null;
    state.busy = true;
    for (const button of $("rig-commands").querySelectorAll("button")) button.disabled = true;
    try {
      const answer = plain(await studio.callAction("rig.shortcut", JSON.stringify({ word })));
      say(answer.message || answer.status, answer.status !== "ok" || answer.acted === false);
      await refresh();
      console.log(`Tarvix Studio rig word: ${word} ${answer.status}`);
      return answer;
    } finally {
      state.busy = false;
      for (const button of $("rig-commands").querySelectorAll("button")) button.disabled = false;
    }
  }

  const report = (err) => console.error(`Tarvix Studio: ${err}`);
  $("rig-refresh").addEventListener("click", () => refresh().catch(report));
  document.addEventListener("tarvix-connected", () => refresh().catch(report));

  studio.rig = { refresh, run, select, state };
})();
