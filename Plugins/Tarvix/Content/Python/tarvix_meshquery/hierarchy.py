"""Bounding volume hierarchy for the native query library: the builder and the checker.

A hierarchy is four arrays that travel beside the triangles (an ``(N, 3, 3)`` float64 array, vertex rows
V0, V1, V2 of each triangle):

``node_min``, ``node_max``  ``(K, 3)`` float64: the minimum and maximum corner of each node's box.
``nodes``                   ``(K, 4)`` int32: ``left, right, first, count`` of each node.
``triangle_ids``            ``(E,)`` int32: leaf entries, each a row number of ``triangles``.

Node 0 is the root. A node whose ``left`` is 0 or more is an inner node with the children ``left`` and
``right``; a node with a negative ``left`` is a leaf owning ``triangle_ids[first:first + count]``. Each box
encloses its children's boxes and the triangles of its leaf entries.

`build_hierarchy` makes such arrays with a binned surface area heuristic, processing every node of a tree
level at once with numpy (no Python loop per node), so a million triangles take a few seconds.
`check_hierarchy` verifies a caller's own arrays before they are handed to the library, which trusts them.
"""

from __future__ import annotations

from typing import NamedTuple

import numpy as np

from . import arguments

# Element positions inside the library are 32-bit: 9 values a triangle row, 4 a node row, 3 a query row.
MAX_TRIANGLES = 238_609_294
MAX_NODES = 536_870_911
MAX_QUERIES = 715_827_882
MAX_LEAF_ENTRIES = 2**31 - 1

DEFAULT_LEAF_SIZE = 4

# Split positions tried per node and axis: the heuristic's bins, each holding an equal share of triangles.
_SPLIT_CANDIDATES = 16
# Nodes of at most this many leaves' worth of triangles are halved by count: the heuristic gains next to
# nothing there and these last levels would cost it the most time.
_MEDIAN_SPLIT_FACTOR = 2

# Leaf entries checked at once by `check_hierarchy`.
_CHECK_BATCH = 1 << 20

# Past this depth the builder stops sweeping and halves nodes by count, which bounds the build time on
# inputs where the heuristic keeps peeling single triangles off (for example many equal boxes).
_SWEEP_DEPTH_LIMIT = 48


class Hierarchy(NamedTuple):
    node_min: np.ndarray
    node_max: np.ndarray
    nodes: np.ndarray
    triangle_ids: np.ndarray


def build_hierarchy(triangles: np.ndarray, leaf_size: int = DEFAULT_LEAF_SIZE) -> Hierarchy:
    """Build a hierarchy over ``triangles`` (a C-contiguous ``(N, 3, 3)`` float64 array of finite values).

    Nodes holding more than ``leaf_size`` triangles are split in two where the surface area heuristic is
    lowest (binned along the centroid order of each axis, see `_best_splits`; nodes of at most twice
    ``leaf_size`` are halved by count); the others become leaves.
    Nodes are numbered level by level, the two children of a node next to each other, so a node's children
    always come after it. An inner node's ``first`` and ``count`` give the range of ``triangle_ids`` its
    subtree covers (the library ignores them). Boxes are the exact bounds of the vertices below each node.
    An empty mesh gives a single empty leaf with a zero box.
    """
    n = len(triangles)
    if n == 0:
        return Hierarchy(np.zeros((1, 3)), np.zeros((1, 3)), np.array([[-1, -1, 0, 0]], dtype=np.int32),
                         np.zeros(0, dtype=np.int32))

    boxes = np.concatenate([triangles.min(axis=1), triangles.max(axis=1)], axis=1)  # (N, 6): min xyz, max xyz
    records = _sorted_records(boxes)

    capacity = 2 * n - 1
    nodes = np.empty((capacity, 4), dtype=np.int32)
    triangle_ids = np.empty(n, dtype=np.int32)
    levels = []  # per level: the inner nodes split there and their left children
    node_count = 1

    # The active nodes of the current level: each owns the same contiguous run of every axis's records.
    seg_node = np.zeros(1, dtype=np.int64)
    seg_count = np.array([n], dtype=np.int64)
    seg_first = np.zeros(1, dtype=np.int64)  # where the node's range starts in triangle_ids
    is_left = np.zeros(n, dtype=bool)

    while True:
        # Small nodes become leaves; their triangles leave the active records.
        leaf = seg_count <= leaf_size
        if leaf.any():
            leaf_nodes = seg_node[leaf]
            nodes[leaf_nodes, 0] = -1
            nodes[leaf_nodes, 1] = -1
            nodes[leaf_nodes, 2] = seg_first[leaf]
            nodes[leaf_nodes, 3] = seg_count[leaf]
            leaving = np.repeat(leaf, seg_count)
            position = np.flatnonzero(leaving)
            offset = np.repeat(seg_first - _starts(seg_count), seg_count)  # active position -> triangle_ids
            triangle_ids[offset[position] + position] = _ids(records[0])[position]
            staying = ~leaving
            records = [_take(data, staying) for data in records]
            seg_node, seg_count, seg_first = seg_node[~leaf], seg_count[~leaf], seg_first[~leaf]
        if not len(seg_node):
            break
        segments = len(seg_node)
        seg_start = _starts(seg_count)

        axis_choice, split_count = _median_splits(records, seg_start, seg_count)
        if len(levels) < _SWEEP_DEPTH_LIMIT:
            large = np.flatnonzero(seg_count > _MEDIAN_SPLIT_FACTOR * leaf_size)
            if len(large):
                axis_choice[large], split_count[large] = _best_splits(records, seg_start[large], seg_count[large])

        # Mark the triangles going left: the first split_count of each node along its chosen axis.
        # Positions fit in 32 bits (the library's limits are lower), which halves the memory moved here.
        base = np.repeat(seg_start.astype(np.int32), seg_count)
        rank = np.arange(len(base), dtype=np.int32) - base
        left_size = np.repeat(split_count.astype(np.int32), seg_count)
        chosen_axis = np.repeat(axis_choice.astype(np.int8), seg_count)
        goes_left = rank < left_size
        for axis in range(3):
            is_left[_ids(records[axis])[goes_left & (chosen_axis == axis)]] = True

        # Stable partition of every axis inside each node: left triangles first, each side keeping its order.
        right_base = base + left_size
        for axis in range(3):
            flags = is_left[_ids(records[axis])]
            before = np.cumsum(flags, dtype=np.int32)  # left triangles up to each position, over all nodes
            before -= flags
            before -= np.repeat(before[seg_start], seg_count)
            target = np.where(flags, base + before, right_base + rank - before)
            reordered = np.empty_like(records[axis])
            reordered.view(_RECORD)[target] = records[axis].view(_RECORD)
            records[axis] = reordered
        is_left[_ids(records[0])] = False

        # Children: the left and right child of each node get consecutive numbers.
        left_nodes = node_count + 2 * np.arange(segments)
        node_count += 2 * segments
        nodes[seg_node, 0] = left_nodes
        nodes[seg_node, 1] = left_nodes + 1
        nodes[seg_node, 2] = seg_first
        nodes[seg_node, 3] = seg_count
        levels.append((seg_node, left_nodes))

        seg_node = np.stack([left_nodes, left_nodes + 1], axis=1).ravel()
        seg_first = np.stack([seg_first, seg_first + split_count], axis=1).ravel()
        seg_count = np.stack([split_count, seg_count - split_count], axis=1).ravel()

    nodes = nodes[:node_count].copy()
    node_min, node_max = _exact_boxes(boxes, nodes, triangle_ids, levels)
    return Hierarchy(node_min, node_max, nodes, triangle_ids)


# One record per triangle and axis: its box in the unit cube around the mesh as float32, minimum corner
# and negated maximum corner (so one running minimum serves both corners), then its triangle number stored
# bit for bit. Seven 4-byte columns move as one 28-byte item.
_RECORD = np.dtype((np.void, 28))


def _sorted_records(boxes: np.ndarray) -> list:
    """The triangles' records in centroid order along x, along y and along z.

    The heuristic only compares areas, so single precision in a unit cube around the mesh is plenty and
    halves the memory every level moves; the exact node boxes are computed from ``boxes`` at the end.
    """
    origin = boxes[:, :3].min(axis=0)
    extent = float((boxes[:, 3:].max(axis=0) - origin).max())
    scale = 1.0 / extent if extent > 0 else 1.0
    records = np.empty((len(boxes), 7), dtype=np.float32)
    records[:, :3] = (boxes[:, :3] - origin) * scale
    records[:, 3:6] = (origin - boxes[:, 3:]) * scale
    records[:, 6].view(np.int32)[:] = np.arange(len(boxes), dtype=np.int32)
    return [_take(records, np.argsort(boxes[:, axis] + boxes[:, axis + 3], kind="stable")) for axis in range(3)]


def _take(records: np.ndarray, index: np.ndarray) -> np.ndarray:
    """The records selected by an index or mask array, moved as whole items."""
    return records.view(_RECORD)[:, 0][index].view(np.float32).reshape(-1, 7)


def _ids(records: np.ndarray) -> np.ndarray:
    return records[:, 6].view(np.int32)


def _starts(counts: np.ndarray) -> np.ndarray:
    starts = np.zeros(len(counts), dtype=np.int64)
    np.cumsum(counts[:-1], out=starts[1:])
    return starts


def _best_splits(records, seg_start, seg_count):
    """For each active node, the axis and left count of the split with the lowest surface area cost.

    Along each axis the triangles of a node are in centroid order and are cut into at most
    `_SPLIT_CANDIDATES` runs of nearly equal size (single triangles in small nodes). Splitting after run j
    costs area(box of runs 0..j) x (triangles in them) + area(box of the other runs) x (the rest). The run
    boxes are laid out one node per row, padded with empty boxes, so the growing boxes from either end are
    plain cumulative minima along the rows.
    """
    segments = len(seg_start)
    runs = np.minimum(seg_count, _SPLIT_CANDIDATES)
    width = int(runs.max())
    run_first = _starts(runs)
    run_seg = np.repeat(np.arange(segments), runs)
    run_rank = np.arange(len(run_seg)) - run_first[run_seg]
    run_start = seg_start[run_seg] + run_rank * seg_count[run_seg] // runs[run_seg]
    slot = run_seg * width + run_rank

    rank = np.arange(width)
    left_count = (rank + 1) * seg_count[:, None] // runs[:, None]
    right_count = seg_count[:, None] - left_count
    splittable = rank[:-1] < (runs - 1)[:, None]

    best_cost = np.full(segments, np.inf)
    best_axis = np.zeros(segments, dtype=np.int64)
    best_count = np.ones(segments, dtype=np.int64)
    for axis in range(3):
        run_boxes = np.full((6, segments * width), np.inf, dtype=np.float32)
        run_boxes[:, slot] = np.minimum.reduceat(records[axis][:, :6], run_start, axis=0).T
        run_boxes = run_boxes.reshape(6, segments, width)
        prefix = _area(np.minimum.accumulate(run_boxes, axis=2))
        suffix = _area(np.minimum.accumulate(run_boxes[:, :, ::-1], axis=2))[:, ::-1]
        with np.errstate(invalid="ignore"):
            cost = np.where(splittable, prefix[:, :-1] * left_count[:, :-1] + suffix[:, 1:] * right_count[:, :-1],
                            np.inf)
        choice = np.argmin(cost, axis=1)
        seg_best = cost[np.arange(segments), choice]
        better = seg_best < best_cost
        best_cost[better] = seg_best[better]
        best_axis[better] = axis
        best_count[better] = left_count[better, choice[better]]
    return best_axis, best_count


def _median_splits(records, seg_start, seg_count):
    """Halve each node by count along the axis where its centroids spread the most."""
    last = seg_start + seg_count - 1
    spread = np.stack([records[axis][last, axis] - records[axis][last, axis + 3]
                       - records[axis][seg_start, axis] + records[axis][seg_start, axis + 3]
                       for axis in range(3)], axis=1)
    return np.argmax(spread, axis=1), seg_count // 2


def _area(boxes: np.ndarray) -> np.ndarray:
    """Half the surface area of boxes given as rows min x, y, z, -max x, y, z."""
    dx, dy, dz = -(boxes[3:] + boxes[:3])
    return dx * dy + dy * dz + dz * dx


def _exact_boxes(boxes, nodes, triangle_ids, levels):
    """Node boxes from the triangles' exact bounds: leaves from their entries, then inner nodes upwards."""
    node_min = np.empty((len(nodes), 3))
    node_max = np.empty((len(nodes), 3))
    leaves = np.flatnonzero(nodes[:, 0] < 0)
    leaves = leaves[np.argsort(nodes[leaves, 2])]  # the leaves tile triangle_ids; reduce them in order
    entry_boxes = boxes[triangle_ids]
    node_min[leaves] = np.minimum.reduceat(entry_boxes[:, :3], nodes[leaves, 2], axis=0)
    node_max[leaves] = np.maximum.reduceat(entry_boxes[:, 3:], nodes[leaves, 2], axis=0)
    for parents, left in reversed(levels):
        node_min[parents] = np.minimum(node_min[left], node_min[left + 1])
        node_max[parents] = np.maximum(node_max[left], node_max[left + 1])
    return node_min, node_max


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
