"""The stub generator over a small recorded registry: what the stub says the module answers and accepts."""

import ast
import os
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
import unreal_stub  # noqa: E402

VECTOR = {"kind": "struct", "name": "FVector", "struct": "Vector", "raw": ["d", 3]}
ACTOR = {"kind": "object", "name": "AActor*", "class": "Actor"}
BOOL, INT, STR = {"kind": "bool", "name": "bool"}, {"kind": "int", "name": "int32"}, {"kind": "str", "name": "FString"}


def param(name, vtype, out=False, default=None):
    return {"name": name, "script_name": unreal_stub._snake_case(name), "type": vtype, "out": out,
            "has_default": default is not None, "default": default}


def function(name, params=(), return_type=None, static=False, metadata=None):
    return {"name": name, "script_name": unreal_stub._snake_case(name), "params": list(params),
            "return_type": return_type, "static": static, "callable": True, "metadata": metadata or {}}


class Registry:
    """The describe functions of _unreal_core over a few classes: a library whose native name differs from its
    script name, an actor, a struct with a registered constructor order, an enum."""

    classes = {
        "Object": {"name": "Object", "script_name": "Object", "super": None, "properties": [], "functions": [],
                   "metadata": {}},
        "Actor": {"name": "Actor", "script_name": "Actor", "super": "Object", "metadata": {},
                  "properties": [{"name": "Owner", "script_name": "owner", "type": ACTOR, "metadata": {}},
                                 {"name": "Tags", "script_name": "tags", "metadata": {},
                                  "type": {"kind": "array", "inner": {"kind": "name"}}},
                                 {"name": "Serial", "script_name": "serial", "type": INT, "metadata": {},
                                  "read_only": True}],
                  "functions": [function("GetActorLocation", return_type=VECTOR)]},
        "KismetProbeLibrary": {"name": "KismetProbeLibrary", "script_name": "ProbeLibrary", "super": "Object",
                               "properties": [], "metadata": {}, "functions": [
                                   function("Trace", [param("Start", VECTOR), param("Hit", VECTOR, out=True)],
                                            BOOL, static=True),
                                   function("IsValid", [param("Pair", {"kind": "struct", "struct": "Pair"})], BOOL,
                                            static=True, metadata={"ScriptMethod": "IsValid"})]},
    }
    structs = {"Vector": {"name": "Vector", "script_name": "Vector", "constructor": [],
                          "fields": [{"name": axis, "script_name": axis.lower(), "type": {"kind": "float"}}
                                     for axis in "XYZ"]},
               "Pair": {"name": "Pair", "script_name": "Pair", "constructor": ["Second", "First"],
                        "fields": [{"name": "First", "script_name": "first", "type": INT},
                                   {"name": "Second", "script_name": "second", "type": STR}]}}
    enums = {"Side": {"name": "Side", "entries": [["Left", 0], ["TopRight", 1]]}}
    functions = {"load_thing": function("LoadThing", [param("Name", STR)], ACTOR)}

    def class_names(self):
        return ["Object", "Actor", "ProbeLibrary", "Vector", "Pair", "Side"]

    def describe_class(self, name):
        return self.classes.get(name) or next((c for c in self.classes.values() if c["script_name"] == name), None)

    def describe_struct(self, name):
        return self.structs.get(name)

    def describe_enum(self, name):
        return self.enums.get(name)

    def module_function_names(self):
        return list(self.functions)

    def describe_module_function(self, name):
        return self.functions.get(name)


class StubTest(unittest.TestCase):
    def setUp(self):
        self.names = unreal_stub._Names(Registry())

    def test_answers_are_folded_as_the_module_folds_them(self):
        cases = [
            # (return type, out-parameter types, annotation)
            (None, [], "None"),
            (VECTOR, [], "Vector"),
            (BOOL, [], "bool"),
            (BOOL, [VECTOR], "Optional[Vector]"),
            (BOOL, [VECTOR, INT], "Optional[tuple[Vector, int]]"),
            (INT, [VECTOR], "tuple[int, Vector]"),
            (None, [VECTOR], "Vector"),
            (None, [VECTOR, ACTOR], "tuple[Vector, Optional[Actor]]"),
        ]
        for return_type, outs, expected in cases:
            with self.subTest(return_type=return_type, outs=outs):
                described = function("F", [param("Out%d" % i, t, out=True) for i, t in enumerate(outs)],
                                     return_type)
                self.assertEqual(unreal_stub.return_annotation(described, self.names), expected)

    def test_types_are_what_the_module_returns_and_accepts(self):
        cases = [
            # (type description, as returned, as accepted)
            (VECTOR, "Vector", "Union[Vector, Sequence[Any], Mapping[str, Any]]"),
            (ACTOR, "Optional[Actor]", "Union[Actor, str, None]"),
            ({"kind": "array", "inner": VECTOR}, "Array[Vector]",
             "Union[Array[Vector], Sequence[Union[Vector, Sequence[Any], Mapping[str, Any]]], "
             "numpy.ndarray[Any, Any]]"),
            ({"kind": "array", "inner": ACTOR}, "list[Actor]", "Sequence[Union[Actor, str, None]]"),
            ({"kind": "map", "key": {"kind": "name"}, "inner": INT}, "dict[str, int]", "Mapping[str, int]"),
            ({"kind": "enum", "enum": "Side"}, "Side", "Union[Side, str, int]"),
            ({"kind": "class", "class": "Actor"}, "Optional[Class]", "Union[type[Actor], Class, str, None]"),
            ({"kind": "soft_object", "class": "Object"}, "str", "Union[str, Object]"),
            ({"kind": "any"}, "Any", "Any"),
        ]
        for vtype, returned, accepted in cases:
            with self.subTest(vtype=vtype):
                self.assertEqual(unreal_stub.python_type(vtype, self.names), returned)
                self.assertEqual(unreal_stub.python_type(vtype, self.names, accepting=True), accepted)

    def test_defaults_are_literals_and_never_precede_a_required_parameter(self):
        described = function("Move", [param("Quiet", BOOL, default="true"), param("Delta", VECTOR),
                                      param("Steps", INT, default="4"), param("Label", STR, default='"a b"'),
                                      param("Where", VECTOR, default='{"X":0}')])
        self.assertEqual(
            unreal_stub.function_signature(described, self.names, first="self"),
            "def move(self, quiet: bool, delta: Union[Vector, Sequence[Any], Mapping[str, Any]], steps: int = 4, "
            "label: str = 'a b', where: Union[Vector, Sequence[Any], Mapping[str, Any]] = ...) -> None: ...")

    def test_a_parameter_named_like_a_keyword_is_positional_only(self):
        # The module binds keywords by script name, and "class" can never be passed as one.
        described = function("Spawn", [param("Class", {"kind": "class", "class": "Actor"}), param("Count", INT)],
                             static=True)
        self.assertEqual(unreal_stub.function_signature(described, self.names),
                         "def spawn(class_: Union[type[Actor], Class, str, None], /, count: int) -> None: ...")
        self.assertEqual(unreal_stub.function_signature(described, self.names, first="self"),
                         "def spawn(self, class_: Union[type[Actor], Class, str, None], /, count: int) -> None: ...")

    def test_the_stub_holds_classes_structs_enums_and_functions(self):
        text = unreal_stub.stub_text(Registry())
        ast.parse(text)
        for line in [
            "class ProbeLibrary(Object):",
            "    @classmethod",
            "    def trace(cls, start: Union[Vector, Sequence[Any], Mapping[str, Any]]) -> Optional[Vector]: ...",
            "class Actor(Object):",
            "    owner: Optional[Actor]",
            "    tags: list[str]",
            "    @property\n    def serial(self) -> int: ...",
            "    def get_actor_location(self) -> Vector: ...",
            # the registered positional order, not the order of the fields
            "    def __init__(self, second: str = ..., first: int = ...) -> None: ...",
            # a library function with ScriptMethod metadata is also a method of its struct
            "    def is_valid(self) -> bool: ...",
            "    TOP_RIGHT: Side",
            "def load_thing(name: str) -> Optional[Actor]: ...",
            "class ScopedEditorTransaction:",
            "def register_slate_pre_tick_callback(callback: Callable[[float], object]) -> object: ...",
        ]:
            self.assertIn(line + "\n", text)
        # A library's static function named like a member every object has is marked as the override it is.
        self.assertIn("def is_valid(cls, pair: Union[Pair, Sequence[Any], Mapping[str, Any]]) -> bool: ...  "
                      "# type: ignore[override]", text)
        self.assertLess(text.index("class Object:"), text.index("class Actor(Object):"))

    def test_value_types_get_the_operators_and_constants_the_module_gives_them(self):
        module = type("Module", (), {"_COMPONENTS": {"Vector": "xyz"}, "_CONSTANTS": {"Vector": {"ZERO": (0, 0, 0)}}})
        text = unreal_stub.stub_text(Registry(), module)
        vector = text[text.index("class Vector(StructBase):"):text.index("class", text.index("class Vector(") + 5)]
        for line in ("    ZERO: Vector", "    def __add__(self, other: Union[Vector, float]) -> Vector: ...",
                     "    def __rmul__(self, other: Union[Vector, float]) -> Vector: ...",
                     "    def is_near_equal(self, other: Vector, tolerance: float = 1e-4) -> bool: ...",
                     "    def cross(self, other: Vector) -> Vector: ..."):
            self.assertIn(line + "\n", vector)
        pair = text[text.index("class Pair(StructBase):"):text.index("class", text.index("class Pair(") + 5)]
        self.assertNotIn("__add__", pair)

    def test_write_stub_writes_the_file_or_says_why_not(self):
        with tempfile.TemporaryDirectory() as project:
            ok, path = unreal_stub.write_stub(project, Registry())
            self.assertTrue(ok, path)
            self.assertEqual(path, os.path.join(project, "Intermediate", "PythonStub", "unreal.pyi"))
            self.assertEqual(Path(path).read_text(encoding="utf-8"), unreal_stub.stub_text(Registry()))
            # A file where the folder should be.
            Path(project, "Blocked").write_text("")
            ok, message = unreal_stub.write_stub(os.path.join(project, "Blocked"), Registry())
            self.assertFalse(ok)
            self.assertIn("The Python stub could not be written to", message)


if __name__ == "__main__":
    unittest.main()
