"""End to end: the editor writes the unreal module's type stub, and the stub type-checks our Python layer.

The editor runs the console command Editor.GeneratePythonStub on a copy of the example project; mypy then checks
the plug-in's Python layer against the stub it wrote, as an IDE would.
"""

import os
import shutil
import subprocess
import tempfile
import textwrap
import unittest
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
EXAMPLE = REPO / "examples" / "TarvixExample"
EDITOR = os.environ.get("TARVIX_EDITOR", str(REPO / "build" / "default" / "bin" / "editor"))
PYTHON_LAYER = REPO / "Plugins" / "Tarvix" / "Content" / "Python"
STUB = Path("Intermediate") / "PythonStub" / "unreal.pyi"


def python_layer_modules():
    """Every module and package of the layer; its tests run against stand-ins of the editor and stay out."""
    return sorted(str(path.relative_to(PYTHON_LAYER)) for path in PYTHON_LAYER.iterdir()
                  if path.name != "tests" and (path.suffix == ".py" or (path / "__init__.py").exists()))


class PythonStubEndToEndTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not Path(EDITOR).exists():
            raise unittest.SkipTest(f"editor program not built: {EDITOR}")
        cls._tmp = tempfile.TemporaryDirectory(prefix="tarvix-stub-")
        cls.project = Path(cls._tmp.name) / "TarvixExample"
        shutil.copytree(EXAMPLE, cls.project, ignore=shutil.ignore_patterns("Saved"))
        done = subprocess.run([EDITOR, "--project", str(cls.project), "--exec", "Editor.GeneratePythonStub"],
                              capture_output=True, text=True, timeout=180)
        cls.log = done.stdout + done.stderr
        cls.returncode = done.returncode
        cls.stub = cls.project / STUB

    @classmethod
    def tearDownClass(cls):
        cls._tmp.cleanup()

    def test_the_command_writes_the_stub_into_the_project(self):
        self.assertEqual(self.returncode, 0, self.log[-4000:])
        self.assertIn("Wrote the Python stub " + str(self.stub), self.log)
        text = self.stub.read_text(encoding="utf-8")
        # The product's own classes are in it, with their bases, as the registry holds them.
        for line in ("class TarvixBridge(Object):", "class Mesh2PointsSubsystem(EditorSubsystem):",
                     "class TarvixInspectorCrop(Actor):", "class Vector(StructBase):",
                     "def get_editor_subsystem(class_: type[_SubsystemT], /) -> _SubsystemT: ..."):
            self.assertIn(line, text)

    def test_every_public_name_of_the_module_is_in_the_stub(self):
        # The module's Python-side helpers are written by hand in the stub's header: one added to the module and
        # not to the stub shows up here.
        names = Path(self._tmp.name) / "names.txt"
        script = Path(self._tmp.name) / "names.py"
        script.write_text("import unreal, types\n"
                          "public = [n for n, v in vars(unreal).items() if not n.startswith('_') and\n"
                          "          not isinstance(v, types.ModuleType) and getattr(v, '__module__', 'unreal') == 'unreal']\n"
                          f"open({str(names)!r}, 'w').write('\\n'.join(sorted(public)))\n", encoding="utf-8")
        done = subprocess.run([EDITOR, "--project", str(self.project), "--python", str(script)],
                              capture_output=True, text=True, timeout=180)
        self.assertEqual(done.returncode, 0, (done.stdout + done.stderr)[-4000:])
        text = self.stub.read_text(encoding="utf-8")
        defined = {line.split("(")[0].split(":")[0].split()[1] for line in text.splitlines()
                   if line.startswith(("def ", "class "))}
        public = set(names.read_text(encoding="utf-8").split())
        self.assertIn("ScopedEditorTransaction", public)
        self.assertEqual(sorted(public - defined), [])

    def test_a_stub_that_cannot_be_written_fails_the_command(self):
        project = Path(self._tmp.name) / "Blocked"
        shutil.copytree(EXAMPLE, project, ignore=shutil.ignore_patterns("Saved"))
        (project / "Intermediate").write_text("a file where the folder should be", encoding="utf-8")
        done = subprocess.run([EDITOR, "--project", str(project), "--exec", "Editor.GeneratePythonStub"],
                              capture_output=True, text=True, timeout=180)
        self.assertEqual(done.returncode, 1, done.stdout + done.stderr)
        self.assertIn("The Python stub could not be written to " + str(project / STUB), done.stdout + done.stderr)

    def test_the_stub_type_checks_the_python_layer(self):
        if shutil.which("mypy") is None:
            self.skipTest("mypy is not installed (scripts/install-deps.sh installs it)")
        self.assertTrue(self.stub.exists(), self.log[-4000:])
        environment = dict(os.environ, MYPYPATH=str(self.stub.parent))
        done = subprocess.run(
            ["mypy", "--no-error-summary", "--show-error-codes", "--cache-dir", str(Path(self._tmp.name) / "cache"),
             "--warn-unused-ignores", *python_layer_modules()],
            cwd=PYTHON_LAYER, env=environment, capture_output=True, text=True, timeout=600)
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def mypy(self, name, text):
        script = Path(self._tmp.name) / name
        script.write_text(text, encoding="utf-8")
        return subprocess.run(
            ["mypy", "--show-error-codes", "--cache-dir", str(Path(self._tmp.name) / "cache"), str(script)],
            env=dict(os.environ, MYPYPATH=str(self.stub.parent)), capture_output=True, text=True, timeout=600)

    def test_a_script_written_as_the_module_answers_type_checks(self):
        # Folded answers, arrays, decorators and transactions, typed as the module really returns them.
        if shutil.which("mypy") is None:
            self.skipTest("mypy is not installed (scripts/install-deps.sh installs it)")
        done = self.mypy("right_script.py", textwrap.dedent("""\
            from typing import Optional
            import unreal

            @unreal.uclass()
            class Crate(unreal.Actor):
                weight = unreal.uproperty(float, meta={"Category": "Crate"})

            actors = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)
            with unreal.ScopedEditorTransaction("Move every actor"):
                for actor in actors.get_all_level_actors():
                    actor.set_actor_location(actor.get_actor_location() + unreal.Vector(0, 0, 10), False, False)
            crate: Optional[unreal.Actor] = actors.spawn_actor_from_class(Crate, unreal.Vector.ZERO, unreal.Rotator())
            if crate is not None:
                crate.set_actor_label("Crate")
            points = unreal.Array(unreal.Vector)
            points.append(unreal.Vector(1, 2, 3))
            length: float = points[0].length()
            """))
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)

    def test_mypy_finds_a_wrong_call_through_the_stub(self):
        # The stub is strict enough to matter: a misspelt function and a wrong argument type are both caught.
        if shutil.which("mypy") is None:
            self.skipTest("mypy is not installed (scripts/install-deps.sh installs it)")
        done = self.mypy("wrong_script.py", "import unreal\n"
                                            "subsystem = unreal.get_editor_subsystem(unreal.EditorActorSubsystem)\n"
                                            "subsystem.get_all_level_actor()\n"
                                            "unreal.Vector(1.0, 2.0, 'three')\n")
        self.assertNotEqual(done.returncode, 0)
        self.assertIn('"EditorActorSubsystem" has no attribute "get_all_level_actor"', done.stdout)
        self.assertIn("wrong_script.py:4: error", done.stdout)


if __name__ == "__main__":
    unittest.main()
