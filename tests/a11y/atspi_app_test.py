#!/usr/bin/python3
"""Drives the whole app the way a screen reader does: through the AT-SPI bus.

Starts a private D-Bus session with the accessibility bus and registry, a
virtual display, the service simulator and the app, then finds the app in the
AT-SPI desktop and uses only what assistive technology sees: names, roles,
states and the Press/Toggle actions. Effects are observed through the tree
(what is showing, what a name says) and through the simulator's request
counts.

Exit status: 0 when every check passes, 1 when one fails, 77 when the
accessibility bus cannot be started at all.
"""

import argparse
import datetime
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

SKIP = 77


class Failure(Exception):
    pass


def log(message):
    print(message, flush=True)


def wait_until(what, predicate, timeout=30.0, interval=0.2):
    """Polls predicate until it returns a true value; fails naming `what`."""
    deadline = time.monotonic() + timeout
    last = None
    while True:
        try:
            value = predicate()
        except Failure as e:
            value, last = None, e
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure(f"timed out waiting for {what}" + (f" ({last})" if last else ""))
        time.sleep(interval)


class Processes:
    """The helper processes, stopped in reverse order of start."""

    def __init__(self):
        self.started = []

    def start(self, name, args, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        process = subprocess.Popen(args, start_new_session=True, **kwargs)
        self.started.append((name, process))
        return process

    def stop_all(self):
        for name, process in reversed(self.started):
            if process.poll() is None:
                try:
                    os.killpg(process.pid, signal.SIGTERM)
                except ProcessLookupError:
                    pass
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def find_program(name, directories):
    for directory in directories:
        path = os.path.join(directory, name)
        if os.access(path, os.X_OK):
            return path
    return shutil.which(name)


def read_line(stream, timeout, what):
    """The first line a child writes on a pipe, within `timeout` seconds."""
    import selectors
    selector = selectors.DefaultSelector()
    selector.register(stream, selectors.EVENT_READ)
    data = b""
    deadline = time.monotonic() + timeout
    while b"\n" not in data:
        remaining = deadline - time.monotonic()
        if remaining <= 0 or not selector.select(remaining):
            raise Failure(f"no line from {what} within {timeout} s (got {data!r})")
        chunk = os.read(stream.fileno(), 4096)
        if not chunk:
            raise Failure(f"{what} closed its output (got {data!r})")
        data += chunk
    return data.split(b"\n", 1)[0].decode()


def start_accessibility_bus(processes, env):
    """A private session bus with the AT-SPI bus launcher; None when it cannot start."""
    dbus_daemon = find_program("dbus-daemon", ["/usr/bin", "/bin"])
    launcher = find_program("at-spi-bus-launcher", ["/usr/libexec", "/usr/lib/at-spi2-core"])
    if not dbus_daemon or not launcher:
        log(f"no dbus-daemon ({dbus_daemon}) or at-spi-bus-launcher ({launcher})")
        return None
    daemon = processes.start("dbus-daemon", [dbus_daemon, "--session", "--nofork", "--print-address=1"],
                             stdout=subprocess.PIPE, env=env)
    try:
        address = read_line(daemon.stdout, 15, "dbus-daemon")
    except Failure as e:
        log(str(e))
        return None
    env["DBUS_SESSION_BUS_ADDRESS"] = address
    processes.start("at-spi-bus-launcher", [launcher, "--launch-immediately"], env=env,
                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The launcher owns org.a11y.Bus once the accessibility bus is up.
    deadline = time.monotonic() + 15
    while time.monotonic() < deadline:
        reply = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               env=env, capture_output=True, text=True)
        if reply.returncode == 0 and "unix:" in reply.stdout:
            return address
        time.sleep(0.2)
    log("the AT-SPI bus launcher did not answer")
    return None


def start_display(processes, env):
    xvfb = find_program("Xvfb", ["/usr/bin"])
    if not xvfb:
        raise Failure("Xvfb not found")
    read_end, write_end = os.pipe()
    processes.start("Xvfb", [xvfb, "-displayfd", str(write_end), "-screen", "0", "1280x900x24", "-nolisten", "tcp"],
                    pass_fds=(write_end,), env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as pipe:
        number = read_line(pipe, 20, "Xvfb").strip()
    env["DISPLAY"] = ":" + number


class Simulator:
    def __init__(self, processes, executable, env, seed=1):
        self.process = processes.start("simulator", [executable, "--port", "0", "--profile", "spec",
                                                     "--manifest-build", "2", "--seed", str(seed)],
                                       stdout=subprocess.PIPE, env=env)
        line = read_line(self.process.stdout, 30, "the simulator")
        match = re.fullmatch(r"listening on 127\.0\.0\.1:(\d+)\s*", line)
        if not match:
            raise Failure(f"unexpected first line from the simulator: {line!r}")
        self.origin = f"http://127.0.0.1:{match.group(1)}"

    def admin(self, action, **query):
        url = f"{self.origin}/__admin/{action}?" + "&".join(f"{k}={v}" for k, v in query.items())
        with urllib.request.urlopen(url, timeout=15) as reply:
            return json.loads(reply.read())

    def count(self, route):
        return self.admin("count", route=route)["count"]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=15)

    def has_niv_trend(self):
        """Whether the Dashboard shows a trend badge now: the simulated data
        follow the clock, and the badge needs the day's last four imbalance
        volumes all beyond the balanced band (200 MWh) on one side."""
        today = time.strftime("%Y-%m-%d", time.gmtime())
        url = f"{self.origin}/bmrs/api/v1/balancing/settlement/system-prices/{today}"
        with urllib.request.urlopen(url, timeout=15) as reply:
            rows = json.loads(reply.read())["data"]
        volumes = [r["netImbalanceVolume"] for r in sorted(rows, key=lambda r: r["settlementPeriod"])
                   if r.get("netImbalanceVolume") is not None][-4:]
        return len(volumes) == 4 and (all(v < -200 for v in volumes) or all(v > 200 for v in volumes))


def start_simulator_with_trend(processes, executable, env):
    """The simulator with the first seed whose data give the Dashboard a NIV
    trend at this time of day, so the badge can be read whenever this runs."""
    for seed in range(1, 41):
        simulator = Simulator(processes, executable, env, seed)
        if simulator.has_niv_trend():
            return simulator
        simulator.stop()
    raise Failure("no simulator seed from 1 to 40 gives a NIV trend now")


class Tree:
    """The app as AT-SPI shows it. The list of objects is kept between queries
    and walked again whenever a query does not find what it looks for; names,
    roles and states are always read afresh."""

    def __init__(self, pyatspi, app):
        self.pyatspi = pyatspi
        self.app = app
        self.snapshot = []

    def walk(self):
        self.app.clear_cache()
        found = []
        stack = [self.app]
        while stack:
            node = stack.pop()
            found.append(node)
            try:
                children = [node.getChildAtIndex(i) for i in range(node.childCount)]
            except Exception:
                continue
            stack.extend(reversed([c for c in children if c is not None]))
        self.snapshot = found
        return found

    def nodes(self):
        return self.snapshot or self.walk()

    def states(self, node):
        return set(node.getState().getStates())

    def has(self, node, state):
        return state in self.states(node)

    def showing(self, node):
        return self.has(node, self.pyatspi.STATE_SHOWING)

    def find_all(self, name=None, role=None, showing=None, pattern=None, within=None, fresh=False):
        found = []
        if within is not None:
            candidates = self.descendants(within)
        else:
            candidates = self.walk() if fresh else self.nodes()
        for node in candidates:
            try:
                # Most objects belong to screens not shown: ask for the state first.
                if showing is not None and self.showing(node) != showing:
                    continue
                if name is not None and node.name != name:
                    continue
                if pattern is not None and not re.fullmatch(pattern, node.name or ""):
                    continue
                if role is not None and node.getRoleName() != role:
                    continue
            except Exception:  # an object gone since the last walk
                continue
            found.append(node)
        return found

    def descendants(self, node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                yield child
                yield from self.descendants(child)

    def one(self, what, **criteria):
        found = self.find_all(**criteria)
        if len(found) != 1:
            found = self.find_all(fresh=True, **criteria)
        if len(found) != 1:
            raise Failure(f"expected one {what}, found {len(found)}")
        return found[0]

    def wait_one(self, what, timeout=30.0, **criteria):
        return wait_until(what, lambda: self.one(what, **criteria), timeout)

    def act(self, node, action):
        actions = node.queryAction()
        names = [actions.getName(i) for i in range(actions.nActions)]
        if action not in names:
            raise Failure(f"'{node.name}' offers no {action} action (only {names})")
        if not actions.doAction(names.index(action)):
            raise Failure(f"the {action} action of '{node.name}' was refused")


class Checks:
    def __init__(self, tree, simulator, home):
        self.tree = tree
        self.sim = simulator
        self.home = home
        self.S = tree.pyatspi
        self.failures = []
        self.passed = 0
        self.tabs = {}

    def run(self, title, check):
        started = time.monotonic()
        try:
            check()
        except Failure as e:
            self.failures.append(f"{title}: {e}")
            log(f"FAIL  {title}: {e}")
        except Exception as e:  # a D-Bus error is a failure of this check, not of the run
            self.failures.append(f"{title}: {type(e).__name__}: {e}")
            log(f"FAIL  {title}: {type(e).__name__}: {e}")
        else:
            self.passed += 1
            log(f"PASS  {title} ({time.monotonic() - started:.1f} s)")

    # What tells each destination's screen apart: a node shown only there.
    DESTINATIONS = [
        ("Dashboard", dict(name="Generation mix by fuel type", role="chart")),
        ("Generation", dict(name="Power source guide", role="push button")),
        ("Wind", dict(name="Wind generation forecast against actual wind output", role="chart")),
        ("Demand", dict(name="Current +2 Days")),
        ("Prices", dict(name="Combined Chart")),
        ("HALD", dict(name="Fleet")),
    ]

    def tab(self, label):
        if label not in self.tabs:
            self.tabs[label] = self.tree.one(f"destination '{label}'", name=label, role="page tab")
        return self.tabs[label]

    def show(self, label):
        self.tree.act(self.tab(label), "Press")
        marker = dict(self.DESTINATIONS)[label]
        self.tree.wait_one(f"the {label} screen", showing=True, **marker)

    def checked_tabs(self):
        return [label for label, _ in self.DESTINATIONS
                if self.tree.has(self.tab(label), self.S.STATE_CHECKED)]

    def selected_destination_checked_from_start(self):
        checked = self.checked_tabs()
        if checked != ["Dashboard"]:
            raise Failure(f"checked destinations at start: {checked}, expected ['Dashboard']")

    def navigation_buttons_switch_screen(self):
        order = ["Generation", "Wind", "Demand", "Prices", "HALD", "Dashboard"]
        previous = "Dashboard"
        for label in order:
            self.show(label)
            gone = self.tree.find_all(showing=True, **dict(self.DESTINATIONS)[previous])
            if gone:
                raise Failure(f"after pressing {label} the {previous} screen still shows")
            checked = self.checked_tabs()
            if checked != [label]:
                raise Failure(f"after pressing {label} the checked destinations are {checked}")
            previous = label

    def shown(self, name, role="push button"):
        return self.tree.one(f"shown '{name}'", name=name, role=role, showing=True)

    def settled_count(self, route):
        """The route's request count once it has stopped moving for a second."""
        def steady():
            first = self.sim.count(route)
            time.sleep(1.0)
            return (first,) if self.sim.count(route) == first else None
        return wait_until(f"requests to {route} to settle", steady, timeout=60)[0]

    def refresh_starts_a_load(self):
        self.show("Dashboard")
        route = "/bmrs/api/v1/datasets/FUELINST"
        before = self.settled_count(route)
        self.tree.act(self.shown("Refresh"), "Press")
        wait_until(f"a request to {route} after Refresh", lambda: self.sim.count(route) > before, timeout=20)

    def error_text_and_retry(self):
        self.show("Wind")
        route = "/bmrs/api/v1/forecast/generation/wind/latest"
        self.tree.wait_one("the wind chart", name="Wind generation forecast against actual wind output",
                           role="chart", showing=True)
        self.sim.admin("fault", route=route, status=500)
        try:
            self.tree.act(self.shown("Refresh"), "Press")
            message = self.tree.wait_one("the error message", role="label", showing=True,
                                         pattern=r"HTTP 500 for /forecast/generation/wind/latest")
            retry = self.tree.wait_one("Retry", name="Retry", role="push button", showing=True)
            log(f"      error text read: {message.name!r}")
        finally:
            self.sim.admin("clear", route=route)
        before = self.sim.count(route)
        self.tree.act(retry, "Press")
        wait_until("a request after Retry", lambda: self.sim.count(route) > before, timeout=20)
        self.tree.wait_one("the wind chart after Retry", name="Wind generation forecast against actual wind output",
                           role="chart", showing=True)
        if self.tree.find_all(name="Retry", showing=True):
            raise Failure("Retry still shows after a successful reload")

    def date_shown(self):
        node = self.tree.one("the date button", role="push button", showing=True, pattern=r"Choose date, .*")
        return datetime.datetime.strptime(node.name.split(", ", 1)[1], "%d %b %Y").date()

    def previous_and_next_day(self):
        self.show("Prices")
        first = self.date_shown()
        self.tree.act(self.shown("Previous day"), "Press")
        wait_until("the previous day", lambda: self.date_shown() == first - datetime.timedelta(days=1))
        # The change of Next day's state is announced: it is reported enabled now.
        wait_until("Next day to be enabled", lambda: self.tree.has(self.shown("Next day"), self.S.STATE_SENSITIVE))
        self.tree.act(self.shown("Next day"), "Press")
        wait_until("the next day", lambda: self.date_shown() == first)

    def disabled_next_day_does_nothing(self):
        self.show("Prices")
        today = self.date_shown()
        next_day, previous_day = self.shown("Next day"), self.shown("Previous day")
        for state in (self.S.STATE_ENABLED, self.S.STATE_SENSITIVE):
            if self.tree.has(next_day, state):
                raise Failure(f"Next day on the last day reports {state}")
            if not self.tree.has(previous_day, state):
                raise Failure(f"Previous day does not report {state}")
        self.tree.act(next_day, "Press")
        time.sleep(1.5)
        if self.date_shown() != today:
            raise Failure(f"Next day on the last day moved the date from {today} to {self.date_shown()}")

    def date_picker_cancel(self):
        self.show("Prices")
        day = self.date_shown()
        picker_button = self.tree.one("the date button", role="push button", showing=True,
                                      pattern=r"Choose date, .*")
        self.tree.act(picker_button, "Press")
        cancel = self.tree.wait_one("the picker's Cancel", name="Cancel", role="push button", showing=True)
        # The dialog is named, its header read: a heading and the day chosen.
        self.tree.one("the picker dialog", name="Choose date", role="dialog", showing=True)
        self.tree.one("the picker's heading", name="Select date", role="heading", showing=True)
        self.tree.one("the picker's day", role="label", showing=True, pattern=r"\w{3}, \w{3} \d{1,2}")
        self.tree.act(cancel, "Press")
        wait_until("the picker to close", lambda: not self.tree.find_all(name="Cancel", showing=True))
        if self.date_shown() != day:
            raise Failure("Cancel changed the date")

    def live_mode_and_carbon_card(self):
        self.show("Dashboard")
        self.tree.wait_one("the carbon intensity card", role="label", showing=True,
                           pattern=r"Carbon Intensity: ([\d,]+ gCO₂/kWh|—)")
        toggle = self.tree.one("the Live mode toggle", name="Live mode", role="check box", showing=True)
        if self.tree.has(toggle, self.S.STATE_CHECKED):
            raise Failure("Live mode starts checked")
        for action, checked in (("Toggle", True), ("Press", False)):
            self.tree.act(toggle, action)
            wait_until(f"Live mode checked={checked} after {action}",
                       lambda: self.tree.has(toggle, self.S.STATE_CHECKED) == checked)
            updated = self.tree.find_all(role="label", showing=True, pattern=r"Updated \d\d:\d\d", fresh=True)
            if bool(updated) != checked:
                raise Failure(f"with Live mode checked={checked} the time of the last load reads {updated}")

    def alerts_panel(self):
        self.show("Dashboard")
        self.tree.act(self.shown("Alerts"), "Press")
        self.tree.wait_one("the alerts panel", name="Alerts", role="dialog", showing=True)
        self.tree.one("the panel's heading", name="Alerts", role="heading", showing=True)
        switch = self.tree.wait_one("the first alert's switch", name="Market index price below", showing=True)
        if switch.getRoleName() not in ("check box", "toggle button"):
            raise Failure(f"an alert's switch is a {switch.getRoleName()}")
        if self.tree.has(switch, self.S.STATE_CHECKED):
            raise Failure("an alert starts on")
        kept = os.path.join(self.home, ".config", "Corvane App Development", "Wattmere.conf")
        for action, checked in (("Toggle", True), ("Press", False)):
            self.tree.act(switch, action)
            wait_until(f"the switch checked={checked} after {action}",
                       lambda: self.tree.has(switch, self.S.STATE_CHECKED) == checked)
            # The choice is kept at once, in the test's own home.
            line = f"market-index-below\\enabled={'true' if checked else 'false'}"
            wait_until(f"'{line}' kept in {kept}",
                       lambda: os.path.exists(kept) and line in open(kept, encoding="utf-8").read().splitlines())
        self.tree.act(self.shown("Close"), "Press")
        wait_until("the panel to close",
                   lambda: not self.tree.find_all(name="Alerts", role="dialog", showing=True, fresh=True))
        if self.tree.find_all(name="Market index price below", showing=True):
            raise Failure("an alert's switch still shows after Close")

    def export_menu(self):
        # Last: it leaves a file in the home folder.
        self.show("Prices")
        button = self.tree.one("the Export button", name="Export as CSV", role="push button", showing=True)
        for state in (self.S.STATE_ENABLED, self.S.STATE_SENSITIVE):
            if not self.tree.has(button, state):
                raise Failure(f"Export on a loaded screen does not report {state}")
        self.tree.act(button, "Press")
        entries = wait_until("the Export menu's entries", lambda: [
            n for n in self.tree.find_all(showing=True, pattern=r"Export .+ as CSV…", fresh=True)
            if n.name != "Export as CSV"])
        # An entry's Press opens the save dialog (here Qt's own: no portal runs).
        entry = [n for n in entries if n.name == "Export Settlement Period Data as CSV…"]
        if not entry:
            raise Failure(f"no entry for the table among {[n.name for n in entries]}")
        self.tree.act(entry[0], "Press")
        self.tree.wait_one("the save dialog", name="Export as CSV", role="dialog", showing=True)
        field = self.tree.one("the file name field", name="File name", role="text", showing=True)
        text = field.queryText()
        suggested = text.getText(0, text.characterCount)
        if not re.fullmatch(r"wattmere-prices-periods-\d{4}-\d\d-\d\d\.csv", suggested):
            raise Failure(f"the file name field reads {suggested!r}")
        self.tree.one("the parent folder button", name="Parent folder", role="push button", showing=True)
        if self.tree.find_all(name="Open", role="push button", showing=True):
            raise Failure("the save dialog's accept button reads Open")
        save = self.tree.one("the Save button", name="Save", role="push button", showing=True)
        self.tree.act(save, "Press")
        wait_until("the save dialog to close",
                   lambda: not self.tree.find_all(name="Export as CSV", role="dialog", showing=True, fresh=True))
        written = wait_until("the file saved", lambda: [
            os.path.join(folder, name) for folder in (self.home, os.path.join(self.home, "Documents"))
            if os.path.isdir(folder) for name in os.listdir(folder) if name == suggested])
        with open(written[0], "rb") as f:
            first = f.readline()
        if not first.startswith(b"Settlement date,Settlement period,Start (UTC),"):
            raise Failure(f"the saved file starts {first[:60]!r}")
        log(f"      saved through the dialog: {written[0]}")

    def combined_chart(self):
        self.show("Prices")
        separate = dict(name="System Buy / Sell Price (SIP)", role="chart")
        combined = dict(name="SIP & MID", role="chart")
        self.tree.wait_one("the separate SIP chart", showing=True, **separate)
        chip = self.tree.one("Combined Chart", name="Combined Chart", showing=True)
        if self.tree.has(chip, self.S.STATE_CHECKED):
            raise Failure("Combined Chart starts checked")
        for action, checked in (("Toggle", True), ("Press", False), ("Press", True), ("Toggle", False)):
            self.tree.act(chip, action)
            self.tree.wait_one(f"the chart after {action}", showing=True, **(combined if checked else separate))
            if self.tree.find_all(showing=True, **(separate if checked else combined)):
                raise Failure(f"after {action} both charts show")
            if self.tree.has(chip, self.S.STATE_CHECKED) != checked:
                raise Failure(f"after {action} the chip reports checked={not checked}")

    def fleet_texts(self):
        self.show("HALD")
        self.tree.act(self.shown("Fleet"), "Press")
        route = "/bmu-status"
        self.sim.admin("fault", route=route, mode="empty")
        try:
            self.tree.act(self.shown("Refresh"), "Press")
            self.tree.wait_one("the empty fleet text", name="No fleet data available", role="label", showing=True)
        finally:
            self.sim.admin("clear", route=route)
        self.tree.act(self.shown("Refresh"), "Press")
        heading = self.tree.wait_one("the fleet heading", role="label", showing=True,
                                     pattern=r"Settlement Period \d+  \u2022  (\d+) units")
        units = int(re.search(r"(\d+) units", heading.name).group(1))
        if units == 0:
            raise Failure("the fleet heading names no units")
        # Each unit row reads as three texts in order: unit name, status, FPN.
        labels = [n.name or "" for n in self.tree.find_all(role="label", showing=True, fresh=True)]
        rows = [labels[i - 2:i + 1] for i, text in enumerate(labels)
                if i >= 2 and re.fullmatch(r"FPN: -?[\d,]+( MW)?", text)]
        if not rows:
            raise Failure(f"no unit row reads an FPN (labels read: {labels[:12]})")
        unreadable = [row for row in rows if not all(row[:2]) or any(t.startswith("FPN: ") for t in row[:2])]
        if unreadable:
            raise Failure(f"unit rows without a readable name and status: {unreadable[:3]}")
        # The names read are the units the service sent.
        target = self.sim.admin("last", route=route)["target"]
        with urllib.request.urlopen(self.sim.origin + target, timeout=15) as reply:
            sent = reply.read().decode()
        unknown = [row[0] for row in rows if row[0] not in sent]
        if unknown:
            raise Failure(f"unit names read that the service did not send: {unknown[:5]}")
        log(f"      fleet: {heading.name!r}, {len(rows)} rows read, first {rows[0]}")

    def headings_and_table_cells(self):
        self.show("Generation")
        headings = [n.name for n in self.tree.find_all(role="heading", showing=True, fresh=True)]
        if "Wattmere" not in headings or "" in headings:
            raise Failure(f"headings read {headings}")
        shares = self.tree.find_all(role="label", showing=True, pattern=r"\d+(\.\d+)?%")
        if not shares:
            raise Failure("no fuel table cell reads a share")

    def power_source_guide(self):
        self.show("Generation")
        self.tree.act(self.shown("Power source guide"), "Press")
        self.tree.wait_one("the guide's heading", name="Power Source Guide", role="heading", showing=True)
        # A tile's header is a button described by its subtitle; Press expands it.
        tiles = [n for n in self.tree.find_all(role="push button", showing=True, fresh=True) if n.description]
        if not tiles:
            raise Failure("the guide shows no tile")
        before = len(self.tree.find_all(role="label", showing=True, fresh=True))
        states = self.tree.states(tiles[0])
        if self.S.STATE_EXPANDABLE not in states or self.S.STATE_EXPANDED in states \
                or self.S.STATE_CHECKED in states or self.S.STATE_CHECKABLE in states:
            raise Failure(f"a collapsed tile reports {sorted(str(x) for x in states)}")
        self.tree.act(tiles[0], "Press")
        wait_until(f"'{tiles[0].name}' to expand",
                   lambda: len(self.tree.find_all(role="label", showing=True, fresh=True)) > before)
        states = self.tree.states(tiles[0])
        if self.S.STATE_EXPANDED not in states or self.S.STATE_CHECKED in states:
            raise Failure(f"the expanded tile '{tiles[0].name}' reports {sorted(str(x) for x in states)}")
        self.tree.act(tiles[0], "Press")
        wait_until(f"'{tiles[0].name}' to collapse",
                   lambda: self.S.STATE_EXPANDED not in self.tree.states(tiles[0]))
        self.tree.act(self.tree.one("the guide's handle", name="Close the guide", showing=True), "Press")
        wait_until("the guide to close",
                   lambda: not self.tree.find_all(name="Power Source Guide", role="heading", showing=True))

    def texts_in_the_tree(self):
        self.show("Dashboard")
        # Below the fold of the Dashboard's scrolling column: in the tree, not showing.
        self.tree.wait_one("the mix's title", name="Generation Mix", role="heading")
        badge = self.tree.one("the trend badge", role="label", showing=True, pattern=r"[\u2197\u2198] \w+")
        self.show("Generation")
        zoom = self.tree.find_all(role="label", showing=True, pattern=r"\d+%", fresh=True)
        zoom = [n for n in zoom if n.description == "Zoom level"]
        if not zoom:
            raise Failure("no zoom level is read")
        headings = [n.name for n in self.tree.find_all(showing=True, fresh=True)
                    if n.getRoleName() in ("column header", "table column header")]
        for heading in ("Fuel", "Share (%)"):
            if heading not in headings:
                raise Failure(f"the fuel tables' headings read {headings}")
        self.show("HALD")
        self.tree.act(self.shown("SIP"), "Press")
        self.tree.wait_one("the SIP date line", role="label", showing=True, pattern=r"\d\d \w{3} \d{4}")
        log(f"      trend {badge.name!r}, zoom {zoom[0].name!r}, headings {sorted(set(headings))}")

    def charts_name_their_values(self):
        # The span drawn, then each tooltip's values.
        self.show("Wind")
        wind = self.tree.wait_one("the wind chart", name="Wind generation forecast against actual wind output",
                                  role="chart", showing=True)
        match = re.match(r"(\d\d:\d\d) to (\d\d:\d\d)\. (.*)", wind.description or "")
        if not match:
            raise Failure(f"the wind chart's description reads {wind.description[:80]!r}")
        values = match.group(3).split("; ")
        if not all(re.search(r"\d+(\.\d+)? GW", v) for v in values):
            raise Failure(f"wind tooltips read {values[:3]}")
        # The last position drawn ends the span, as its tooltip is the last one.
        if match.group(2) == match.group(1):
            raise Failure(f"the span is {match.group(1)} to {match.group(2)}")
        self.show("HALD")
        self.tree.act(self.shown("SIP"), "Press")
        sip = self.tree.wait_one("the SIP chart", name="SIP model against actual SIP", role="chart", showing=True)
        if "£" not in (sip.description or "") or sip.description.count("; ") < 10:
            raise Failure(f"the SIP chart's description reads {sip.description[:80]!r}")
        log(f"      wind: {len(values)} tooltips from {match.group(1)} to {match.group(2)}, first {values[0]!r}")

    def chips_are_one_kind(self):
        self.show("Generation")
        simplify = self.tree.one("Simplify", name="Simplify", showing=True)
        self.show("Prices")
        combined = self.tree.one("Combined Chart", name="Combined Chart", showing=True)
        roles = {simplify.getRoleName(), combined.getRoleName()}
        if roles != {"check box"}:
            raise Failure(f"Simplify is a {simplify.getRoleName()}, Combined Chart a {combined.getRoleName()}")
        self.show("Generation")
        simplify = self.tree.one("Simplify", name="Simplify", showing=True)
        for action, checked in (("Toggle", True), ("Press", False)):
            self.tree.act(simplify, action)
            wait_until(f"Simplify checked={checked} after {action}",
                       lambda: self.tree.has(simplify, self.S.STATE_CHECKED) == checked)

    def update_strip(self):
        self.show("Wind")  # a screen that shows no other percentage
        message = self.tree.wait_one("the update strip's message", role="label", showing=True,
                                     pattern=r".*[Uu]pdate.*|.*[Vv]ersion.*|.*build.*")
        action = self.tree.wait_one("the update strip's action", role="push button", showing=True,
                                    pattern=r"Update.*|Download.*|Install.*")
        log(f"      update strip: {message.name!r}, action {action.name!r}")
        # Hold every reply, so that the download stays in progress.
        self.sim.admin("latency", ms=120000)
        self.tree.act(action, "Press")
        self.tree.wait_one("the download percentage", role="label", showing=True, pattern=r"\d{1,3}%",
                           timeout=30)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--app", required=True)
    parser.add_argument("--simulator", required=True)
    args = parser.parse_args()

    began = time.monotonic()
    work = tempfile.mkdtemp(prefix="wattmere-a11y-")
    os.chmod(work, 0o700)
    env = {k: v for k, v in os.environ.items() if not k.startswith(("DBUS_", "AT_SPI", "DISPLAY", "WAYLAND"))}
    # Every folder the app reads or writes is the test's own: no setting of
    # the user's (the alert choices) is read or touched.
    env.update(XDG_RUNTIME_DIR=work, HOME=work, XDG_CONFIG_HOME=os.path.join(work, ".config"),
               XDG_DATA_HOME=os.path.join(work, ".local", "share"), XDG_CACHE_HOME=os.path.join(work, ".cache"),
               NO_AT_BRIDGE="0")
    processes = Processes()
    try:
        if start_accessibility_bus(processes, env) is None:
            log("SKIP: the AT-SPI bus cannot start")
            return SKIP
        start_display(processes, env)
        simulator = start_simulator_with_trend(processes, args.simulator, env)
        app_env = dict(env)
        app_env.update({
            "WATTMERE_BMRS_ORIGIN": simulator.origin, "WATTMERE_NESO_ORIGIN": simulator.origin,
            "WATTMERE_KESTRANE_ORIGIN": simulator.origin, "WATTMERE_STORAGE_ORIGIN": simulator.origin,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1", "QT_QPA_PLATFORM": "xcb",
            "QT_QUICK_BACKEND": "software", "ASAN_OPTIONS": "detect_leaks=0",
        })
        app_log = open(os.path.join(work, "app.log"), "wb")
        app = processes.start("app", [args.app], env=app_env, stdout=app_log, stderr=subprocess.STDOUT)

        # The client side: this process talks to the same private buses.
        os.environ["DBUS_SESSION_BUS_ADDRESS"] = env["DBUS_SESSION_BUS_ADDRESS"]
        os.environ["DISPLAY"] = env["DISPLAY"]
        import gi
        gi.require_version("Atspi", "2.0")
        from gi.repository import Atspi
        import pyatspi

        def find_app():
            if app.poll() is not None:
                raise Failure(f"the app exited with {app.returncode}")
            desktop = pyatspi.Registry.getDesktop(0)
            for candidate in desktop:
                if candidate is not None and candidate.name == "Wattmere" and candidate.childCount > 0:
                    return candidate
            return None
        try:
            accessible_app = wait_until("the app in the AT-SPI desktop", find_app, timeout=90)
        except Failure as e:
            log(str(e))
            return 1
        accessible_app.set_cache_mask(Atspi.Cache.NONE)
        tree = Tree(pyatspi, accessible_app)
        tree.wait_one("the first screen", name="Generation mix by fuel type", role="chart", showing=True, timeout=90)
        log(f"the app is up in the AT-SPI tree after {time.monotonic() - began:.1f} s")

        checks = Checks(tree, simulator, work)
        checks.run("the selected destination reports checked from the start",
                   checks.selected_destination_checked_from_start)
        checks.run("each destination's Press shows its screen", checks.navigation_buttons_switch_screen)
        checks.run("Refresh's Press starts a load", checks.refresh_starts_a_load)
        checks.run("an error reads its message and Retry's Press reloads", checks.error_text_and_retry)
        checks.run("Previous day and Next day move the date", checks.previous_and_next_day)
        checks.run("Next day on the last day is disabled and does nothing", checks.disabled_next_day_does_nothing)
        checks.run("the date picker opens and its Cancel closes it", checks.date_picker_cancel)
        checks.run("Combined Chart's Toggle and Press switch the chart", checks.combined_chart)
        checks.run("the fleet's empty text, heading and unit rows are read", checks.fleet_texts)
        checks.run("headings and table cells read their text", checks.headings_and_table_cells)
        checks.run("the power source guide opens, a tile expands and collapses, the guide closes",
                   checks.power_source_guide)
        checks.run("the Generation Mix title, trend, zoom, table headings and SIP date are read",
                   checks.texts_in_the_tree)
        checks.run("each chart's description names its span and its tooltips' values", checks.charts_name_their_values)
        checks.run("Simplify and Combined Chart are check boxes, Simplify's Toggle and Press switch it",
                   checks.chips_are_one_kind)
        checks.run("the Alerts button's Press opens the panel, a switch's Toggle and Press switch its alert, "
                   "Close closes it", checks.alerts_panel)
        checks.run("the update strip's message, action and percentage are read", checks.update_strip)
        checks.run("Live mode's Toggle and Press switch it, the carbon intensity is read",
                   checks.live_mode_and_carbon_card)
        checks.run("Export's Press opens the menu, an entry's Press the save dialog, its Save writes the file",
                   checks.export_menu)

        if app.poll() is not None:
            checks.failures.append(f"the app exited with {app.returncode} during the checks")
        log(f"{checks.passed} checks passed, {len(checks.failures)} failed")
        if checks.failures:
            app_log.flush()
            with open(os.path.join(work, "app.log"), "rb") as f:
                tail = f.read()[-4000:].decode(errors="replace")
            log("app output (tail):\n" + tail)
            return 1
        return 0
    finally:
        processes.stop_all()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
