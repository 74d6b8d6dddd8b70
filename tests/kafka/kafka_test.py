#!/usr/bin/env python3
"""adaptband through a real Kafka broker: tools/kafka-consume, one consumer a
partition, crashed, resumed from its state's checkpoint and moved.

Starts a single-node broker in KRaft mode on loopback (Apache Kafka's jars,
fetched by tools/install-deps --kafka), makes a topic of 4 partitions of
10^5 keyed lines over 1000 keys, runs 4 consumers, kills one's adaptband
with SIGKILL while lines flow and resumes it from its state, stops another
as a rebalance does and starts its partition again in another folder, and
checks that a second consumer on a state in use is refused. Then:
every input line is answered, exactly once after the checkpoint a
consumer resumed from (the only answers seen twice are the crashed one's
after its checkpoint, byte for byte the same), and each key's answers are
those of one adaptband --keyed over that key's lines alone.

Usage: kafka_test.py BIN_DIR SOURCE_DIR. Exits 77 (skipped) when Java 17,
kcat or the broker's jars are missing.
"""
import collections
import concurrent.futures
import glob
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import uuid
import base64

SKIPPED = 77
PARTITIONS = 4
LINES = 100_000
KEYS = 1000
VICTIM = 1  # the partition whose adaptband is killed
MOVED = 2  # the partition moved to another folder
LOCKED = 0  # the partition a second consumer is refused on
DEADLINE = 120  # seconds for anything a child must do


def skip(why):
    print("SKIP: " + why)
    sys.exit(SKIPPED)


def jar_folder():
    default = os.path.join(os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache"),
                           "numberstream", "kafka-4.3.1")
    return os.environ.get("NUMBERSTREAM_KAFKA_JARS") or default


def java_major():
    try:
        text = subprocess.run(["java", "-version"], capture_output=True, text=True,
                              timeout=60).stderr
    except (OSError, subprocess.TimeoutExpired):
        return 0
    for word in text.split():
        word = word.strip('"')
        if word[:1].isdigit():
            return int(word.split(".")[0])
    return 0


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(arguments, **kwargs):
    kwargs.setdefault("timeout", DEADLINE)
    return subprocess.run(arguments, capture_output=True, text=True, **kwargs)


class Broker:
    def __init__(self, folder, jars):
        self.folder = folder
        self.classpath = os.path.join(jars, "*")
        self.port = free_port()
        controller = free_port()
        self.address = "127.0.0.1:%d" % self.port
        self.properties = os.path.join(folder, "server.properties")
        with open(self.properties, "w") as out:
            out.write("\n".join([
                "process.roles=broker,controller",
                "node.id=1",
                "controller.quorum.voters=1@127.0.0.1:%d" % controller,
                "listeners=PLAINTEXT://127.0.0.1:%d,CONTROLLER://127.0.0.1:%d" % (self.port, controller),
                "advertised.listeners=PLAINTEXT://127.0.0.1:%d" % self.port,
                "controller.listener.names=CONTROLLER",
                "inter.broker.listener.name=PLAINTEXT",
                "listener.security.protocol.map=CONTROLLER:PLAINTEXT,PLAINTEXT:PLAINTEXT",
                "log.dirs=" + os.path.join(folder, "logs"),
                "offsets.topic.replication.factor=1",
                "transaction.state.log.replication.factor=1",
                "transaction.state.log.min.isr=1",
                "auto.create.topics.enable=false",
                "group.initial.rebalance.delay.ms=0",
                ""]))
        self.process = None

    def java(self, main, *arguments, quick=True):
        flags = ["-Xmx512m", "-XX:+UseSerialGC"] + (["-XX:TieredStopAtLevel=1"] if quick else [])
        return ["java"] + flags + ["-cp", self.classpath, main] + list(arguments)

    def start(self):
        cluster = base64.urlsafe_b64encode(uuid.uuid4().bytes).decode().rstrip("=")
        formatted = run(self.java("kafka.tools.StorageTool", "format", "-t", cluster,
                                  "-c", self.properties))
        if formatted.returncode != 0:
            raise SystemExit("formatting the broker's storage failed:\n" + formatted.stdout +
                             formatted.stderr)
        self.log = open(os.path.join(self.folder, "broker.log"), "w")
        self.process = subprocess.Popen(self.java("kafka.Kafka", self.properties, quick=False),
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        start_new_session=True)
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            if self.process.poll() is not None:
                raise SystemExit("the broker ended: " + self.tail())
            if run(["kcat", "-L", "-b", self.address, "-m", "5"], timeout=30).returncode == 0:
                return
            time.sleep(0.5)
        raise SystemExit("the broker did not answer within %d s: %s" % (DEADLINE, self.tail()))

    def tail(self):
        with open(os.path.join(self.folder, "broker.log")) as log:
            return log.read()[-3000:]

    def create(self, topic):
        made = run(self.java("org.apache.kafka.tools.TopicCommand", "--bootstrap-server",
                             self.address, "--create", "--topic", topic, "--partitions",
                             str(PARTITIONS), "--replication-factor", "1"))
        if made.returncode != 0:
            raise SystemExit("creating %s failed:\n%s%s" % (topic, made.stdout, made.stderr))

    def stop(self):
        if self.process is None or self.process.poll() is not None:
            return
        os.killpg(self.process.pid, signal.SIGTERM)
        try:
            self.process.wait(timeout=60)
        except subprocess.TimeoutExpired:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()


def input_lines():
    """10^5 lines "KEY NUMBER" over 1000 keys: a level, a daily swing, noise."""
    random.seed(20270105)
    lines = []
    for t in range(LINES):
        k = random.randrange(KEYS)
        swing = (t // 7 + k) % 48
        value = 1000 + 3 * k + (swing if swing < 24 else 48 - swing) * 5 + random.randrange(40)
        lines.append("host%03d.cpu %d" % (k, value))
    return lines


class Consumer:
    def __init__(self, test, partition, folder):
        self.partition = partition
        self.folder = folder
        self.state = os.path.join(folder, "part.%d.state" % partition)
        os.makedirs(folder, exist_ok=True)
        self.err = open(os.path.join(folder, "consumer.%d.err" % partition), "a")
        self.process = subprocess.Popen(test.consume(partition, self.state), cwd=folder,
                                        env=test.env, stdout=subprocess.DEVNULL, stderr=self.err,
                                        start_new_session=True)

    def adaptband_pid(self):
        """The adaptband the consumer's script runs, once it runs."""
        end = time.monotonic() + DEADLINE
        while time.monotonic() < end:
            for stat in glob.glob("/proc/[0-9]*/stat"):
                try:
                    with open(stat) as f:
                        fields = f.read().rsplit(")", 1)
                        name = fields[0].split("(", 1)[1]
                        parent = int(fields[1].split()[1])
                except (OSError, IndexError, ValueError):
                    continue
                if name == "adaptband" and parent in self.descendants():
                    return int(stat.split("/")[2])
            time.sleep(0.05)
        raise SystemExit("no adaptband under consumer %d" % self.partition)

    def descendants(self):
        found = {self.process.pid}
        for stat in glob.glob("/proc/[0-9]*/stat"):
            try:
                with open(stat) as f:
                    fields = f.read().rsplit(")", 1)[1].split()
                if int(fields[2]) == os.getpgid(self.process.pid):  # the consumer's group
                    found.add(int(stat.split("/")[2]))
            except (OSError, IndexError, ValueError, ProcessLookupError):
                continue
        return found

    def stop(self):
        self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=DEADLINE)


class Test:
    def __init__(self, bin_dir, source_dir, folder):
        self.bin_dir = bin_dir
        self.script = os.path.join(source_dir, "tools", "kafka-consume")
        self.folder = folder
        self.env = dict(os.environ, ADAPTBAND=os.path.join(bin_dir, "adaptband"))
        self.broker = None

    def consume(self, partition, state):
        return [self.script, self.broker.address, "lines", str(partition), "answers", state,
                "--check", "--save-every", "0.2"]

    def checkpoint(self, state):
        if not os.path.exists(state):
            return None
        told = run([self.env["ADAPTBAND"], "--print-checkpoint", "--state", state])
        assert told.returncode == 0, told.stderr
        return int(told.stdout) if told.stdout.strip() else None

    def produce(self, lines):
        made = run(["kcat", "-P", "-q", "-b", self.broker.address, "-t", "lines", "-K", " "],
                   input="".join(line + "\n" for line in lines))
        assert made.returncode == 0, made.stderr

    def read(self, topic):
        """Every message: (partition, key, value, offset), in each partition's order."""
        got = run(["kcat", "-C", "-q", "-b", self.broker.address, "-t", topic, "-o", "beginning",
                   "-e", "-f", "%p %o %k %s\\n"])
        assert got.returncode == 0, got.stderr
        messages = []
        for line in got.stdout.splitlines():
            partition, offset, key, value = line.split(" ", 3)
            messages.append((int(partition), key, value, int(offset)))
        return messages

    def main(self, jars):
        started = time.monotonic()
        self.broker = Broker(self.folder, jars)
        self.broker.start()
        self.broker.create("lines")
        self.broker.create("answers")
        print("broker up and topics made in %.1f s" % (time.monotonic() - started))
        lines = input_lines()
        half = LINES // 2
        self.produce(lines[:half])

        consumers = {p: Consumer(self, p, os.path.join(self.folder, "here")) for p in range(PARTITIONS)}
        victim = consumers[VICTIM]
        end = time.monotonic() + DEADLINE
        while self.checkpoint(victim.state) is None:
            assert time.monotonic() < end, "no checkpoint saved by consumer %d" % VICTIM
            time.sleep(0.05)

        # A second consumer on a state in use: refused by the lock, nothing written.
        second = run(self.consume(LOCKED, consumers[LOCKED].state), env=self.env,
                     cwd=consumers[LOCKED].folder)
        assert second.returncode == 2, (second.returncode, second.stderr)
        assert "is in use by another process" in second.stderr, second.stderr

        # The rest while consumers run: a kill and a move while lines flow.
        producer = subprocess.Popen(["kcat", "-P", "-q", "-b", self.broker.address, "-t", "lines",
                                     "-K", " "], stdin=subprocess.PIPE, text=True)
        chunks = [lines[i:i + 1000] for i in range(half, LINES, 1000)]
        killed_at = None
        kill_chunk = random.Random().randrange(8, 25)  # a moment of its own each run
        for number, chunk in enumerate(chunks):
            producer.stdin.write("".join(line + "\n" for line in chunk))
            producer.stdin.flush()
            time.sleep(0.03)
            if number == kill_chunk:
                time.sleep(random.Random().uniform(0, 0.2))
                os.kill(victim.adaptband_pid(), signal.SIGKILL)
                status = victim.process.wait(timeout=DEADLINE)
                assert status == 128 + signal.SIGKILL, status
                killed_at = self.checkpoint(victim.state)
                consumers[VICTIM] = Consumer(self, VICTIM, victim.folder)
            if number == 30:
                # A rebalance: the partition's consumer stopped, its state moved.
                assert consumers[MOVED].stop() == 0
                elsewhere = os.path.join(self.folder, "elsewhere")
                os.makedirs(elsewhere)
                shutil.copy2(consumers[MOVED].state, elsewhere)
                consumers[MOVED] = Consumer(self, MOVED, elsewhere)
        producer.stdin.close()
        assert producer.wait(timeout=DEADLINE) == 0

        inputs = self.read("lines")
        last = {p: max(o for q, _, _, o in inputs if q == p) for p in range(PARTITIONS)}
        assert len(inputs) == LINES
        assert killed_at is not None and killed_at < last[VICTIM], (killed_at, last[VICTIM])
        end = time.monotonic() + DEADLINE
        for p, consumer in consumers.items():
            while self.checkpoint(consumer.state) != last[p]:
                assert consumer.process.poll() is None, "consumer %d ended" % p
                assert time.monotonic() < end, "consumer %d did not reach offset %d" % (p, last[p])
                time.sleep(0.1)
        for p, consumer in consumers.items():
            assert consumer.stop() == 0, p
        self.check(inputs, self.read("answers"), killed_at)
        print("passed in %.1f s" % (time.monotonic() - started))

    def check(self, inputs, answers, killed_at):
        partition_of = {}
        lines_of = collections.defaultdict(list)
        offsets = collections.defaultdict(set)
        for partition, key, value, offset in inputs:
            assert partition_of.setdefault(key, partition) == partition, key
            lines_of[key].append("%s %s %d" % (key, value, offset))
            offsets[partition].add(offset)
        first = {}  # (partition, input offset) -> the answer's value
        top = collections.defaultdict(lambda: -1)
        answered = collections.defaultdict(list)
        twice = 0
        for partition, key, value, _ in answers:
            assert partition_of[key] == partition, (key, partition)
            offset = int(value.split()[2])
            if offset <= top[partition]:
                # Seen again: only the crashed consumer's answers after its checkpoint.
                assert partition == VICTIM and offset > killed_at, (partition, offset, killed_at)
                assert first[(partition, offset)] == value, (partition, offset)
                twice += 1
                continue
            top[partition] = offset
            first[(partition, offset)] = value
            answered[key].append("%s %s" % (key, value))
        for partition in range(PARTITIONS):
            got = {o for (p, o) in first if p == partition}
            assert got == offsets[partition], "partition %d: %d lines, %d answered" % (
                partition, len(offsets[partition]), len(got))
        print("killed at checkpoint %d: %d answers after it answered again, the same bytes" %
              (killed_at, twice))

        adaptband = self.env["ADAPTBAND"]

        def alone(key):
            one = run([adaptband, "--keyed", "--check"], input="".join(l + "\n" for l in lines_of[key]))
            assert one.returncode == 0, one.stderr
            return key, one.stdout.splitlines()

        with concurrent.futures.ThreadPoolExecutor(4) as pool:
            for key, expected in pool.map(alone, sorted(lines_of)):
                assert answered[key] == expected, "key %s: answers differ" % key
        assert len(lines_of) == KEYS


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    bin_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if java_major() < 17:
        skip("no Java 17 or later (tools/install-deps --kafka installs it)")
    if shutil.which("kcat") is None:
        skip("no kcat (tools/install-deps --kafka installs it)")
    jars = jar_folder()
    if not glob.glob(os.path.join(jars, "kafka_2.13-*.jar")):
        skip("no Kafka jars in %s (tools/install-deps --kafka fetches them)" % jars)
    folder = tempfile.mkdtemp(prefix="kafka_test.")
    test = Test(bin_dir, source_dir, folder)
    try:
        test.main(jars)
    finally:
        if test.broker is not None:
            test.broker.stop()
        if os.environ.get("KAFKA_TEST_KEEP"):
            print("kept " + folder)
        else:
            shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
