#!/usr/bin/env python3
"""The fixed runs whose answers must not change unless the rule does.

Each case runs the built adaptband on a stream with a set of options (single
and keyed, with a state saved part way and resumed) and prints one line,
"SHA256  CASE", the digest of everything it answered. The streams are the
real series of examples/ and seeded ones made here by a fixed generator, so
that the same cases give the same bytes on every machine.

  answer_cases.py BIN SOURCE             print the digests
  answer_cases.py BIN SOURCE --save      also save the stored states anew
  answer_cases.py BIN SOURCE --check F   compare them with F; status 1 on a
                                         difference, naming each case

A change that means to alter adaptband's answers writes the new digests with
the first form, and says in its commit what changed and why.
"""
import hashlib
import math
import os
import subprocess
import sys
import tempfile


class Seeded:
    """A 64-bit linear congruential generator: the same numbers everywhere."""

    def __init__(self, seed):
        self.state = (seed * 6364136223846793005 + 1442695040888963407) % (1 << 64)

    def uniform(self):
        self.state = (self.state * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return ((self.state >> 11) + 0.5) / float(1 << 53)

    def normal(self):
        u, v = self.uniform(), self.uniform()
        return math.sqrt(-2.0 * math.log(u)) * math.cos(2.0 * math.pi * v)


def walk(n, seed):
    rng, x, out = Seeded(seed), 1000.0, []
    for _ in range(n):
        x += 40.0 * rng.normal()
        out.append(int(round(x)))
    return out


def seasonal(n, seed, periods, amplitudes, noise):
    rng, out = Seeded(seed), []
    for t in range(n):
        x = 5000.0 + 0.01 * t
        for p, a in zip(periods, amplitudes):
            x += a * math.sin(2.0 * math.pi * t / p) + 0.3 * a * math.cos(4.0 * math.pi * t / p)
        out.append(int(round(x + noise * rng.normal())))
    return out


def jumps(n, seed):
    rng, level, out = Seeded(seed), 0.0, []
    for t in range(n):
        if rng.uniform() < 0.005:
            level += 2000.0 * rng.normal()
        spike = 5000.0 if rng.uniform() < 0.002 else 0.0
        out.append(int(round(level + 25.0 * rng.normal() + spike)))
    return out


def hostile(n, seed):
    rng, out, top = Seeded(seed), [], (1 << 63) - 1
    for t in range(n):
        r = rng.uniform()
        if r < 0.2:
            out.append(top if t % 2 else -top - 1)
        elif r < 0.4:
            out.append(0)
        elif r < 0.6:
            out.append(int((rng.uniform() - 0.5) * 2.0e18))
        else:
            out.append(t % 7)
    return out


def lines(numbers):
    return "".join("%d\n" % x for x in numbers).encode()


def decimals(numbers, places):
    scale = 10 ** places
    text = []
    for x in numbers:
        sign = "-" if x < 0 else ""
        text.append("%s%d.%0*d\n" % (sign, abs(x) // scale, places, abs(x) % scale))
    return "".join(text).encode()


def keyed(streams, rest=""):
    """Interleaves the streams as KEY NUMBER lines, a key at a time in turn."""
    out, longest = [], max(len(s) for s in streams.values())
    for t in range(longest):
        for key in sorted(streams):
            s = streams[key]
            if t < len(s):
                out.append("%s %d%s\n" % (key, s[t], rest.replace("T", str(1700000000 + 60 * t))))
    return "".join(out).encode()


def streams(source):
    made = {}
    for name in ("demo", "co2", "elnino", "nile", "sunspots", "unemployment"):
        with open(os.path.join(source, "examples", name + ".txt"), "rb") as f:
            made[name] = f.read()
    made["walk"] = lines(walk(20000, 1))
    made["hourly"] = lines(seasonal(6000, 2, [24, 168], [300.0, 120.0], 40.0))
    made["fivemin"] = lines(seasonal(24000, 3, [288], [800.0], 60.0))
    made["jumps"] = lines(jumps(8000, 4))
    made["constant"] = lines([42] * 3000)
    made["hostile"] = lines(hostile(3000, 5))
    made["cpu"] = decimals([abs(x) % 10000 for x in walk(5000, 6)], 2)
    made["keys"] = keyed({"web01.cpu": walk(3000, 7), "web02.cpu": seasonal(3000, 8, [24], [50.0], 5.0),
                          "db.load": jumps(3000, 9), "q": [7] * 3000})
    made["graphite"] = keyed({"a.b": walk(2000, 10), "c.d": walk(2000, 11)}, " T")
    return made


def cases():
    """(name, stream, options) of each run."""
    single = [
        ("demo", []), ("co2", []), ("co2", ["--season", "12"]), ("elnino", []), ("nile", []),
        ("sunspots", []), ("unemployment", ["-c", "0.8"]),
        ("walk", []), ("walk", ["-c", "0.99"]), ("walk", ["-c", "0.5"]),
        ("hourly", []), ("hourly", ["--season", "24,168"]), ("hourly", ["--season", "24:4,168:8"]),
        ("fivemin", []), ("fivemin", ["--season", "288"]),
        ("jumps", []), ("jumps", ["--check"]), ("constant", []), ("hostile", []),
        ("hostile", ["--season", "7"]), ("cpu", ["--decimals", "2"]),
        ("cpu", ["--decimals", "2", "--check", "-c", "0.95"]),
    ]
    for center in ("last", "smooth", "holt", "seasonal", "ar"):
        single.append(("hourly", ["--center", center]))
    keyed_runs = [
        ("keys", ["--keyed"]), ("keys", ["--keyed", "--check", "-c", "0.8"]),
        ("keys", ["--keyed", "--max-keys", "2"]), ("keys", ["--keyed", "--season", "24"]),
        ("graphite", ["--keyed", "--decimals", "1"]),
    ]
    return single + keyed_runs


def run(binary, options, data):
    done = subprocess.run([binary] + options, input=data, stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, check=False)
    return done.stdout + b"status %d\n" % done.returncode


def resumed(binary, options, data, folder):
    """The answers of a run cut in two, its state saved and loaded again."""
    state = os.path.join(folder, "state")
    if os.path.exists(state):
        os.unlink(state)
    first, second = halves(data)
    first = run(binary, options + ["--state", state], first)
    second = run(binary, options + ["--state", state], second)
    return first + second


# The states saved by an earlier build, in states/, and the run each was
# saved from: each must load and go on answering the second half of its
# stream as that build did.
STORED = [
    ("co2-layout10.state", "co2", ["--season", "12"]),
    ("hourly-layout10.state", "hourly", []),
    ("keys-layout10.state", "keys", ["--keyed"]),
]


def halves(data):
    cut = data.rfind(b"\n", 0, len(data) // 2) + 1
    return data[:cut], data[cut:]


def stored(binary, source, folder, save):
    """Resumes each stored state; with save, first saves it from this build."""
    made, out = streams(source), []
    here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "states")
    for file, name, options in STORED:
        state = os.path.join(folder, file)
        first, second = halves(made[name])
        if save:
            run(binary, options + ["--state", os.path.join(here, file)], first)
        with open(os.path.join(here, file), "rb") as f, open(state, "wb") as g:
            g.write(f.read())
        answers = run(binary, options + ["--state", state], second)
        out.append((hashlib.sha256(answers).hexdigest(), "stored " + file))
    return out


def digests(binary, source, save=False):
    made = streams(source)
    out = []
    with tempfile.TemporaryDirectory() as folder:
        for name, options in cases():
            label = " ".join([name] + options)
            out.append((hashlib.sha256(run(binary, options, made[name])).hexdigest(), label))
            if name in ("co2", "hourly", "walk", "keys", "cpu") and len(options) <= 2:
                answers = resumed(binary, options, made[name], folder)
                out.append((hashlib.sha256(answers).hexdigest(), label + " (resumed)"))
        out += stored(binary, source, folder, save)
    return out


def main(argv):
    save = argv[3:] == ["--save"]
    if not (len(argv) == 3 or save or (len(argv) == 5 and argv[3] == "--check")):
        sys.stderr.write("usage: answer_cases.py BIN SOURCE [--save | --check FILE]\n")
        return 2
    binary = os.path.join(argv[1], "adaptband")
    found = digests(binary, argv[2], save)
    if len(argv) <= 4:
        for digest, label in found:
            print("%s  %s" % (digest, label))
        return 0
    with open(argv[4]) as f:
        expected = dict((line[66:].rstrip("\n"), line[:64]) for line in f if line.strip())
    failed = 0
    for digest, label in found:
        if expected.get(label) != digest:
            print("changed: %s" % label)
            failed += 1
    missing = set(expected) - set(label for _, label in found)
    for label in sorted(missing):
        print("no longer run: %s" % label)
        failed += 1
    print("%d of %d cases answer as before" % (len(found) - failed, len(found)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
