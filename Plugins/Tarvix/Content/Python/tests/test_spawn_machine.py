"""The Spawn Machine's actions over a small stand-in of the editor's scripting (actors, selection, transactions).

The e2e tests run them in the editor with the real actors and undo; these pin the rules: what each word does
to the marker and the carriers, what it says, and that a word that cannot act abandons its transaction.
"""

import sys
import unittest
from pathlib import Path
from types import SimpleNamespace

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))

import tarvix_spawn_machine as machine  # noqa: E402
from tarvix_rig import frames  # noqa: E402


class Vector(SimpleNamespace):
    def __init__(self, x=0.0, y=0.0, z=0.0):
        super().__init__(x=float(x), y=float(y), z=float(z))

    def __add__(self, other):
        return Vector(self.x + other.x, self.y + other.y, self.z + other.z)

    def __mul__(self, k):
        return Vector(self.x * k, self.y * k, self.z * k)


class Rotator(SimpleNamespace):
    def __init__(self, roll=0.0, pitch=0.0, yaw=0.0):
        super().__init__(roll=roll, pitch=pitch, yaw=yaw)

    def _axis(self, row):
        return Vector(*frames.rotation_axes(self.pitch, self.yaw, self.roll)[row])

    def get_forward_vector(self):
        return self._axis(0)

    def get_right_vector(self):
        return self._axis(1)

    def get_up_vector(self):
        return self._axis(2)


class Actor:
    defaults = {}

    def __init__(self, location, rotation):
        self.location, self.rotation, self.label = location, rotation, ""
        self.properties = dict(self.defaults)

    def get_editor_property(self, name):
        return self.properties[name]

    def set_editor_property(self, name, value):
        self.properties[name] = value

    def get_actor_location(self):
        return self.location

    def get_actor_rotation(self):
        return self.rotation

    def set_actor_location(self, location, sweep, teleport):
        self.location = location

    def set_actor_location_and_rotation(self, location, rotation, sweep, teleport):
        self.location, self.rotation = location, rotation

    def set_actor_label(self, label):
        self.label = label

    def get_actor_label(self):
        return self.label


class TarvixSpawnMachine(Actor):
    defaults = {"proxy_carrier_id": "", "viewport_controls": True}


class TarvixInspectorCrop(Actor):
    defaults = {"carrier_id": "", "camera_category": 0}


class Level:
    def __init__(self):
        self.actors, self.selected, self.transactions = [], [], []

    def get_all_level_actors(self):
        return list(self.actors)

    def get_selected_level_actors(self):
        return list(self.selected)

    def set_selected_level_actors(self, actors):
        self.selected = list(actors)

    def spawn_actor_from_class(self, cls, location, rotation):
        actor = cls(location, rotation)
        self.actors.append(actor)
        return actor


class Transaction:
    def __init__(self, level, description):
        self.level, self.description, self.state = level, description, "open"

    def __enter__(self):
        self.level.transactions.append(self)
        return self

    def cancel(self):
        self.state = "cancelled"

    def __exit__(self, *exc):
        if self.state == "open":
            self.state = "done"
        return False


class SpawnMachineActionsTest(unittest.TestCase):
    def setUp(self):
        self.level = Level()
        self.log = []
        fake = SimpleNamespace(
            Vector=Vector, Rotator=Rotator, TarvixSpawnMachine=TarvixSpawnMachine,
            TarvixInspectorCrop=TarvixInspectorCrop, EditorActorSubsystem=object,
            get_editor_subsystem=lambda cls: self.level,
            ScopedEditorTransaction=lambda description: Transaction(self.level, description),
            log=self.log.append, log_warning=self.log.append)
        self._real = machine.unreal
        machine.unreal = fake
        self._steps = dict(machine.STEP_CM)

    def tearDown(self):
        machine.unreal = self._real
        machine.STEP_CM.update(self._steps)

    def do(self, word):
        return machine.perform(word)

    def test_select_spawns_one_marker_and_selects_it(self):
        self.assertIn("spawned the marker Tarvix_Inspector_SpawnMachine at the origin", self.do("select"))
        self.assertIn("selected the marker", self.do("select"))
        markers = [a for a in self.level.actors if isinstance(a, TarvixSpawnMachine)]
        self.assertEqual(len(markers), 1)
        self.assertEqual(self.level.selected, markers)

    def test_spawn_edit_move_apply_and_cancel(self):
        self.do("select")
        marker = self.level.actors[0]
        marker.location, marker.rotation = Vector(10, 20, 30), Rotator(yaw=90.0)
        self.assertIn("spawned carrier Carrier_1 at (10, 20, 30)", self.do("spawn"))
        self.assertIn("spawned carrier Carrier_2", self.do("spawn"))
        first = self.level.actors[1]
        self.assertEqual((first.label, first.rotation.yaw), ("Tarvix_Inspector_Carrier_1", 90.0))
        self.level.selected = [first]
        self.assertIn("stands in for carrier Carrier_1", self.do("edit"))
        self.assertEqual(marker.get_editor_property("proxy_carrier_id"), "Carrier_1")
        self.assertEqual(self.level.selected, [marker])
        self.assertIn("apply or cancel before you spawn", self.do("spawn"))
        machine.set_step(25.0, "X")
        self.assertIn("stepped the marker 25 cm along +X", self.do("move:+X"))  # the marker's X is world +Y
        self.assertTrue(np.allclose([marker.location.x, marker.location.y, marker.location.z], [10, 45, 30]))
        self.assertIn("moved carrier Carrier_1 to the marker's pose at (10, 45, 30)", self.do("apply"))
        self.assertEqual((first.location.y, marker.get_editor_property("proxy_carrier_id")), (45.0, ""))
        second = self.level.actors[2]
        self.level.selected = [second]
        self.do("edit")
        self.level.selected = [first]
        self.assertIn("The pending pose of carrier Carrier_2 was discarded.", self.do("edit"))
        self.do("move:-Z")
        self.assertIn("discarded the proxy pose of carrier Carrier_1", self.do("cancel"))
        self.assertEqual(marker.location.z, 30.0)
        # One transaction per word, each closed; only the refused spawn was abandoned.
        states = [t.state for t in self.level.transactions]
        self.assertEqual((len(states), states.count("cancelled"), states[4]), (11, 1, "cancelled"))

    def test_words_that_cannot_act_say_why_and_change_nothing(self):
        cases = [("spawn", "spawn needs the marker"), ("move:-Y", "move:-Y needs the selected Spawn Machine"),
                 ("apply", "apply needs a pending proxy"), ("cancel", "cancel has nothing to discard"),
                 ("edit", "edit needs a selected carrier")]
        for word, why in cases:
            with self.subTest(word=word):
                message = self.do(word)
                self.assertTrue(message.startswith("Tarvix Spawn Machine: "), message)
                self.assertIn(why, message)
                self.assertEqual(self.level.transactions[-1].state, "cancelled")
        self.assertEqual(self.level.actors, [])
        self.do("select")
        self.level.selected = []
        self.assertIn("needs the selected Spawn Machine", self.do("move:+Z"))

    def test_a_proxy_whose_carrier_is_gone(self):
        self.do("select")
        self.level.actors[0].set_editor_property("proxy_carrier_id", "Lost")
        self.assertIn("Lost, which is no longer in the level", self.do("apply"))
        self.assertIn("discarded the proxy of carrier Lost", self.do("cancel"))

    def test_carrier_ids_and_steps(self):
        self.assertEqual(machine.next_carrier_id([]), "Carrier_1")
        self.assertEqual(machine.next_carrier_id(["Carrier_2", "Carrier_10", "Mine", "", "Carrier_x"]), "Carrier_11")
        machine.set_step(5)
        self.assertEqual(machine.STEP_CM, {"X": 5.0, "Y": 5.0, "Z": 5.0})
        for bad in (0, -1, float("nan"), float("inf"), "5", True):
            with self.subTest(step=bad):
                with self.assertRaisesRegex(ValueError, "positive number of centimetres"):
                    machine.set_step(bad)
        with self.assertRaisesRegex(ValueError, "Unknown axis"):
            machine.set_step(5, "W")


if __name__ == "__main__":
    unittest.main()
