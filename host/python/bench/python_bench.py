"""Times values crossing between the editor's Python and native code, beside NumPy copying the same bytes.

Run by bin/python_bench (the python-bench preset). Each figure is the best of a few runs.
"""

import time

import numpy as np
import unreal

COUNT = 1_000_000
SINGLE = 20_000
EDITS = 50_000
REPEATS = 3


def best(work, repeats=REPEATS):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return min(times)


def row(name, seconds, per=None, note=""):
    text = "{:<48} {:>12.3f} ms".format(name, seconds * 1e3)
    if per:
        text += "  {:>9.3f} us each".format(seconds / per * 1e6)
    unreal.log(text + ("  " + note if note else ""))


target = unreal.PythonBenchTarget.make()
Vector = unreal.Vector

# Single values.
made = best(lambda: [Vector(1.0, 2.0, 3.0) for _ in range(SINGLE)])
point = Vector(1.0, 2.0, 3.0)
passed = best(lambda: [unreal.PythonBenchTarget.sum_point(point) for _ in range(SINGLE)])

# A million vectors out of native code and back.
small = 20_000 if not hasattr(unreal, "Array") else COUNT
out_time = best(lambda: unreal.PythonBenchTarget.make_points(small), 1 if small != COUNT else REPEATS)
points = unreal.PythonBenchTarget.make_points(small)
in_time = best(lambda: unreal.PythonBenchTarget.sum_points(points), 1 if small != COUNT else REPEATS)
expected = sum(1.5 * i - i for i in range(small))
assert abs(unreal.PythonBenchTarget.sum_points(points) - expected) < 1e-6 * max(1.0, abs(expected))
to_numpy = 0.0
if hasattr(unreal, "Array"):
    to_numpy = best(lambda: np.asarray(points))
    array = np.asarray(points)
    from_numpy = best(lambda: unreal.PythonBenchTarget.sum_points(array))
native_out = min(unreal.PythonBenchTarget.time_make_points(small) for _ in range(REPEATS))
native_in = min(unreal.PythonBenchTarget.time_sum_points(small) for _ in range(REPEATS))
raw = np.random.default_rng(1).random((COUNT, 3))
numpy_copy = best(lambda: raw.copy())

# Property edits with their notification, inside one undoable transaction.
values = [Vector(i, 2.0 * i, 0.5 * i) for i in range(EDITS)]
before = target.get_editor_property("notifications")


def edit_vectors():
    with unreal.ScopedEditorTransaction("Bench edits"):
        for value in values:
            target.set_editor_property("location", value)


def edit_scalars():
    with unreal.ScopedEditorTransaction("Bench edits"):
        for index in range(EDITS):
            target.set_editor_property("size_cm", float(index))


edit_vector_time = best(edit_vectors)
edit_scalar_time = best(edit_scalars)
notified = target.get_editor_property("notifications") - before
assert notified == 2 * REPEATS * EDITS, notified
assert target.get_editor_property("location") == values[-1]
read_time = best(lambda: [target.get_editor_property("location") for _ in range(SINGLE)])

unreal.log("{:<48} {:>15}  {:>17}".format("case", "total", "per item"))
row("make one unreal.Vector", made, SINGLE)
row("pass one unreal.Vector to native", passed, SINGLE)
row("{:,} FVector native -> Python".format(small), out_time, small)
row("  of which the native work alone", native_out, small)
row("{:,} FVector Python -> native".format(small), in_time, small)
row("  of which the native work alone", native_in, small)
if hasattr(unreal, "Array"):
    row("unreal.Array of {:,} FVector -> NumPy".format(COUNT), to_numpy, COUNT)
    row("{:,} FVector NumPy -> native".format(COUNT), from_numpy, COUNT)
row("NumPy copy of {:,} x 3 float64".format(COUNT), numpy_copy, COUNT)
if hasattr(unreal, "Array"):
    def ratio(total, native):
        crossing = total - native
        return "{:.2f}x".format(crossing / numpy_copy) if crossing > 0 else "below the timer's noise"
    unreal.log("crossing (total - native work) beside a NumPy copy of the same bytes: native -> Python {}, "
               "Python -> native {}, NumPy -> native {}".format(ratio(out_time, native_out), ratio(in_time, native_in),
                                                                ratio(from_numpy, native_in)))
row("set_editor_property FVector (notified, undoable)", edit_vector_time, EDITS)
row("set_editor_property double (notified, undoable)", edit_scalar_time, EDITS)
row("get_editor_property FVector", read_time, SINGLE)
