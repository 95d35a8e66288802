#!/usr/bin/env python3
"""Documents per second through intake and through the indexer.

Starts each given server program in its own sandbox (temporary folder,
DOCUVELLE_REGISTRY, a free port), submits the same documents one after
the other over loopback, and measures
  - intake: accepted documents per second (a 200 reply each),
  - indexing: documents per second until every entry file is gone.
With two programs (--baseline) both run in the same invocation, one after
the other, and the ratio is printed, since this machine is shared and noisy.

  bench/intake_throughput.py --server build/server/shell/Docuvelle \
      [--baseline /path/to/older/Docuvelle] [--docs 200] [--words 300]
"""
import argparse
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from docuvelle_sandbox import free_port, wait_for_port, write_registry


def make_sandbox(root):
    data = os.path.join(root, "data")
    main = os.path.join(root, "main")
    os.makedirs(os.path.join(main, "webdocs"))
    os.makedirs(data)
    registry = os.path.join(root, "registry.reg")
    write_registry(registry, main, data, 1)
    return data, registry


def submit(port, title, body):
    request = ("POST /indexer?title=%s HTTP/1.0\r\nContent-length: %d\r\n\r\n" % (title, len(body))).encode() + body
    with socket.create_connection(("127.0.0.1", port), timeout=60) as s:
        s.sendall(request)
        reply = b""
        while True:
            piece = s.recv(65536)
            if not piece:
                break
            reply += piece
    return reply.startswith(b"HTTP/1.0 200")


def documents(count, words_per_doc, seed=7):
    rng = random.Random(seed)
    vocabulary = ["w" + "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(3, 9)))
                  for _ in range(5000)]
    weights = [1.0 / (rank + 1) for rank in range(len(vocabulary))]  # Zipf-like
    docs = []
    for n in range(count):
        words = rng.choices(vocabulary, weights, k=words_per_doc)
        lines = ["%%(TX)" + " ".join(words[i:i + 12]) for i in range(0, len(words), 12)]
        docs.append(("%!PS-Adobe-3.0\r\n%title:Document " + str(n) + "\r\n" + "\n".join(lines) + "\n").encode())
    return docs


def run(server, docs):
    root = tempfile.mkdtemp(prefix="dv-intake-bench-")
    try:
        data, registry = make_sandbox(root)
        port = free_port()
        env = dict(os.environ, DOCUVELLE_REGISTRY=registry)
        process = subprocess.Popen([server, "-port", str(port)], cwd=root, env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for_port(port):
                raise RuntimeError("server did not start: " + server)
            start = time.perf_counter()
            accepted = sum(1 for n, body in enumerate(docs) if submit(port, "Doc%d" % n, body))
            intake_seconds = time.perf_counter() - start
            while any(name.endswith(".q") for name in os.listdir(data)):
                time.sleep(0.02)
            indexed_seconds = time.perf_counter() - start
        finally:
            process.send_signal(signal.SIGTERM)
            process.wait(timeout=120)
        return accepted, intake_seconds, indexed_seconds
    finally:
        shutil.rmtree(root, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--docs", type=int, default=200)
    parser.add_argument("--words", type=int, default=300)
    args = parser.parse_args()

    docs = documents(args.docs, args.words)
    results = {}
    for label, program in (("baseline", args.baseline), ("server", args.server)):
        program = program and os.path.abspath(program)
        if not program:
            continue
        accepted, intake, indexed = run(program, docs)
        results[label] = (accepted / intake, accepted / indexed)
        print("%-8s %s: %d/%d accepted, intake %.1f documents/s, indexed %.1f documents/s"
              % (label, program, accepted, len(docs), accepted / intake, accepted / indexed))
    if len(results) == 2:
        print("ratio server/baseline: intake %.2f, indexing %.2f"
              % (results["server"][0] / results["baseline"][0], results["server"][1] / results["baseline"][1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
