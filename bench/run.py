#!/usr/bin/env python3
"""Runs every Wattmere benchmark against the local simulator and prints one table.

    bench/run.sh [--runs N] [--idle SECONDS] [--repetitions N] [--quick] [--no-build] [--no-opengl]

Builds build/bench (Release, demo settings: every service origin is the
simulator on 127.0.0.1:8765, so that port must be free), starts an X server
when there is no display, and measures:

  * Google Benchmarks: FUELHH records for 1 and 28 days beside the bare simdjson
    parse, the four-week data path beside the Python peer, the Generation and
    Prices computations, the chart paint times;
  * the start-up harness (wattmere-startup-bench): first frame, the Dashboard
    (the screen shown at start) complete, all six screens loaded with 0, 50 and
    100 ms of added latency per request, the longest the interface thread is
    busy while the other screens are built, switching destinations, memory,
    idle CPU, with Qt Quick's software renderer and, for comparison, OpenGL.

Each figure is the median of several runs. Budgets are checked in the table
only; nothing here fails a build.
"""

import argparse
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build", "bench")
PORT = 8765
ORIGIN = f"http://127.0.0.1:{PORT}"
TARGETS = ["wattmere-simulator", "wattmere-startup-bench", "bench_fuelhh", "bench_kestrane", "bench_data_path",
           "bench_screens", "bench_charts"]

# Sequential round trips the slowest first load needs: the Generation screen's
# four weeks ask for 29 dates (28 days back to today) in batches of 7, and a
# batch ends with its slowest day, so 5 batches one after another.
CHAIN_ROUND_TRIPS = 5
# The Dashboard's four requests go out at once: one round trip.
DASHBOARD_ROUND_TRIPS = 1
LATENCIES = (50, 100)


def log(*args):
    print(*args, file=sys.stderr, flush=True)


def run(cmd, env=None, check=True):
    return subprocess.run(cmd, env=env, check=check, text=True, stdout=subprocess.PIPE)


def build():
    env = dict(os.environ, CCACHE_BASEDIR=ROOT)
    subprocess.run(["cmake", "--preset", "demo", "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release",
                    "-DWATTMERE_BUILD_BENCH=ON", "-DWATTMERE_BUILD_TOOLS=ON", "-DWATTMERE_BUILD_TESTS=OFF"],
                   cwd=ROOT, env=env, check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "--target", *TARGETS, "--parallel", str(os.cpu_count() or 2)],
                   cwd=ROOT, env=env, check=True, stdout=subprocess.DEVNULL)


def binary(*parts):
    return os.path.join(BUILD, *parts)


class Simulator:
    def __init__(self, latency_ms):
        self.proc = subprocess.Popen(
            [binary("tools", "simulator", "wattmere-simulator"), "--port", str(PORT),
             "--latency-ms", str(latency_ms)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("listening"):
            self.proc.kill()
            raise SystemExit(f"the simulator did not start on port {PORT} (is the port in use?)")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.proc.send_signal(signal.SIGTERM)
        self.proc.wait(timeout=10)


class XServer:
    """An Xvfb display when none is set."""

    def __init__(self):
        self.proc = None
        if os.environ.get("DISPLAY"):
            return
        for n in range(90, 120):
            if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
                break
        self.proc = subprocess.Popen(["Xvfb", f":{n}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.environ["DISPLAY"] = f":{n}"
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{n}"):
                break
            time.sleep(0.05)

    def close(self):
        if self.proc:
            self.proc.terminate()
            self.proc.wait()


def google_benchmark(path, repetitions, env=None, extra=()):
    out = run([path, "--benchmark_format=json", f"--benchmark_repetitions={repetitions}",
               "--benchmark_report_aggregates_only=true", *extra], env=env).stdout
    results = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        results[b["run_name"]] = {
            "real_ms": b["real_time"] * scale,
            "cpu_ms": b["cpu_time"] * scale,
            "mb_s": b.get("bytes_per_second", 0) / 1e6,
            **{k: v for k, v in b.items() if k in ("rows", "sum", "records")},
        }
    return results


def startup(runs, idle, settle, backend, latency):
    """Start-up runs one after another, after one warm-up run that is not
    counted; then, when idle > 0, one more run that also idles that long, whose
    idle figures are kept under "idle". A run after a minute's idle starts
    colder: on this kind of virtual machine the host reclaims the page cache
    meanwhile, and the program's libraries are read again (+60-100 ms)."""

    def once(idle_s, label):
        env = dict(os.environ)
        env.pop("QT_QUICK_BACKEND", None)
        if backend == "software":
            env["QT_QUICK_BACKEND"] = "software"
        else:
            env["QSG_RHI_BACKEND"] = "opengl"
        env["WATTMERE_LAUNCH_NS"] = str(time.time_ns())
        proc = subprocess.run([binary("bench", "startup", "wattmere-startup-bench"), "--idle", str(idle_s),
                               "--settle", str(settle)], env=env, text=True, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=idle_s + settle + 120)
        if proc.returncode != 0:
            log(f"  start-up run failed ({backend}, {latency} ms): exit {proc.returncode}")
            return None
        sample = json.loads(proc.stdout.strip().splitlines()[-1])
        log(f"  {backend} {latency} ms {label}: first frame {sample['first_frame_ms']:.0f} ms, "
            f"loaded {sample['loaded_ms']:.0f} ms")
        return sample

    once(0, "warm-up")
    samples = [s for s in (once(0, f"run {i + 1}") for i in range(runs)) if s]
    if idle > 0:
        sample = once(idle, f"idle {idle} s")
        if sample and samples:
            samples[0]["idle"] = {k: sample[k] for k in ("idle_s", "idle_cpu_pct", "idle_frames")}
    return samples


def median(samples, key):
    values = [s[key] for s in samples if s.get(key) is not None and s[key] >= 0]
    return statistics.median(values) if values else float("nan")


class Table:
    def __init__(self):
        self.rows = []

    def add(self, what, value, limit="", budget="", ok=None):
        mark = "" if ok is None else ("ok" if ok else "MISSED")
        self.rows.append((what, value, limit, budget, mark))

    def render(self):
        head = ("Measure", "Median", "Physical limit", "Budget", "")
        widths = [max(len(str(r[i])) for r in self.rows + [head]) for i in range(5)]
        lines = ["| " + " | ".join(str(c).ljust(w) for c, w in zip(head, widths)) + " |",
                 "|" + "|".join("-" * (w + 2) for w in widths) + "|"]
        for r in self.rows:
            lines.append("| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |")
        return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5, help="start-up runs per configuration")
    parser.add_argument("--idle", type=int, default=60, help="idle seconds measured after loading")
    parser.add_argument("--repetitions", type=int, default=5, help="Google Benchmark repetitions")
    parser.add_argument("--quick", action="store_true", help="3 runs, 10 idle seconds, 3 repetitions")
    parser.add_argument("--no-build", action="store_true")
    parser.add_argument("--no-opengl", action="store_true")
    parser.add_argument("--json", help="also write every figure to this file")
    args = parser.parse_args()
    if args.quick:
        args.runs, args.idle, args.repetitions = 3, 10, 3

    if not args.no_build:
        log("building build/bench ...")
        build()
    xserver = XServer()
    bodies = tempfile.mkdtemp(prefix="wattmere-bench-")
    figures = {}
    try:
        with Simulator(0):
            log("python peer ...")
            peer_runs = [json.loads(run([sys.executable, os.path.join(ROOT, "bench", "peer", "fuelhh_peer.py"),
                                         "--origin", ORIGIN, "--save", bodies]).stdout) for _ in range(3)]
            figures["peer"] = {k: statistics.median(r[k] for r in peer_runs)
                               for k in ("fetch_s", "parse_sum_s", "total_s", "rows", "bytes", "sum")}
            log("google benchmarks ...")
            env = dict(os.environ, WATTMERE_BENCH_ORIGIN=ORIGIN, WATTMERE_BENCH_BODIES=bodies)
            figures["data_path"] = google_benchmark(binary("bench", "data", "bench_data_path"), args.repetitions, env)
            figures["fuelhh"] = google_benchmark(binary("bench", "data", "bench_fuelhh"), args.repetitions)
            figures["kestrane"] = google_benchmark(binary("bench", "data", "bench_kestrane"), args.repetitions)
            figures["screens"] = google_benchmark(binary("bench", "screens", "bench_screens"), args.repetitions)
            figures["charts"] = google_benchmark(binary("bench", "charts", "bench_charts"), args.repetitions,
                                                 dict(os.environ, QT_QPA_PLATFORM="offscreen"))
            log("start-up, software renderer, 0 ms ...")
            figures["software_0"] = startup(args.runs, args.idle, 3, "software", 0)
            if not args.no_opengl:
                log("start-up, OpenGL, 0 ms ...")
                figures["opengl_0"] = startup(args.runs, args.idle, 3, "opengl", 0)
        for latency in LATENCIES:
            with Simulator(latency):
                log(f"start-up, software renderer, {latency} ms ...")
                figures[f"software_{latency}"] = startup(args.runs, 0, 0, "software", latency)
    finally:
        shutil.rmtree(bodies, ignore_errors=True)
        xserver.close()

    if args.json:
        with open(args.json, "w") as f:
            json.dump(figures, f, indent=1)
    print(report(figures, args))


def report(f, args):
    t = Table()
    sw0, sw50 = f["software_0"], f["software_50"]
    gl0 = f.get("opengl_0", [])

    first = median(sw0, "first_frame_ms")
    t.add("First frame (software)", f"{first:.0f} ms", f"program load {median(sw0, 'main_ms'):.0f} ms",
          "<= 300 ms", first <= 300)
    if gl0:
        t.add("First frame (OpenGL)", f"{median(gl0, 'first_frame_ms'):.0f} ms", "", "")
    for latency, samples in ((0, sw0), *((ms, f[f"software_{ms}"]) for ms in LATENCIES)):
        after = median([{"ms": s["dashboard_ms"] - s["first_frame_ms"]} for s in samples
                        if s.get("dashboard_ms", -1) >= 0], "ms")
        limit = DASHBOARD_ROUND_TRIPS * latency
        budget = f"<= {limit + 100} ms" if latency <= 50 else ""
        t.add(f"Dashboard complete after the first frame, {latency} ms latency", f"{after:.0f} ms",
              f"{DASHBOARD_ROUND_TRIPS} x {latency} = {limit} ms" if latency else "server time only", budget,
              (after <= limit + 100) if budget else None)
    loaded0 = median(sw0, "loaded_ms")
    t.add("All six screens loaded, 0 ms latency", f"{loaded0:.0f} ms", "server time only", "<= 1000 ms",
          loaded0 <= 1000)
    for latency in LATENCIES:
        loaded = median(f[f"software_{latency}"], "loaded_ms")
        limit = CHAIN_ROUND_TRIPS * latency
        budget = f"<= {limit + 250} ms" if latency == 50 else ""
        t.add(f"All six screens loaded, {latency} ms latency", f"{loaded:.0f} ms",
              f"{CHAIN_ROUND_TRIPS} x {latency} = {limit} ms", budget, (loaded <= limit + 250) if budget else None)
        # The loads start once the first frame is drawn: the same, counted from there.
        after = median([{"ms": s["loaded_ms"] - s["first_frame_ms"]} for s in f[f"software_{latency}"]], "ms")
        t.add(f"All six screens loaded after the first frame, {latency} ms latency", f"{after:.0f} ms",
              f"{CHAIN_ROUND_TRIPS} x {latency} = {limit} ms", "")
    builds = [s["longest_build_ms"] for s in sw0 + sw50 if s.get("longest_build_ms", -1) >= 0]
    if builds:
        longest = max(builds)
        t.add("Longest step building the other screens' views (0 and 50 ms)",
              f"{longest:.1f} ms (median {statistics.median(builds):.1f})", "", "<= 16 ms", longest <= 16)
    blocks = [s["longest_block_ms"] for s in sw0 + sw50 if s.get("longest_block_ms") is not None]
    if blocks:
        t.add("Longest interface-thread block meanwhile, replies' handling included (0 and 50 ms)",
              f"{max(blocks):.1f} ms (median {statistics.median(blocks):.1f})", "", "")
    switches = [(ms, done) for s in sw0 for ms, done in zip(s.get("switch_ms", []), s.get("switch_complete", []))]
    if switches:
        slowest = max(ms for ms, _ in switches)
        complete = all(done for _, done in switches)
        t.add("Switching destination: choice to the frame showing it, loaded",
              f"{slowest:.1f} ms slowest of {len(switches)}, {'all' if complete else 'NOT all'} loaded",
              "one frame", "the next frame", complete)
    for name, samples in (("software", sw0), ("OpenGL", gl0)):
        if not samples:
            continue
        peak, settled = median(samples, "peak_rss_mb"), median(samples, "settled_rss_mb")
        budget = name == "software"
        t.add(f"Resident memory, peak / settled ({name})", f"{peak:.0f} / {settled:.0f} MB", "",
              "<= 150 MB" if budget else "", (max(peak, settled) <= 150) if budget else None)
    for name, samples in (("software", sw0), ("OpenGL", gl0)):
        if not samples or args.idle <= 0:
            continue
        idle = samples[0].get("idle")
        if not idle:
            continue
        cpu, frames = idle["idle_cpu_pct"], idle["idle_frames"]
        budget = name == "software"
        t.add(f"Idle CPU over {args.idle} s ({name})", f"{cpu:.2f} % ({frames:.0f} frames)", "0 frames",
              "< 0.5 %" if budget else "", (cpu < 0.5) if budget else None)

    peer = f["peer"]
    dp = f["data_path"]
    fetch = dp.get("fetchParseSum/real_time", {}).get("real_ms", float("nan"))
    parse = dp.get("parseSum", {}).get("cpu_ms", float("nan"))
    bare = dp.get("bareParse", {}).get("cpu_ms", float("nan"))
    inflate = dp.get("inflate", {}).get("cpu_ms", float("nan"))
    # A figure, not a budget: over loopback the fetch is bounded by Qt's
    # HTTP/1.1 header reading, and live traffic is HTTPS at 20-100 ms a round trip.
    t.add("28 days FUELHH: fetch + parse + sum (peer: Python)",
          f"{fetch:.0f} ms (peer {peer['total_s'] * 1e3:.0f} ms, {peer['total_s'] * 1e3 / fetch:.1f}x)",
          f"inflate {inflate:.1f} + bare parse {bare:.1f} ms; peer's fetch alone {peer['fetch_s'] * 1e3:.0f} ms",
          "")
    t.add("28 days FUELHH: parse + sum of the same bodies",
          f"{parse:.1f} ms (peer {peer['parse_sum_s'] * 1e3:.0f} ms, {peer['parse_sum_s'] * 1e3 / parse:.1f}x)",
          f"bare parse {bare:.1f} ms ({parse / bare:.1f}x)", ">= 10x peer, <= 2x bare",
          peer["parse_sum_s"] * 1e3 / parse >= 10 and parse / bare <= 2)
    fh = f["fuelhh"]
    for days in (1, 28):
        rec, raw = fh[f"recordsFromReply/{days}"], fh[f"bareSimdjson/{days}"]
        t.add(f"FUELHH records, {days} day{'s' if days > 1 else ''}",
              f"{rec['cpu_ms']:.2f} ms, {rec['mb_s']:.0f} MB/s",
              f"bare parse {raw['cpu_ms']:.2f} ms, {raw['mb_s']:.0f} MB/s ({rec['cpu_ms'] / raw['cpu_ms']:.1f}x)",
              "<= 2x bare", rec["cpu_ms"] / raw["cpu_ms"] <= 2)
    kx = f.get("kestrane", {})
    for days, label in ((1, "one day"), (15, "two weeks")):
        rows, records = kx.get(f"xmlRows/{days}"), kx.get(f"sipModelRecords/{days}")
        if rows and records:
            t.add(f"Kestrane SIP model, {label}: rows + records", f"{records['cpu_ms']:.2f} ms",
                  f"rows alone {rows['cpu_ms']:.2f} ms", "< 16 ms frame", records["cpu_ms"] < 16)
    sc = f["screens"]
    for name, label in (("generationFourWeeks/simplify:0", "Generation, four-week charts and tables"),
                        ("generationFourWeeks/simplify:1", "Generation, four weeks, simplified"),
                        ("generationOneDay/simplify:0", "Generation, one day's chart and table"),
                        ("pricesDerivation", "Prices, cards, charts and table of a day")):
        if name in sc:
            t.add(label, f"{sc[name]['cpu_ms']:.2f} ms", "", "< 16 ms frame", sc[name]["cpu_ms"] < 16)
    for name, b in f["charts"].items():
        t.add(f"Paint {name}", f"{b['cpu_ms']:.2f} ms", "", "< 16 ms frame", b["cpu_ms"] < 16)
    return t.render()


if __name__ == "__main__":
    main()
