#!/usr/bin/env python3
"""adaptband's records taken by a real store, started by this test on
loopback with its own ports and its own data folder, and read back through
the store's own interface:

  textfile  node_exporter's textfile collector serves --prometheus FILE:
            its /metrics holds each key's gauges and counter, and no
            scrape error.
  carbon    carbon-cache takes the --format graphite lines over TCP;
            whisper-fetch reads each key's lower, upper and out back at
            the readings' times.
  influx    InfluxDB 1.x takes the --format influx lines at /write; /query
            gives each reading's value, band and verdict back.

Each store's values are checked against adaptband's plain answers to the
same lines: the band a reading is checked against is the answer before it
for its key.

Usage: store_test.py STORE BIN_DIR WORK_DIR. Exits 77 (skipped) when the
store's Debian package is missing (tools/install-deps --services).
"""
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.parse
import urllib.request

SKIPPED = 77
DEADLINE = 45  # seconds for a store to start or to take the records
KEYS = ["web01.cpu", "web02.load", "db.mem"]
STEPS = 30
PERIOD = 10  # seconds between readings of a key


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIPPED)


def fail(why):
    print("FAIL: " + why)
    sys.exit(1)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def readings(start):
    """Keyed Graphite lines: a few decimals too many, an exponent form."""
    lines = []
    for t in range(STEPS):
        for k, key in enumerate(KEYS):
            value = 40 + 15 * k + ((t * 7919 + k * 104729) % 97) / 7.0
            if t == STEPS - 1 and k == 0:
                value = 400.0  # an out, surely
            text = ("%.6e" % value) if k == 2 else repr(value)
            lines.append("%s %s %d\n" % (key, text, start + PERIOD * t))
    return "".join(lines)


def run(bin_dir, arguments, text):
    done = subprocess.run([os.path.join(bin_dir, "adaptband")] + arguments, input=text.encode(),
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=DEADLINE)
    if done.returncode != 0:
        fail("adaptband %s: status %d, %s" % (arguments, done.returncode, done.stderr.decode()))
    return done.stdout.decode()


def expected_records(bin_dir, text):
    """(key, time) -> (lower, upper, out) of the band each reading met, and
    key -> (reading, next lower, next upper, outs) at the end."""
    plain = run(bin_dir, ["--keyed", "--decimals", "2", "--check"], text)
    checked, last, previous = {}, {}, {}
    for answer, line in zip(plain.splitlines(), text.splitlines()):
        key, lower, upper, when, verdict = answer.split()
        reading = float(line.split()[1])
        outs = last.get(key, (0, 0, 0, 0))[3] + (verdict == "out")
        if key in previous:
            checked[(key, int(when))] = previous[key] + (1.0 if verdict == "out" else 0.0,)
        previous[key] = (float(lower), float(upper))
        last[key] = (round(reading, 2), float(lower), float(upper), outs)
    if not any(v[2] == 1.0 for v in checked.values()):
        fail("no reading fell out: the test would not see a verdict")
    return checked, last


class Service:
    """A store's process, its output kept in a file, stopped at the end."""

    def __init__(self, words, log_path):
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen(words, stdout=self.log, stderr=subprocess.STDOUT,
                                        stdin=subprocess.DEVNULL, start_new_session=True)

    def alive(self):
        return self.process.poll() is None

    def stop(self):
        if self.alive():
            os.killpg(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(timeout=20)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()
        self.log.close()

    def tail(self):
        with open(self.log_path, "rb") as f:
            return f.read()[-2000:].decode(errors="replace")


def wait_for(what, service, probe):
    end = time.monotonic() + DEADLINE
    while time.monotonic() < end:
        if not service.alive():
            fail("%s ended early:\n%s" % (what, service.tail()))
        try:
            got = probe()
            if got:
                return got
        except OSError:
            pass
        time.sleep(0.2)
    fail("%s: not within %d seconds:\n%s" % (what, DEADLINE, service.tail()))


def http(url, data=None):
    try:
        with urllib.request.urlopen(url, data=data, timeout=10) as response:
            return response.read().decode()
    except urllib.error.HTTPError as error:
        fail("%s: %s %s" % (url, error.code, error.read().decode(errors="replace")))


def close(a, b):
    return abs(a - b) <= 1e-9 * max(1.0, abs(a), abs(b))


def textfile(bin_dir, work):
    program = shutil.which("prometheus-node-exporter") or shutil.which("node_exporter")
    if program is None:
        skip("prometheus-node-exporter is not installed (tools/install-deps --services)")
    folder = os.path.join(work, "textfile")
    os.makedirs(folder)
    text = readings(1700000000)
    checked, last = expected_records(bin_dir, text)
    prom = os.path.join(folder, "adaptband.prom")
    run(bin_dir, ["--keyed", "--decimals", "2", "--prometheus", prom], text)
    port = free_port()
    service = Service([program, "--collector.disable-defaults", "--collector.textfile",
                       "--collector.textfile.directory=" + folder,
                       "--web.listen-address=127.0.0.1:%d" % port],
                      os.path.join(work, "node_exporter.log"))
    try:
        metrics = wait_for("node_exporter's /metrics", service,
                           lambda: http("http://127.0.0.1:%d/metrics" % port))
    finally:
        service.stop()
    samples = {}
    for line in metrics.splitlines():
        if line.startswith("#") or not line.strip():
            continue
        name, value = line.rsplit(" ", 1)
        samples[name] = float(value)
    if samples.get("node_textfile_scrape_error") != 0.0:
        fail("the textfile collector could not read the file:\n" + metrics)
    last_time = {key: max(t for (k, t) in checked if k == key) for key in KEYS}
    for key in KEYS:
        reading, lower, upper, outs = last[key]
        band = checked[(key, last_time[key])]
        want = {"adaptband_reading": reading, "adaptband_next_lower": lower,
                "adaptband_next_upper": upper, "adaptband_outs_total": float(outs),
                "adaptband_lower": band[0], "adaptband_upper": band[1],
                "adaptband_last_seen_seconds": float(last_time[key]), "adaptband_stale": 0.0}
        for metric, value in want.items():
            name = '%s{key="%s"}' % (metric, key)
            if name not in samples or not close(samples[name], value):
                fail("%s: %s, not %s" % (name, samples.get(name), value))
    if "# TYPE adaptband_outs_total counter" not in metrics:
        fail("adaptband_outs_total is not served as a counter")
    print("node_exporter served %d keys' gauges and counters" % len(KEYS))


def carbon(bin_dir, work):
    program, fetch = shutil.which("carbon-cache"), shutil.which("whisper-fetch")
    if program is None or fetch is None:
        skip("graphite-carbon or python3-whisper is not installed "
             "(tools/install-deps --services)")
    folder = os.path.join(work, "carbon")
    storage = os.path.join(folder, "storage")
    os.makedirs(os.path.join(storage, "whisper"))
    line_port, pickle_port, query_port = free_port(), free_port(), free_port()
    with open(os.path.join(folder, "storage-schemas.conf"), "w") as f:
        f.write("[all]\npattern = .*\nretentions = %ds:1d\n" % PERIOD)
    with open(os.path.join(folder, "carbon.conf"), "w") as f:
        f.write("""[cache]
STORAGE_DIR = {storage}/
LOCAL_DATA_DIR = {storage}/whisper/
WHITELISTS_DIR = {storage}/lists/
CONF_DIR = {folder}/
LOG_DIR = {folder}/log/
PID_DIR = {folder}/
DATABASE = whisper
MAX_CACHE_SIZE = inf
MAX_UPDATES_PER_SECOND = inf
MAX_CREATES_PER_MINUTE = inf
LINE_RECEIVER_INTERFACE = 127.0.0.1
LINE_RECEIVER_PORT = {line}
ENABLE_UDP_LISTENER = False
PICKLE_RECEIVER_INTERFACE = 127.0.0.1
PICKLE_RECEIVER_PORT = {pickle}
CACHE_QUERY_INTERFACE = 127.0.0.1
CACHE_QUERY_PORT = {query}
LOG_UPDATES = False
WHISPER_AUTOFLUSH = True
""".format(storage=storage, folder=folder, line=line_port, pickle=pickle_port, query=query_port))
    # Times within the retention: whisper keeps a day back from now.
    start = (int(time.time()) // PERIOD - STEPS - 10) * PERIOD
    text = readings(start)
    checked, _ = expected_records(bin_dir, text)
    records = run(bin_dir, ["--keyed", "--decimals", "2", "--format", "graphite"], text)
    service = Service([program, "--config=" + os.path.join(folder, "carbon.conf"),
                       "--pidfile=" + os.path.join(folder, "carbon.pid"), "--nodaemon",
                       "--logfile=-", "start"], os.path.join(work, "carbon.log"))
    try:
        def send():
            with socket.create_connection(("127.0.0.1", line_port), timeout=5) as s:
                s.sendall(records.encode())
            return True
        wait_for("carbon-cache's line receiver", service, send)

        def stored(key, part):
            path = os.path.join(storage, "whisper", *key.split(".")) + "/" + part + ".wsp"
            if not os.path.exists(path):
                return None
            out = subprocess.run([fetch, "--from=%d" % (start - PERIOD),
                                  "--until=%d" % (start + PERIOD * STEPS), path],
                                 capture_output=True, text=True, timeout=DEADLINE).stdout
            points = {}
            for line in out.splitlines():
                when, value = line.split()
                if value != "None":
                    points[int(when)] = float(value)
            return points

        for key in KEYS:
            for index, part in enumerate(["lower", "upper", "out"]):
                want = {t: v[index] for (k, t), v in checked.items() if k == key}
                got = wait_for("whisper's %s.%s" % (key, part), service,
                               lambda: (lambda p: p if p is not None and len(p) >= len(want)
                                        else None)(stored(key, part)))
                for when, value in want.items():
                    if when not in got or not close(got[when], value):
                        fail("%s.%s at %d: %s, not %s" % (key, part, when, got.get(when), value))
    finally:
        service.stop()
    print("carbon stored %d records a key, read back by whisper-fetch" % (STEPS - 1))


def influx(bin_dir, work):
    program = shutil.which("influxd")
    if program is None:
        skip("influxdb is not installed (tools/install-deps --services)")
    folder = os.path.join(work, "influx")
    os.makedirs(folder)
    http_port, rpc_port = free_port(), free_port()
    config = os.path.join(folder, "influxdb.conf")
    with open(config, "w") as f:
        f.write("""reporting-disabled = true
bind-address = "127.0.0.1:{rpc}"
[meta]
  dir = "{folder}/meta"
[data]
  dir = "{folder}/data"
  wal-dir = "{folder}/wal"
[http]
  bind-address = "127.0.0.1:{http}"
  log-enabled = false
[monitor]
  store-enabled = false
[subscriber]
  enabled = false
""".format(folder=folder, rpc=rpc_port, http=http_port))
    text = readings(1700000000)
    checked, _ = expected_records(bin_dir, text)
    records = run(bin_dir, ["--keyed", "--decimals", "2", "--format", "influx"], text)
    base = "http://127.0.0.1:%d" % http_port
    service = Service([program, "run", "-config", config], os.path.join(work, "influxd.log"))
    try:
        wait_for("influxd's /ping", service, lambda: http(base + "/ping") == "")
        http(base + "/query", urllib.parse.urlencode({"q": "CREATE DATABASE records"}).encode())
        http(base + "/write?db=records&precision=ns", records.encode())
        query = urllib.parse.urlencode(
            {"db": "records", "epoch": "s",
             "q": 'SELECT "key", "value", "lower", "upper", "out" FROM "adaptband"'})
        result = json.loads(http(base + "/query?" + query))
    finally:
        service.stop()
    series = result["results"][0].get("series")
    if not series:
        fail("InfluxDB holds no records: %s" % result)
    columns = series[0]["columns"]
    got = {}
    for row in series[0]["values"]:
        point = dict(zip(columns, row))
        if point["lower"] is not None:
            got[(point["key"], int(point["time"]))] = (point["lower"], point["upper"],
                                                        float(point["out"]))
    if len(got) != len(checked):
        fail("InfluxDB holds %d checked readings, not %d" % (len(got), len(checked)))
    for where, want in checked.items():
        if where not in got or not all(close(a, b) for a, b in zip(got[where], want)):
            fail("%s: %s, not %s" % (where, got.get(where), want))
    print("InfluxDB took and gave back %d checked readings" % len(got))


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("textfile", "carbon", "influx"):
        print(__doc__)
        sys.exit(2)
    store, bin_dir, work_root = sys.argv[1:]
    os.makedirs(work_root, exist_ok=True)
    work = tempfile.mkdtemp(prefix=store + ".", dir=work_root)
    {"textfile": textfile, "carbon": carbon, "influx": influx}[store](bin_dir, work)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
