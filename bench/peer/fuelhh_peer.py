#!/usr/bin/env python3
"""What an analyst would write: fetch four weeks of half-hourly generation by
fuel type (FUELHH) one day at a time with the standard library (compressed
with gzip, as the application asks for it), parse it with json and add it up by
settlement date and fuel type.

It asks for the same days and publish windows as the application's client
(28 days back from now up to today, each day's window from 22:00 UTC the day
before to 23:59:59 UTC, or now for today) and keeps the rows of that day only,
so its sum must equal the application's.

Prints one JSON object: fetch_s (all requests, one after another), parse_sum_s
(median time to parse and sum the saved bodies), total_s, rows, sum.
--save DIR writes the bodies as DIR/NN-yyyy-mm-dd.json for the compiled benchmarks.
"""

import argparse
import datetime as dt
import gzip
import json
import os
import statistics
import time
import urllib.parse
import urllib.request


def day_windows(now):
    first = (now - dt.timedelta(days=28)).date()
    day = first
    while day <= now.date():
        start = dt.datetime.combine(day, dt.time(0, 0), dt.timezone.utc) - dt.timedelta(hours=2)
        end = min(dt.datetime.combine(day, dt.time(23, 59, 59), dt.timezone.utc), now)
        yield day.isoformat(), start, end
        day += dt.timedelta(days=1)


def fmt(t):
    return t.strftime("%Y-%m-%dT%H:%M:%SZ")


def fetch(origin, now):
    bodies = []
    for day, start, end in day_windows(now):
        query = urllib.parse.urlencode({"publishDateTimeFrom": fmt(start), "publishDateTimeTo": fmt(end)})
        # Compressed, as the application (and any HTTP library such as
        # requests) asks for it, so the service does the same work for both.
        request = urllib.request.Request(f"{origin}/bmrs/api/v1/datasets/FUELHH?{query}",
                                         headers={"Accept": "application/json", "Accept-Encoding": "gzip"})
        with urllib.request.urlopen(request, timeout=60) as reply:
            body = reply.read()
            if reply.headers.get("Content-Encoding") == "gzip":
                body = gzip.decompress(body)
            bodies.append((day, body))
    return bodies


def parse_sum(bodies):
    sums = {}
    rows = 0
    for day, body in bodies:
        for row in json.loads(body)["data"]:
            if row["settlementDate"] != day:
                continue
            key = (row["settlementDate"], row["fuelType"])
            sums[key] = sums.get(key, 0.0) + float(row["generation"])
            rows += 1
    return sums, rows


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--origin", default="http://127.0.0.1:8765")
    parser.add_argument("--repeat", type=int, default=5)
    parser.add_argument("--save")
    args = parser.parse_args()

    now = dt.datetime.now(dt.timezone.utc).replace(microsecond=0)
    t0 = time.perf_counter()
    bodies = fetch(args.origin, now)
    t1 = time.perf_counter()
    sums, rows = parse_sum(bodies)
    t2 = time.perf_counter()

    timings = []
    for _ in range(args.repeat):
        start = time.perf_counter()
        parse_sum(bodies)
        timings.append(time.perf_counter() - start)

    if args.save:
        os.makedirs(args.save, exist_ok=True)
        for i, (day, body) in enumerate(bodies):
            with open(os.path.join(args.save, f"{i:02d}-{day}.json"), "wb") as f:
                f.write(body)

    print(json.dumps({
        "fetch_s": t1 - t0,
        "parse_sum_s": statistics.median(timings),
        "total_s": t2 - t0,
        "rows": rows,
        "bytes": sum(len(b) for _, b in bodies),
        "sum": sum(sums.values()),
    }))


if __name__ == "__main__":
    main()
