// The Studio's 3D view: draws a mesh snapshot's triangles, the unknown regions as wireframe boxes, and points with
// the cameras that look at them as frusta, with three.js.
//
// three.js comes from node_modules (installed by npm ci from package-lock.json). The page is opened from file://,
// where the browser refuses module scripts, so the view loads three's classic-script builds (the library and its
// orbit controls, which define window.THREE); the lock pins the last release that ships both. Without them the
// view says so and the rest of the page works on.
"use strict";
(() => {
  const THREE_SCRIPTS = [
    "node_modules/three/build/three.min.js",
    "node_modules/three/examples/js/controls/OrbitControls.js",
  ];
  const MISSING_THREE = "The 3D view needs three.js, which is not installed: run scripts/install-page-libraries.sh.";

  // Axis mapping. Snapshots are in the editor's world frame: left-handed, Z up, X forward, Y right, centimetres.
  // three.js is right-handed with Y up. Swapping Y and Z maps one into the other: (x, y, z)cm -> (x, z, y) / 100
  // metres. A swap of two axes is a mirror, which is exactly what turns a left-handed frame into a right-handed
  // one, so nothing looks mirrored: looking along +X with Z up, the editor's +Y (right) lands on three's +Z, which
  // is on the right of a three camera looking along +X with +Y up.
  const METRES_PER_CM = 0.01;
  function ueAxesToView(x, y, z) {
    return [x, z, y];
  }
  function ueToView(x, y, z) {
    return ueAxesToView(x * METRES_PER_CM, y * METRES_PER_CM, z * METRES_PER_CM);
  }

  // Unknown regions are boxes in metres in a right-handed Z-up frame with the world's Y negated:
  // cm = (x * 100, -y * 100, z * 100). Through the mapping above that is (x, z, -y) in the view; sizes have no sign.
  function regionToView(region) {
    const [x, y, z] = region.center.map(Number);
    const [sx, sy, sz] = region.size.map((v) => Math.abs(Number(v)));
    return { center: [x, z, -y], size: [sx, sz, sy] };
  }

  function isBoxRegion(region) {
    const triple = (v) => Array.isArray(v) && v.length === 3 && v.every((c) => Number.isFinite(Number(c)));
    return region && region.type === "box" && triple(region.center) && triple(region.size);
  }

  function loadScript(src) {
    return new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = src;
      script.onload = resolve;
      script.onerror = () => reject(new Error(`${src} could not be loaded`));
      document.head.appendChild(script);
    });
  }

  let threeLoading = null;
  function loadThree() {
    if (!threeLoading) {
      threeLoading = (async () => {
        if (!window.THREE) await loadScript(THREE_SCRIPTS[0]);
        if (!window.THREE.OrbitControls) await loadScript(THREE_SCRIPTS[1]);
        return window.THREE;
      })();
    }
    return threeLoading;
  }

  // Typed arrays for three from a snapshot's geometry; triangles naming a missing vertex are left out.
  function buildBuffers(geometry) {
    const vertices = Array.isArray(geometry.vertices) ? geometry.vertices : [];
    const count = vertices.length;
    const positions = new Float32Array(count * 3);
    vertices.forEach((v, i) => positions.set(ueToView(v[0], v[1], v[2]), i * 3));

    const normals = Array.isArray(geometry.normals) && geometry.normals.length === count ? new Float32Array(count * 3) : null;
    if (normals) geometry.normals.forEach((n, i) => normals.set(ueAxesToView(n[0], n[1], n[2]), i * 3));

    // Colours are 0-255 RGBA; three takes 0-1 RGB.
    const colors = Array.isArray(geometry.colors) && geometry.colors.length === count ? new Float32Array(count * 3) : null;
    if (colors) geometry.colors.forEach((c, i) => colors.set([c[0] / 255, c[1] / 255, c[2] / 255], i * 3));

    const triangles = (Array.isArray(geometry.triangles) ? geometry.triangles : []).filter(
      (t) => Array.isArray(t) && t.length === 3 && t.every((i) => Number.isInteger(i) && i >= 0 && i < count));
    const index = new Uint32Array(triangles.length * 3);
    triangles.forEach((t, i) => index.set(t, i * 3));
    if (normals && windingDisagreesWithNormals(positions, normals, index)) {
      for (let i = 0; i < index.length; i += 3) [index[i + 1], index[i + 2]] = [index[i + 2], index[i + 1]];
    }
    return { positions, normals, colors, index, vertices: count, triangles: triangles.length };
  }

  // three lights the side whose corners run anticlockwise; when most triangles' faces point against their vertex
  // normals, the winding is turned so that the lit side is the one the normals name.
  function windingDisagreesWithNormals(p, n, index) {
    let agreement = 0;
    for (let i = 0; i < index.length; i += 3) {
      const a = index[i] * 3, b = index[i + 1] * 3, c = index[i + 2] * 3;
      const e1 = [p[b] - p[a], p[b + 1] - p[a + 1], p[b + 2] - p[a + 2]];
      const e2 = [p[c] - p[a], p[c + 1] - p[a + 1], p[c + 2] - p[a + 2]];
      const face = [e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]];
      const normal = [n[a] + n[b] + n[c], n[a + 1] + n[b + 1] + n[c + 1], n[a + 2] + n[b + 2] + n[c + 2]];
      agreement += Math.sign(face[0] * normal[0] + face[1] * normal[1] + face[2] * normal[2]);
    }
    return agreement < 0;
  }

  // The apex and the four far corners (editor frame, cm) of a camera's frustum depthCm ahead, or null for a camera
  // without a usable pose or view.
  function frustumCorners(camera, depthCm) {
    const vec = (v) => Array.isArray(v) && v.length === 3 && v.every(Number.isFinite);
    if (!camera || !["location_cm", "forward", "right", "up"].every((k) => vec(camera[k]))) return null;
    const fov = Number(camera.horizontal_fov_degrees), aspect = Number(camera.aspect_ratio);
    if (!(fov > 0 && fov < 180 && aspect > 0)) return null;
    const halfWidth = depthCm * Math.tan((fov * Math.PI) / 360);
    const halfHeight = halfWidth / aspect;
    const at = (x, y) => [0, 1, 2].map((k) => camera.location_cm[k] + depthCm * camera.forward[k] +
                                             x * camera.right[k] + y * camera.up[k]);
    return [camera.location_cm, at(-halfWidth, halfHeight), at(halfWidth, halfHeight), at(halfWidth, -halfHeight),
            at(-halfWidth, -halfHeight)];
  }

  // A camera's axes in the editor's frame from its rotation (pitch, yaw, roll in degrees): forward, right, up.
  function rotatorAxes(pitch, yaw, roll) {
    const r = Math.PI / 180;
    const [sp, cp, sy, cy, sr, cr] = [Math.sin(pitch * r), Math.cos(pitch * r), Math.sin(yaw * r), Math.cos(yaw * r),
                                      Math.sin(roll * r), Math.cos(roll * r)];
    return {
      forward: [cp * cy, cp * sy, sp],
      right: [sr * sp * cy - cr * sy, sr * sp * sy + cr * cy, -sr * cp],
      up: [-(cr * sp * cy + sr * sy), cy * sr - cr * sp * sy, cr * cp],
    };
  }

  // Line segments, in the view's frame, for one carrier's cameras: a pinhole as a small frustum (apex at the
  // camera, a rectangle of its field of view and aspect `size` centimetres ahead, an up tick), a panorama as a small
  // ring around its vertical axis and one across it. Answers the flat list of segment end points.
  const RING_STEPS = 16;
  function cameraSegments(carrier, size) {
    const points = [];
    const push = (a, b) => points.push(...ueToView(...a), ...ueToView(...b));
    const at = (p, axes, f, r, u) => [0, 1, 2].map((i) => p[i] + axes.forward[i] * f + axes.right[i] * r + axes.up[i] * u);
    const halfW = carrier.panoramic ? 0 : size * Math.tan((Number(carrier.horizontal_fov_deg) || 60) * Math.PI / 360);
    const halfH = halfW / (Number(carrier.aspect) > 0 ? Number(carrier.aspect) : 1.5);
    (carrier.locations_cm || []).forEach((p, i) => {
      const axes = rotatorAxes(...(carrier.rotations_deg[i] || [0, 0, 0]));
      if (carrier.panoramic) {
        const radius = size / 2;
        for (let k = 0; k < RING_STEPS; k++) {
          const a0 = (2 * Math.PI * k) / RING_STEPS, a1 = (2 * Math.PI * (k + 1)) / RING_STEPS;
          push(at(p, axes, radius * Math.cos(a0), radius * Math.sin(a0), 0), at(p, axes, radius * Math.cos(a1), radius * Math.sin(a1), 0));
          push(at(p, axes, radius * Math.cos(a0), 0, radius * Math.sin(a0)), at(p, axes, radius * Math.cos(a1), 0, radius * Math.sin(a1)));
        }
        return;
      }
      const corners = [[-1, -1], [1, -1], [1, 1], [-1, 1]].map(([r, u]) => at(p, axes, size, r * halfW, u * halfH));
      corners.forEach((c, k) => { push(p, c); push(c, corners[(k + 1) % 4]); });
      push(at(p, axes, size, 0, halfH), at(p, axes, size, 0, halfH * 1.6));
    });
    return new Float32Array(points);
  }

  // Line segments, in the view's frame, for the outline a carrier's components show (carrier-local centimetres,
  // placed by the carrier's location, rotation and scale): the box's edges, three great circles of the sphere,
  // the guide path's points joined in order (closed for a ring).
  function outlineSegments(carrier) {
    const shapes = carrier.outline || {};
    const axes = rotatorAxes(...(carrier.rotation_deg || [0, 0, 0]));
    const [sx, sy, sz] = carrier.scale || [1, 1, 1];
    const origin = carrier.location_cm || [0, 0, 0];
    const place = ([x, y, z]) => [0, 1, 2].map((i) => origin[i] + axes.forward[i] * x * sx + axes.right[i] * y * sy + axes.up[i] * z * sz);
    const points = [];
    const push = (a, b) => points.push(...ueToView(...place(a)), ...ueToView(...place(b)));
    if (shapes.box && shapes.box.visible) {
      const [x, y, z] = shapes.box.extent_cm;
      const corner = (i) => [i & 1 ? x : -x, i & 2 ? y : -y, i & 4 ? z : -z];
      for (let i = 0; i < 8; i++) for (const bit of [1, 2, 4]) if (!(i & bit)) push(corner(i), corner(i | bit));
    }
    if (shapes.sphere && shapes.sphere.visible) {
      const r = shapes.sphere.radius_cm;
      for (let k = 0; k < 32; k++) {
        const [a, b] = [(2 * Math.PI * k) / 32, (2 * Math.PI * (k + 1)) / 32];
        push([r * Math.cos(a), r * Math.sin(a), 0], [r * Math.cos(b), r * Math.sin(b), 0]);
        push([r * Math.cos(a), 0, r * Math.sin(a)], [r * Math.cos(b), 0, r * Math.sin(b)]);
        push([0, r * Math.cos(a), r * Math.sin(a)], [0, r * Math.cos(b), r * Math.sin(b)]);
      }
    }
    if (shapes.path && shapes.path.visible) {
      const path = shapes.path.points_cm || [];
      for (let k = 0; k + 1 < path.length; k++) push(path[k], path[k + 1]);
      if (shapes.path.closed && path.length > 2) push(path[path.length - 1], path[0]);
    }
    return new Float32Array(points);
  }

  class View3D {
    // name: where report() puts what is drawn (window.tarvixStudio[name]) and how the console line starts.
    constructor(container, note, name = "view3d") {
      this.name = name;
      this.container = container;
      this.note = note;
      this.mesh = null;
      this.boxes = null;
      this.cloud = null;
      this.frusta = null;
      this.cameras = null;
      this.drawn = { triangles: 0, vertices: 0, regions: 0 };   // showPoints and showFrusta add their counts
      // three.js loads once the page itself has loaded, so a large library never holds back the page's load.
      const pageLoaded = document.readyState === "complete"
        ? Promise.resolve()
        : new Promise((resolve) => window.addEventListener("load", resolve, { once: true }));
      this.ready = pageLoaded.then(() => this.start());
    }

    async start() {
      let THREE;
      try {
        THREE = await loadThree();
      } catch (err) {
        this.say(MISSING_THREE);
        console.warn(`Tarvix Studio: ${MISSING_THREE} (${err.message})`);
        return false;
      }
      try {
        this.renderer = new THREE.WebGLRenderer({ antialias: true });
      } catch (err) {
        this.say(`The 3D view cannot draw: ${err.message}`);
        return false;
      }
      this.THREE = THREE;
      this.renderer.setPixelRatio(window.devicePixelRatio || 1);
      this.renderer.setClearColor(0x15171a);
      this.container.appendChild(this.renderer.domElement);
      this.scene = new THREE.Scene();
      this.camera = new THREE.PerspectiveCamera(45, 1, 0.01, 1000);
      this.camera.position.set(3, 2.5, 4);
      this.scene.add(new THREE.HemisphereLight(0xdfe6f0, 0x3a3228, 0.55));
      const headlight = new THREE.DirectionalLight(0xffffff, 0.75);
      headlight.position.set(0.4, 0.8, 1);
      this.camera.add(headlight);   // a light that moves with the camera: every side the user turns to is lit
      this.scene.add(this.camera);
      this.controls = new THREE.OrbitControls(this.camera, this.renderer.domElement);
      this.controls.addEventListener("change", () => this.render());
      new ResizeObserver(() => this.resize()).observe(this.container);
      this.resize();
      this.say("Take a snapshot or read the unknown regions to see them here.");
      return true;
    }

    say(text) {
      this.note.textContent = text;
      this.note.hidden = !text;
    }

    resize() {
      if (!this.renderer) return;
      const width = Math.max(1, this.container.clientWidth);
      const height = Math.max(1, this.container.clientHeight);
      this.renderer.setSize(width, height);
      this.camera.aspect = width / height;
      this.camera.updateProjectionMatrix();
      this.render();
    }

    render() {
      if (this.renderer) this.renderer.render(this.scene, this.camera);
    }

    // Draws the snapshot's geometry in place of the one before (null clears it).
    async showGeometry(geometry) {
      if (!(await this.ready)) return this.report();
      const THREE = this.THREE;
      if (this.mesh) {
        this.scene.remove(this.mesh);
        this.mesh.geometry.dispose();
        this.mesh.material.dispose();
        this.mesh = null;
      }
      this.drawn.triangles = 0;
      this.drawn.vertices = 0;
      if (geometry) {
        const buffers = buildBuffers(geometry);
        const shape = new THREE.BufferGeometry();
        shape.setAttribute("position", new THREE.BufferAttribute(buffers.positions, 3));
        shape.setIndex(new THREE.BufferAttribute(buffers.index, 1));
        if (buffers.normals) shape.setAttribute("normal", new THREE.BufferAttribute(buffers.normals, 3));
        else shape.computeVertexNormals();
        if (buffers.colors) shape.setAttribute("color", new THREE.BufferAttribute(buffers.colors, 3));
        const material = new THREE.MeshLambertMaterial({
          color: buffers.colors ? 0xffffff : 0xb8c2cf,
          vertexColors: !!buffers.colors,
          side: THREE.DoubleSide,
        });
        this.mesh = new THREE.Mesh(shape, material);
        this.scene.add(this.mesh);
        this.drawn.triangles = buffers.triangles;
        this.drawn.vertices = buffers.vertices;
      }
      this.frame();
      return this.report();
    }

    // Draws the regions as wireframe boxes in place of the ones before; regions that are not boxes are left out.
    async showRegions(regions) {
      if (!(await this.ready)) return this.report();
      const THREE = this.THREE;
      if (this.boxes) {
        this.scene.remove(this.boxes);
        this.boxes.traverse((o) => { if (o.geometry) o.geometry.dispose(); if (o.material) o.material.dispose(); });
      }
      this.boxes = new THREE.Group();
      for (const region of (regions || []).filter(isBoxRegion)) {
        const { center, size } = regionToView(region);
        const edges = new THREE.EdgesGeometry(new THREE.BoxGeometry(size[0], size[1], size[2]));
        const box = new THREE.LineSegments(edges, new THREE.LineBasicMaterial({ color: 0xffa53a }));
        box.position.set(center[0], center[1], center[2]);
        this.boxes.add(box);
      }
      this.scene.add(this.boxes);
      this.drawn.regions = this.boxes.children.length;
      this.frame();
      return this.report();
    }

    // Removes one drawn group (a mesh, boxes, points, frusta) and frees what the GPU held for it.
    discard(object) {
      if (!object) return;
      this.scene.remove(object);
      object.traverse((o) => { if (o.geometry) o.geometry.dispose(); if (o.material) o.material.dispose(); });
    }

    // Draws points (editor frame, cm) with one 0-255 RGB colour each, in place of the ones before.
    async showPoints(points, colors) {
      if (!(await this.ready)) return this.report();
      const THREE = this.THREE;
      this.discard(this.cloud);
      this.cloud = null;
      const list = (points || []).filter((p) => Array.isArray(p) && p.length === 3);
      const positions = new Float32Array(list.length * 3);
      const rgb = new Float32Array(list.length * 3);
      list.forEach((p, i) => {
        positions.set(ueToView(p[0], p[1], p[2]), i * 3);
        const c = (colors && colors[i]) || [255, 255, 255];
        rgb.set([c[0] / 255, c[1] / 255, c[2] / 255], i * 3);
      });
      if (list.length) {
        const shape = new THREE.BufferGeometry();
        shape.setAttribute("position", new THREE.BufferAttribute(positions, 3));
        shape.setAttribute("color", new THREE.BufferAttribute(rgb, 3));
        this.cloud = new THREE.Points(shape, new THREE.PointsMaterial({ size: 3, sizeAttenuation: false, vertexColors: true }));
        this.scene.add(this.cloud);
      }
      this.drawn.points = list.length;
      this.frame();
      return this.report();
    }

    // Draws each camera as a frustum (its place, axes, horizontal field of view and aspect ratio, in the editor's
    // frame) reaching depthCm ahead, in place of the ones before.
    async showFrusta(cameras, depthCm = 200) {
      if (!(await this.ready)) return this.report();
      const THREE = this.THREE;
      this.discard(this.frusta);
      this.frusta = new THREE.Group();
      for (const camera of cameras || []) {
        const corners = frustumCorners(camera, depthCm);
        if (!corners) continue;
        const [apex, ...far] = corners.map((c) => ueToView(c[0], c[1], c[2]));
        const lines = [];
        far.forEach((corner, i) => lines.push(...apex, ...corner, ...corner, ...far[(i + 1) % 4]));
        const shape = new THREE.BufferGeometry();
        shape.setAttribute("position", new THREE.BufferAttribute(new Float32Array(lines), 3));
        this.frusta.add(new THREE.LineSegments(shape, new THREE.LineBasicMaterial({ color: 0xf2f2f2 })));
      }
      this.scene.add(this.frusta);
      this.drawn.frusta = this.frusta.children.length;
      this.frame();
      return this.report();
    }

    // Draws the carriers' outlines and generated cameras in place of the ones before: pinholes as frusta,
    // panoramas as rings, each `size` centimetres across (by default a fortieth of the cameras' spread, at least
    // 5 cm). Answers
    // { frusta, panoramas }: how many of each were drawn.
    async showCameras(carriers, size) {
      const counts = { frusta: 0, panoramas: 0 };
      if (!(await this.ready)) return counts;
      const THREE = this.THREE;
      if (this.cameras) {
        this.scene.remove(this.cameras);
        this.cameras.traverse((o) => { if (o.geometry) o.geometry.dispose(); if (o.material) o.material.dispose(); });
      }
      this.cameras = new THREE.Group();
      const list = (carriers || []).filter((c) => c && Array.isArray(c.locations_cm) && Array.isArray(c.rotations_deg));
      const spread = new THREE.Box3();
      for (const carrier of list) for (const p of carrier.locations_cm) spread.expandByPoint(new THREE.Vector3(...p));
      const across = spread.isEmpty() ? 0 : spread.getSize(new THREE.Vector3()).length();
      const drawSize = size || Math.max(5, across / 40);
      for (const carrier of list) {
        const outline = new THREE.BufferGeometry();
        outline.setAttribute("position", new THREE.BufferAttribute(outlineSegments(carrier), 3));
        this.cameras.add(new THREE.LineSegments(outline, new THREE.LineBasicMaterial({ color: 0x40dcb4 })));
        const shape = new THREE.BufferGeometry();
        shape.setAttribute("position", new THREE.BufferAttribute(cameraSegments(carrier, drawSize), 3));
        const color = carrier.panoramic ? 0xff7ad9 : 0x5fd3ff;
        this.cameras.add(new THREE.LineSegments(shape, new THREE.LineBasicMaterial({ color })));
        counts[carrier.panoramic ? "panoramas" : "frusta"] += carrier.locations_cm.length;
      }
      this.scene.add(this.cameras);
      if (counts.frusta + counts.panoramas > 0) this.frame();
      else this.render();
      console.log(`Tarvix Studio 3D view cameras: ${counts.frusta} frusta, ${counts.panoramas} panoramas`);
      return counts;
    }

    // Points the camera at everything drawn, from the front-left and above, near enough to fill the view.
    frame() {
      const THREE = this.THREE;
      const bounds = new THREE.Box3();
      if (this.mesh) bounds.expandByObject(this.mesh);
      if (this.boxes) bounds.expandByObject(this.boxes);
      if (this.cloud) bounds.expandByObject(this.cloud);
      if (this.frusta) bounds.expandByObject(this.frusta);
      if (this.cameras) bounds.expandByObject(this.cameras);
      if (bounds.isEmpty()) {
        this.say("Nothing to show.");
        this.render();
        return;
      }
      this.say("");
      const center = bounds.getCenter(new THREE.Vector3());
      const radius = Math.max(bounds.getSize(new THREE.Vector3()).length() / 2, 0.01);
      const distance = (radius / Math.sin(THREE.MathUtils.degToRad(this.camera.fov / 2))) * 1.05;
      const direction = new THREE.Vector3(-0.55, 0.5, -0.65).normalize();   // the editor's -X, -Y, +Z side
      this.camera.position.copy(center).addScaledVector(direction, distance);
      this.camera.near = distance / 100;
      this.camera.far = distance * 10;
      this.camera.updateProjectionMatrix();
      this.controls.target.copy(center);
      this.controls.update();
      this.render();
    }

    // Says what is drawn, on the page (window.tarvixStudio.view3d) and in the console.
    report() {
      const view3d = { ...this.drawn };
      if (window.tarvixStudio) window.tarvixStudio[this.name] = view3d;
      const points = "points" in view3d || "frusta" in view3d
        ? `, ${view3d.points || 0} points, ${view3d.frusta || 0} frusta` : "";
      const title = this.name === "view3d" ? "3D view" : this.name;
      console.log(`Tarvix Studio ${title}: ${view3d.triangles} triangles, ${view3d.regions} regions${points}`);
      return view3d;
    }

    // The view as drawn now, as a PNG data URL ("" when the view cannot draw).
    image() {
      if (!this.renderer) return "";
      this.render();   // read back in the same task as the drawing, which the browser keeps until then
      return this.renderer.domElement.toDataURL("image/png");
    }
  }

  window.TarvixView3D = { View3D, ueToView, regionToView, buildBuffers, frustumCorners, rotatorAxes, cameraSegments, outlineSegments };
})();
