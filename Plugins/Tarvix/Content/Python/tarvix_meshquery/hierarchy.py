"""Bounding volume hierarchy for the native query library: the builder and the checker.

A hierarchy is four arrays that travel beside the triangles (an ``(N, 3, 3)`` float64 array, vertex rows
V0, V1, V2 of each triangle):

``node_min``, ``node_max``  ``(K, 3)`` float64: the minimum and maximum corner of each node's box.
``nodes``                   ``(K, 4)`` int32: ``left, right, first, count`` of each node.
``triangle_ids``            ``(E,)`` int32: leaf entries, each a row number of ``triangles``.

Node 0 is the root. A node whose ``left`` is 0 or more is an inner node with the children ``left`` and
``right``; a node with a negative ``left`` is a leaf owning ``triangle_ids[first:first + count]``. Each box
encloses its children's boxes and the triangles of its leaf entries.

`build_hierarchy` makes such arrays with the native builder ``libmeshquery_build.so`` (see
`tarvix_meshquery.builder`; a million triangles take well under a second). `check_hierarchy` verifies a
caller's own arrays before they are handed to the library, which trusts them.
"""

from __future__ import annotations

import os
from typing import NamedTuple, Optional, Union

import numpy as np

from . import arguments, builder

# Element positions inside the library are 32-bit: 9 values a triangle row, 4 a node row, 3 a query row.
MAX_TRIANGLES = 238_609_294
MAX_NODES = 536_870_911
MAX_QUERIES = 715_827_882
MAX_LEAF_ENTRIES = 2**31 - 1

DEFAULT_LEAF_SIZE = 4

# Leaf entries checked at once by `check_hierarchy`.
_CHECK_BATCH = 1 << 20


class Hierarchy(NamedTuple):
    node_min: np.ndarray
    node_max: np.ndarray
    nodes: np.ndarray
    triangle_ids: np.ndarray


BuilderArgument = Union[None, str, os.PathLike, builder.NativeBuilder]


def build_hierarchy(triangles, leaf_size: int = DEFAULT_LEAF_SIZE, *, max_threads: Optional[int] = None,
                    library: BuilderArgument = None) -> Hierarchy:
    """Build a hierarchy over ``triangles`` (an ``(N, 3, 3)`` array of finite real numbers).

    Nodes holding more than ``leaf_size`` triangles are split in two where the surface area heuristic is
    lowest (16 cuts per axis along the centroid order; nodes of at most twice ``leaf_size`` triangles, and
    those at depth 48 or deeper, are halved by count); the others become leaves. The two children of a node are
    adjacent rows (``right == left + 1``) and the pairs are numbered depth first, as are the leaf entries;
    an inner node's ``first`` and ``count`` give the run of ``triangle_ids`` its subtree covers (the
    library ignores them). Boxes are the exact bounds of the vertices below each node. Every array starts
    on a 64-byte boundary. An empty mesh gives a single empty leaf with a zero box. The full rules are in
    ``meshquery/build.h``.

    ``max_threads``: the most threads the build uses (None: ``os.cpu_count()``); the tree does not depend
    on it. ``library``: the builder library (a path or a loaded `NativeBuilder`); None looks for it as
    `tarvix_meshquery.builder` describes. Raises ValueError for a bad argument.
    """
    leaf_size = arguments.positive_integer(leaf_size, "leaf_size")
    if max_threads is None:
        threads = os.cpu_count() or 1
    else:
        threads = arguments.positive_integer(max_threads, "max_threads")
    array = arguments.real_array(triangles, "triangles")
    arguments.require_shape(array, "triangles", (3, 3), "(N, 3, 3)")
    if len(array) > MAX_TRIANGLES:
        raise ValueError(f"triangles has {len(array)} rows; the library takes at most {MAX_TRIANGLES}")
    array = np.ascontiguousarray(array, dtype=np.float64)
    if not isinstance(library, builder.NativeBuilder):
        library = builder.load_builder(library)
    try:
        return Hierarchy(*library.build(array, leaf_size, threads))
    except ValueError as error:
        raise ValueError(f"triangles: {error}") from None


def _starts(counts: np.ndarray) -> np.ndarray:
    starts = np.zeros(len(counts), dtype=np.int64)
    np.cumsum(counts[:-1], out=starts[1:])
    return starts


def check_hierarchy(triangles: np.ndarray, node_min, node_max, nodes, triangle_ids) -> Hierarchy:
    """Check a caller's hierarchy over ``triangles`` (an already checked ``(N, 3, 3)`` float64 array).

    Returns the four arrays as C-contiguous float64 and int32 copies. Raises ValueError naming the first
    bad argument: a wrong shape or dtype, a value that is not finite or not a 32-bit integer, a size over
    the library's limits, a child or leaf range out of range, child links that reach a node twice (cycles
    and shared children), or a box that does not enclose its children or its leaf's triangles. Only nodes
    reachable from node 0 are held to the structural rules, as the library reads no others.
    """
    node_min = _box_array(node_min, "node_min")
    node_max = _box_array(node_max, "node_max")
    nodes = arguments.int32_array(nodes, "nodes", (4,), "(K, 4)")
    triangle_ids = arguments.int32_array(triangle_ids, "triangle_ids", (), "(E,)")
    node_count = len(nodes)
    if node_count == 0:
        raise ValueError("nodes must hold at least the root, node 0")
    if node_count > MAX_NODES:
        raise ValueError(f"nodes has {node_count} rows; the library takes at most {MAX_NODES}")
    for name, boxes in (("node_min", node_min), ("node_max", node_max)):
        if len(boxes) != node_count:
            raise ValueError(f"{name} must have one row per node ({node_count}), not {len(boxes)}")
    if len(triangle_ids) > MAX_LEAF_ENTRIES:
        raise ValueError(f"triangle_ids has {len(triangle_ids)} entries; at most {MAX_LEAF_ENTRIES} fit")

    left, right, first, count = nodes.T.astype(np.int64)
    reached = _reachable_tree(left, right)
    parents = np.flatnonzero(reached & (left >= 0))
    for child in (left[parents], right[parents]):
        _require_enclosed(node_min, node_max, child, parents, "the box of node {inner}", "its parent {outer}")

    leaves = np.flatnonzero(reached & (left < 0) & (count > 0))
    ends = first[leaves] + count[leaves]
    bad = (first[leaves] < 0) | (ends > len(triangle_ids))
    if bad.any():
        leaf = leaves[np.argmax(bad)]
        raise ValueError(f"nodes: leaf {leaf} owns triangle_ids[{first[leaf]}:{first[leaf] + count[leaf]}], "
                         f"outside the {len(triangle_ids)} entries")
    if len(leaves):
        _check_leaf_entries(triangles, node_min, node_max, triangle_ids, leaves, first[leaves], count[leaves])
    return Hierarchy(node_min, node_max, nodes, triangle_ids)


def _check_leaf_entries(triangles, node_min, node_max, triangle_ids, leaves, first, count) -> None:
    """Every entry of the given leaves names a triangle that lies within the leaf's box.

    Leaves are taken in batches of about a million entries, so overlapping leaf ranges cannot make the
    check's memory grow past what one batch needs.
    """
    vertex_min = triangles.min(axis=1)
    vertex_max = triangles.max(axis=1)
    batch_of = np.cumsum(count) // _CHECK_BATCH
    for batch in np.unique(batch_of):
        chosen = np.flatnonzero(batch_of == batch)
        owner = np.repeat(leaves[chosen], count[chosen])
        position = np.arange(len(owner)) + np.repeat(first[chosen] - _starts(count[chosen]), count[chosen])
        entries = triangle_ids[position]
        bad = (entries < 0) | (entries >= len(triangles))
        if bad.any():
            raise ValueError(f"triangle_ids holds {entries[np.argmax(bad)]}, which is not a triangle number "
                             f"(0 to {len(triangles) - 1})")
        _require_enclosed(node_min, node_max, entries, owner, "triangle {inner}", "the box of leaf {outer}",
                          inner_min=vertex_min, inner_max=vertex_max)


def _box_array(value, name: str) -> np.ndarray:
    array = arguments.real_array(value, name)
    arguments.require_shape(array, name, (3,), "(K, 3)")
    arguments.require_finite(array, name)
    return np.array(array, dtype=np.float64, order="C")


def _reachable_tree(left: np.ndarray, right: np.ndarray) -> np.ndarray:
    """Nodes reachable from node 0, level by level; refuses children out of range or reached twice."""
    node_count = len(left)
    reached = np.zeros(node_count, dtype=bool)
    reached[0] = True
    level = np.zeros(1, dtype=np.int64)
    while len(level):
        parents = level[left[level] >= 0]
        children = np.concatenate([left[parents], right[parents]])
        out_of_range = (children < 0) | (children >= node_count)
        if out_of_range.any():
            where = np.argmax(out_of_range)
            raise ValueError(f"nodes: node {parents[where % len(parents)]} has child {children[where]}, "
                             f"which is not a node row (0 to {node_count - 1})")
        ordered = np.sort(children)
        twice = np.concatenate([children[reached[children]], ordered[1:][ordered[1:] == ordered[:-1]]])
        if len(twice):
            raise ValueError(f"nodes: the child links reach node {twice[0]} twice from node 0; they must "
                             "form a tree (no cycles, no shared children)")
        reached[children] = True
        level = children
    return reached


def _require_enclosed(node_min, node_max, inner, outer, inner_text, outer_text, inner_min=None,
                      inner_max=None) -> None:
    """Require the boxes of ``inner`` to lie within the boxes of ``outer``, pair by pair."""
    inner_min = node_min if inner_min is None else inner_min
    inner_max = node_max if inner_max is None else inner_max
    for name, bad in (("node_min", (inner_min[inner] < node_min[outer]).any(axis=1)),
                      ("node_max", (inner_max[inner] > node_max[outer]).any(axis=1))):
        if bad.any():
            where = np.argmax(bad)
            side = "below" if name == "node_min" else "above"
            subject = inner_text.format(inner=inner[where])
            container = outer_text.format(outer=outer[where])
            raise ValueError(f"{name}: {subject} reaches {side} {container}")
