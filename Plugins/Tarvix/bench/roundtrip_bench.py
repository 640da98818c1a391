#!/usr/bin/python3
"""Page action round trip: the Studio page -> bridge -> Python layer -> page, against the handler alone.

One run does three things and prints one table:
1. starts the `editor` on a temporary project with the Studio open headless in Chromium, and runs a page
   script that sends a small answer (echo of {}) and a large one (studio.payload) through
   `window.ue.tarvix.CallAction`, timing each round trip in the page with performance.now();
2. while the editor runs, samples its memory (VmRSS and VmHWM from /proc/<pid>/status) and the summed RSS
   of its Chromium child processes, and the CPU time both use, per phase of the page script;
3. then times the Python layer's `_handle_bridge_file_call` alone in this interpreter, on real request and
   response files in a temporary folder, for the same actions, sizes and counts.

The difference between the round trip and the handler alone is the dispatch's own cost: the exchange
files, the Python statement, Base64, delivering the answer to the page and decoding it there. The page also
reports how much of the round trip its decoding took, so the rest (bridge and delivery) shows separately.

Run with Debian's Python: /usr/bin/python3 Plugins/Tarvix/bench/roundtrip_bench.py
"""

from __future__ import annotations

import argparse
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path
from typing import Dict, List, Optional

REPO = Path(__file__).resolve().parents[3]
PYTHON_LAYER = REPO / "Plugins" / "Tarvix" / "Content" / "Python"
DEFAULT_EDITOR = REPO / "build" / "default" / "bin" / "editor"
MIB = 1024 * 1024

# Lines the page script logs; the editor prints them as "LogTarvix: JS [index.html:N] <message>".
PHASE_MARK = "BENCH-PHASE "
RESULT_MARK = "BENCH-RESULT "
DONE_MARK = "BENCH-DONE"
FAILED_MARK = "BENCH-FAILED "
PAGE_LINE = re.compile(r"LogTarvix: JS \[[^\]]*\] (.*)$")

# Runs each phase's calls one after the other with the page's own response handler (answers for other
# request identifiers still reach the page's handler). Per call it records the time from CallAction to the
# answer's arrival in window.__tarvixResponse and the time the page's decodeAnswer takes.
PAGE_SCRIPT = """
(async () => {
  const phases = %(phases)s;
  const until = performance.now() + 10000;
  while (!(window.ue && window.ue.tarvix && window.tarvixStudio) && performance.now() < until) {
    await new Promise((r) => setTimeout(r, 20));
  }
  const bridge = window.ue.tarvix;
  const decode = window.tarvixStudio.decodeAnswer;
  const waiting = new Map();
  const pageHandler = window.__tarvixResponse;
  window.__tarvixResponse = (id, b64) => {
    const arrived = performance.now();
    const resolve = waiting.get(id);
    if (!resolve) { if (pageHandler) pageHandler(id, b64); return; }
    waiting.delete(id);
    const answer = decode(b64);
    resolve({arrived, decoded: performance.now(), answer});
  };
  let serial = 0;
  for (const phase of phases) {
    console.log('%(phase_mark)s' + phase.name);
    const total = [], decoding = [];
    let answerBytes = 0;
    for (let i = 0; i < phase.warmup + phase.count; ++i) {
      const id = 'bench-' + (++serial);
      const started = performance.now();
      const got = await new Promise((resolve) => { waiting.set(id, resolve); bridge.CallAction(phase.action, phase.params, id); });
      const json = got.answer.json;
      if (!json || json.status !== 'ok') throw new Error(phase.name + ' answered ' + got.answer.text.slice(0, 200));
      if (phase.payload !== null && json.payload.length !== phase.payload) throw new Error(phase.name + ': wrong payload length');
      answerBytes = new TextEncoder().encode(got.answer.text).length;
      if (i >= phase.warmup) { total.push(got.decoded - started); decoding.push(got.decoded - got.arrived); }
    }
    console.log('%(result_mark)s' + JSON.stringify({name: phase.name, total, decoding, answerBytes}));
  }
  console.log('%(done_mark)s');
})().catch((err) => console.log('%(failed_mark)s' + err));
"""


@dataclass
class Phase:
    name: str
    action: str
    params: str
    payload: Optional[int]  # expected payload length, or None for the small echo
    warmup: int
    count: int


@dataclass
class PhaseMemory:
    editor_rss_peak: int = 0  # bytes
    browser_rss_peak: int = 0  # bytes, summed over the Chromium processes
    browser_processes: int = 0


@dataclass
class CpuMark:
    """CPU seconds used so far by the editor and by its Chromium processes."""

    editor: float
    browser: float


@dataclass
class PageResult:
    total_ms: List[float]
    decoding_ms: List[float]
    answer_bytes: int


@dataclass
class EditorRun:
    results: Dict[str, PageResult] = field(default_factory=dict)
    memory: Dict[str, PhaseMemory] = field(default_factory=dict)
    cpu: Dict[str, CpuMark] = field(default_factory=dict)  # CPU used during each phase
    editor_hwm: int = 0
    seconds: float = 0.0
    load_average: str = ""


# --- memory sampling -----------------------------------------------------------------------------------


def _status_kib(pid: int, key: str) -> int:
    try:
        with open(f"/proc/{pid}/status", encoding="ascii", errors="replace") as status:
            for line in status:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
    except (OSError, ValueError, IndexError):
        pass
    return 0


def _cpu_seconds(pid: int) -> float:
    """CPU time used so far by all threads of `pid` (run time from each thread's schedstat, in nanoseconds)."""
    total = 0
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return 0.0
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as schedstat:
                total += int(schedstat.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue
    return total / 1e9


def _descendants(root: int) -> List[int]:
    """Every process below `root`, found through the parent field of /proc/<pid>/stat."""
    children: Dict[int, List[int]] = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="ascii", errors="replace") as stat:
                text = stat.read()
        except OSError:
            continue
        # The command name sits in parentheses and may hold spaces; the parent pid follows the state.
        fields = text[text.rfind(")") + 2 :].split()
        if len(fields) > 1:
            children.setdefault(int(fields[1]), []).append(int(entry))
    found, todo = [], [root]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


class MemorySampler(threading.Thread):
    """Samples the editor and its child processes every `interval` seconds, keeping the peak per phase."""

    def __init__(self, pid: int, interval: float):
        super().__init__(daemon=True)
        self.pid = pid
        self.interval = interval
        self.phase = "start-up"
        self.memory: Dict[str, PhaseMemory] = {}
        self.cpu: Dict[str, CpuMark] = {}
        self._phase_cpu = CpuMark(0.0, 0.0)
        self.hwm = 0
        self._stopping = threading.Event()

    def run(self) -> None:
        while not self._stopping.is_set():
            self.sample()
            self._stopping.wait(self.interval)

    def sample(self) -> None:
        editor_rss = _status_kib(self.pid, "VmRSS") * 1024
        hwm = _status_kib(self.pid, "VmHWM") * 1024
        children = _descendants(self.pid)
        browser_rss = sum(_status_kib(child, "VmRSS") for child in children) * 1024
        current = self.memory.setdefault(self.phase, PhaseMemory())
        current.editor_rss_peak = max(current.editor_rss_peak, editor_rss)
        current.browser_rss_peak = max(current.browser_rss_peak, browser_rss)
        current.browser_processes = max(current.browser_processes, len(children))
        self.hwm = max(self.hwm, hwm)

    def cpu_mark(self) -> CpuMark:
        return CpuMark(_cpu_seconds(self.pid), sum(_cpu_seconds(child) for child in _descendants(self.pid)))

    def enter(self, phase: str) -> None:
        """Closes the current phase (a last memory sample, its CPU use) and starts `phase`."""
        self.sample()
        now = self.cpu_mark()
        self.cpu[self.phase] = CpuMark(now.editor - self._phase_cpu.editor, now.browser - self._phase_cpu.browser)
        self._phase_cpu = now
        self.phase = phase

    def stop(self) -> None:
        self._stopping.set()
        self.join()


# --- the editor run ----------------------------------------------------------------------------------


def run_editor(editor: Path, phases: List[Phase], timeout: float, interval: float, log_path: Optional[Path]) -> EditorRun:
    script = PAGE_SCRIPT % {
        "phases": json.dumps([phase.__dict__ for phase in phases]),
        "phase_mark": PHASE_MARK,
        "result_mark": RESULT_MARK,
        "done_mark": DONE_MARK,
        "failed_mark": FAILED_MARK,
    }
    run = EditorRun()
    with open("/proc/loadavg", encoding="ascii") as loadavg:
        run.load_average = " ".join(loadavg.read().split()[:3])
    with tempfile.TemporaryDirectory(prefix="tarvix-bench-") as tmp:
        project = Path(tmp) / "Project"
        project.mkdir()
        command = [str(editor), "--project", str(project), "--studio",
                   "--exec", "Editor.RunPageScript " + script,
                   "--until-log", DONE_MARK, "--timeout", str(timeout)]
        started = time.perf_counter()
        editor_process = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                          errors="replace", bufsize=1)
        sampler = MemorySampler(editor_process.pid, interval)
        sampler.start()
        log: List[str] = []
        failure = None
        try:
            for line in editor_process.stdout:
                log.append(line)
                found = PAGE_LINE.search(line)
                message = found.group(1) if found else ""
                if message.startswith(PHASE_MARK):
                    sampler.enter(message[len(PHASE_MARK):].strip())
                elif message.startswith(RESULT_MARK):
                    data = json.loads(message[len(RESULT_MARK):])
                    run.results[data["name"]] = PageResult(data["total"], data["decoding"], data["answerBytes"])
                    sampler.enter("between phases")
                elif message.startswith(DONE_MARK):
                    sampler.enter("shut-down")
                elif message.startswith(FAILED_MARK):
                    failure = message[len(FAILED_MARK):].strip()
            code = editor_process.wait()
        finally:
            if editor_process.poll() is None:
                editor_process.kill()
                editor_process.wait()
            sampler.stop()
        run.seconds = time.perf_counter() - started
        if log_path:
            log_path.write_text("".join(log), encoding="utf-8")
        if failure or code != 0 or len(run.results) != len(phases):
            tail = "".join(log[-40:])
            raise SystemExit(f"The editor run failed (exit {code}){': ' + failure if failure else ''}\n{tail}")
        leftovers = sorted(p.name for p in (project / "Saved" / "Tarvix").glob("re*_*.json"))
        if leftovers:
            raise SystemExit(f"Exchange files were left behind: {leftovers}")
    run.memory = sampler.memory
    run.cpu = sampler.cpu
    run.editor_hwm = sampler.hwm
    return run


# --- the handler alone -------------------------------------------------------------------------------


def time_handler_alone(phases: List[Phase]) -> Dict[str, List[float]]:
    """Milliseconds per `_handle_bridge_file_call`, the request file written beforehand as the bridge does."""
    sys.path.insert(0, str(PYTHON_LAYER))
    import tarvix_ue  # noqa: E402  (the layer the editor runs)

    times: Dict[str, List[float]] = {}
    with tempfile.TemporaryDirectory(prefix="tarvix-bench-handler-") as work:
        request = os.path.join(work, "req_bench.json")
        response = os.path.join(work, "resp_bench.json")
        for phase in phases:
            measured = []
            for i in range(phase.warmup + phase.count):
                with open(request, "w", encoding="utf-8", newline="") as out:
                    out.write(phase.params)
                started = time.perf_counter()
                tarvix_ue._handle_bridge_file_call(phase.action, request, response)
                elapsed = time.perf_counter() - started
                answer = json.loads(Path(response).read_text(encoding="utf-8"))
                if answer.get("status") != "ok":
                    raise SystemExit(f"The handler answered {phase.name} with {answer}")
                os.remove(request)
                os.remove(response)
                if i >= phase.warmup:
                    measured.append(elapsed * 1000.0)
            times[phase.name] = measured
    return times


# --- the table ---------------------------------------------------------------------------------------


def percentile(values: List[float], fraction: float) -> float:
    """Nearest-rank percentile."""
    ordered = sorted(values)
    rank = max(1, min(len(ordered), math.ceil(fraction * len(ordered))))
    return ordered[rank - 1]


def size_text(count: int) -> str:
    if count >= MIB:
        return f"{count / MIB:.1f} MiB"
    if count >= 1024:
        return f"{count / 1024:.1f} KiB"
    return f"{count} B"


def ms_text(value: float) -> str:
    return f"{value:.2f}" if value < 10 else f"{value:.1f}" if value < 100 else f"{value:.0f}"


def format_table(phases: List[Phase], run: EditorRun, alone: Dict[str, List[float]]) -> str:
    header = ["answer", "runs", "round trip median", "p90", "handler alone", "dispatch overhead",
              "of it: page decode", "editor CPU/call", "Chromium CPU/call", "editor RSS peak", "Chromium RSS peak"]
    rows = [header]
    idle = run.memory.get("start-up", PhaseMemory())
    for phase in phases:
        result = run.results[phase.name]
        memory = run.memory.get(phase.name, PhaseMemory())
        cpu = run.cpu.get(phase.name, CpuMark(0.0, 0.0))
        calls = phase.warmup + phase.count
        median = statistics.median(result.total_ms)
        handler = statistics.median(alone[phase.name])
        rows.append([
            f"{phase.name} ({size_text(result.answer_bytes)})",
            str(phase.count),
            f"{ms_text(median)} ms",
            f"{ms_text(percentile(result.total_ms, 0.9))} ms",
            f"{ms_text(handler)} ms",
            f"{ms_text(median - handler)} ms",
            f"{ms_text(statistics.median(result.decoding_ms))} ms",
            f"{ms_text(cpu.editor * 1000.0 / calls)} ms",
            f"{ms_text(cpu.browser * 1000.0 / calls)} ms",
            size_text(memory.editor_rss_peak),
            size_text(memory.browser_rss_peak),
        ])
    widths = [max(len(row[i]) for row in rows) for i in range(len(header))]
    lines = []
    for index, row in enumerate(rows):
        cells = [cell.ljust(widths[i]) if i == 0 else cell.rjust(widths[i]) for i, cell in enumerate(row)]
        lines.append(" | ".join(cells))
        if index == 0:
            lines.append("-+-".join("-" * width for width in widths))
    lines.append("")
    lines.append(f"start-up (page loaded, before the first call): editor RSS peak {size_text(idle.editor_rss_peak)}, "
                 f"Chromium RSS peak {size_text(idle.browser_rss_peak)} over {idle.browser_processes} processes")
    lines.append(f"editor VmHWM over the whole run: {size_text(run.editor_hwm)}; editor run {run.seconds:.1f} s")
    lines.append(f"machine: {os.cpu_count()} CPUs, load average at the start {run.load_average}")
    return "\n".join(lines)


def main(argv: Optional[List[str]] = None) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--editor", type=Path, default=Path(os.environ.get("TARVIX_EDITOR", DEFAULT_EDITOR)),
                        help="the editor program (default: build/default/bin/editor or $TARVIX_EDITOR)")
    parser.add_argument("--small", type=int, default=30, help="measured round trips of the small answer")
    parser.add_argument("--small-warmup", type=int, default=5)
    parser.add_argument("--large", type=int, default=10, help="measured round trips of the large answer")
    parser.add_argument("--large-warmup", type=int, default=2)
    parser.add_argument("--large-mib", type=float, default=10.0, help="payload of the large answer in MiB")
    parser.add_argument("--interval", type=float, default=0.02, help="memory sampling interval in seconds")
    parser.add_argument("--timeout", type=float, default=600.0, help="give the editor run this many seconds")
    parser.add_argument("--log", type=Path, help="keep the editor's output in this file")
    args = parser.parse_args(argv)

    if not args.editor.exists():
        print(f"The editor program is missing: {args.editor} (build it with "
              "`cmake --build --preset default --target editor TarvixEditor`)", file=sys.stderr)
        return 2
    if min(args.small, args.large) < 1 or min(args.small_warmup, args.large_warmup) < 0 or args.large_mib <= 0:
        parser.error("counts must be at least 1, warm-ups at least 0, and the large answer above 0 MiB")

    large_bytes = int(args.large_mib * MIB)
    phases = [
        Phase("small", "echo", "{}", None, args.small_warmup, args.small),
        Phase("large", "studio.payload", json.dumps({"bytes": large_bytes}), large_bytes, args.large_warmup,
              args.large),
    ]
    run = run_editor(args.editor, phases, args.timeout, args.interval, args.log)
    alone = time_handler_alone(phases)
    print(format_table(phases, run, alone))
    return 0


if __name__ == "__main__":
    sys.exit(main())
