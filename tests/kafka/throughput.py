#!/usr/bin/env python3
"""Throughput of tools/kafka-consume through a broker of its own (the one
kafka_test.py starts): 10^5 keyed lines over 1000 keys in 4 partitions,
then 1, 2 and 4 consumers at once, each over one partition from the
beginning to its end (KAFKA_EXIT_AT_END=1), fresh states; prints the lines
a second of each consumer, from its start to its last answer delivered.
A measurement for doc/monitoring.md, never a test.

Usage: throughput.py BIN_DIR SOURCE_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kafka_test  # noqa: E402


def main():
    bin_dir, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    folder = tempfile.mkdtemp(prefix="kafka_throughput.")
    test = kafka_test.Test(bin_dir, source_dir, folder)
    try:
        test.broker = kafka_test.Broker(folder, kafka_test.jar_folder())
        test.broker.start()
        test.broker.create("lines")
        test.produce(kafka_test.input_lines())
        count = {}
        for partition, _, _, _ in test.read("lines"):
            count[partition] = count.get(partition, 0) + 1
        env = dict(test.env, KAFKA_EXIT_AT_END="1")
        for consumers in (1, 2, 4):
            out = "answers%d" % consumers
            test.broker.create(out)
            runs = []
            for p in range(consumers):
                state = os.path.join(folder, "%s.%d.state" % (out, p))
                command = [test.script, test.broker.address, "lines", str(p), out, state, "--check"]
                runs.append((p, time.monotonic(), subprocess.Popen(command, env=env)))
            for p, started, process in runs:
                assert process.wait() == 0
                seconds = time.monotonic() - started
                print("%d consumers: partition %d, %d lines in %.2f s: %.0f lines/s" %
                      (consumers, p, count[p], seconds, count[p] / seconds))
    finally:
        if test.broker is not None:
            test.broker.stop()
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()
