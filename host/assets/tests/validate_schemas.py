"""Checks docs/schemas and docs/level-files.md against the project's level and asset files.

Every *.level.json and *.asset.json under docs/examples and examples/ must validate, the guide must show the
example files as they are, and broken variants of the documented example must not validate. Run with Debian's
python3 (python3-jsonschema):
    /usr/bin/python3 host/assets/tests/validate_schemas.py <repository root>
"""

import copy
import json
import pathlib
import re
import sys

try:
    import jsonschema
except ImportError:
    sys.exit("python3-jsonschema is missing: run scripts/install-deps.sh")

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
FAILURES = []


def load(path):
    with open(path, encoding="utf-8") as stream:
        return json.load(stream)


def validator(name):
    schema = load(ROOT / "docs/schemas" / name)
    cls = jsonschema.validators.validator_for(schema)
    cls.check_schema(schema)
    return cls(schema)


def errors(check, document):
    return ["/" + "/".join(map(str, e.absolute_path)) + ": " + e.message for e in check.iter_errors(document)]


LEVEL = validator("tarvix-level.schema.json")
ASSET = validator("tarvix-asset.schema.json")

# Every file of the project's examples validates.
files = sorted(p for folder in ("docs/examples", "examples") for p in (ROOT / folder).rglob("*.json")
               if p.name.endswith((".level.json", ".asset.json")))
for path in files:
    found = errors(LEVEL if path.name.endswith(".level.json") else ASSET, load(path))
    if found:
        FAILURES.append(f"{path.relative_to(ROOT)} should validate: {found}")
EXPECTED = {"Maps/DocExample.level.json", "Maps/LandscapeExample.level.json", "Meshes/Cube.asset.json", "Materials/M_Glass.asset.json",
            "Materials/MI_RedGlass.asset.json"}
seen = {p.relative_to(ROOT / "docs/examples/Content").as_posix() for p in files
        if (ROOT / "docs/examples/Content") in p.parents}
if not EXPECTED <= seen:
    FAILURES.append(f"the documented example files are missing: {sorted(EXPECTED - seen)}")

# The guide shows the example files as they are: each JSON block introduced by `Content/<file>` equals that file.
guide = (ROOT / "docs/level-files.md").read_text(encoding="utf-8")
shown = set()
for match in re.finditer(r"```json\n(.*?)```", guide, re.DOTALL):
    before = guide[:match.start()]
    intro = before[before.rfind("```") + 3:]
    named = re.search(r"`(Content/[^`]+\.json)`", intro)
    if named:
        name = named.group(1)
        shown.add(name.removeprefix("Content/"))
        if json.loads(match.group(1)) != load(ROOT / "docs/examples" / name):
            FAILURES.append(f"docs/level-files.md shows {name} differently from docs/examples/{name}")
if shown != EXPECTED:
    FAILURES.append(f"docs/level-files.md shows {sorted(shown)}, not every example file {sorted(EXPECTED)}")

level = load(ROOT / "docs/examples/Content/Maps/DocExample.level.json")
mesh = load(ROOT / "docs/examples/Content/Meshes/Cube.asset.json")
land = load(ROOT / "docs/examples/Content/Maps/LandscapeExample.level.json")


def variant(document, change):
    changed = copy.deepcopy(document)
    change(changed)
    return changed


def put(path, value):
    """A change that sets the key or index at the end of path (a list of keys and indices)."""
    def change(document):
        for key in path[:-1]:
            document = document[key]
        document[path[-1]] = value
    return change


def drop(path):
    def change(document):
        for key in path[:-1]:
            document = document[key]
        del document[path[-1]]
    return change


ACTOR = ["actors", 0]
COMPONENT = ["actors", 1, "components", 1]
PIECE = ["actors", 0, "components", 1]

# (what, schema, document, should it validate)
CASES = [
    ("unknown top-level key", LEVEL, variant(level, put(["actor"], [])), False),
    ("wrong format", LEVEL, variant(level, put(["format"], "tarvix.asset")), False),
    ("version 2", LEVEL, variant(level, put(["version"], 2)), False),
    ("version as text", LEVEL, variant(level, put(["version"], "1")), False),
    ("no actors", LEVEL, variant(level, drop(["actors"])), False),
    ("actors as an object", LEVEL, variant(level, put(["actors"], {})), False),
    ("unknown key in world", LEVEL, variant(level, put(["world", "OriginLocation"], {})), False),
    ("world properties as an array", LEVEL, variant(level, put(["world", "properties"], [])), False),
    ("actor without a class", LEVEL, variant(level, drop(ACTOR + ["class"])), False),
    ("class as a number", LEVEL, variant(level, put(ACTOR + ["class"], 3)), False),
    ("name with a dot", LEVEL, variant(level, put(ACTOR + ["name"], "Crate.1")), False),
    ("name with a slash", LEVEL, variant(level, put(ACTOR + ["name"], "Props/Crate")), False),
    ("name with a comma", LEVEL, variant(level, put(ACTOR + ["name"], "Crate,1")), False),
    ("name with a trailing newline", LEVEL, variant(level, put(ACTOR + ["name"], "Crate\n")), False),
    ("empty name", LEVEL, variant(level, put(ACTOR + ["name"], "")), False),
    ("the name None", LEVEL, variant(level, put(ACTOR + ["name"], "none")), False),
    ("unknown actor key", LEVEL, variant(level, put(ACTOR + ["label"], "Crate")), False),
    ("root as a number", LEVEL, variant(level, put(ACTOR + ["root"], 0)), False),
    ("components as an object", LEVEL, variant(level, put(ACTOR + ["components"], {})), False),
    ("properties as an array", LEVEL, variant(level, put(ACTOR + ["properties"], [])), False),
    ("parent as a number", LEVEL, variant(level, put(COMPONENT + ["parent"], 1)), False),
    ("parent with two dots", LEVEL, variant(level, put(COMPONENT + ["parent"], "A.B.C")), False),
    ("unknown component key", LEVEL, variant(level, put(COMPONENT + ["attach_to"], "Root")), False),
    ("component without a name", LEVEL, variant(level, drop(COMPONENT + ["name"])), False),
    # What the loader accepts, the schema accepts.
    ("$schema key", LEVEL, variant(level, put(["$schema"], "../../schemas/tarvix-level.schema.json")), True),
    ("null world, root, properties and parent", LEVEL,
     {"format": "tarvix.level", "version": 1, "world": None,
      "actors": [{"name": "A", "class": "Actor", "root": None, "properties": None,
                  "components": [{"name": "C", "class": "SceneComponent", "parent": None, "properties": None}]}]},
     True),
    ("no world, no components", LEVEL,
     {"format": "tarvix.level", "version": 1, "actors": [{"name": "Ünïcode name", "class": "Actor"}]}, True),
    ("parent in another actor", LEVEL, variant(level, put(COMPONENT + ["parent"], "Crate.StaticMeshComponent0")),
     True),
    ("landscape: heights out of range", LEVEL, variant(land, put(PIECE + ["properties", "HeightData", 0], 70000)), False),
    ("landscape: heights as text", LEVEL, variant(land, put(PIECE + ["properties", "HeightData"], "AAAA")), False),
    ("landscape: visibility above 255", LEVEL, variant(land, put(PIECE + ["properties", "VisibilityData", 0], 256)), False),
    ("landscape: no quads", LEVEL, variant(land, put(PIECE + ["properties", "ComponentSizeQuads"], 0)), False),
    ("subobject without a class", LEVEL, variant(land, drop(PIECE + ["subobjects", 0, "class"])), False),
    ("unknown subobject key", LEVEL, variant(land, put(PIECE + ["subobjects", 0, "parent"], None)), False),
    ("subobjects as an object", LEVEL, variant(land, put(PIECE + ["subobjects"], {})), False),

    ("asset: unknown key", ASSET, variant(mesh, put(["source_file"], "Cube.gltf")), False),
    ("asset: no class", ASSET, variant(mesh, drop(["class"])), False),
    ("asset: class as null", ASSET, variant(mesh, put(["class"], None)), False),
    ("asset: wrong format", ASSET, variant(mesh, put(["format"], "tarvix.level")), False),
    ("asset: version 0", ASSET, variant(mesh, put(["version"], 0)), False),
    ("asset: source_files as text", ASSET, variant(mesh, put(["source_files"], "Cube.gltf")), False),
    ("asset: source file as a number", ASSET, variant(mesh, put(["source_files"], [1])), False),
    ("asset: properties as text", ASSET, variant(mesh, put(["properties"], "none")), False),
    ("asset: no properties, no source files", ASSET,
     {"format": "tarvix.asset", "version": 1, "class": "Material"}, True),
    ("texture: one image", ASSET,
     {"format": "tarvix.asset", "version": 1, "class": "Texture2D", "source_files": ["Checker.png"]}, True),
    ("texture: two images", ASSET,
     {"format": "tarvix.asset", "version": 1, "class": "Texture2D", "source_files": ["a.png", "b.png"]}, False),
]
for what, check, document, valid in CASES:
    found = errors(check, document)
    if valid and found:
        FAILURES.append(f"{what}: should validate, got {found}")
    if not valid and not found:
        FAILURES.append(f"{what}: should be refused")

if FAILURES:
    print("\n".join(FAILURES))
    sys.exit(1)
print(f"{len(files)} example files validate; {len(CASES)} variants judged as the loader would")
