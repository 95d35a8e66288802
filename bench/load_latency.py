#!/usr/bin/env python3
"""Latency of a normal client while hostile clients load the server, and
static-file throughput side by side with nginx.

  bench/load_latency.py --server build/server/shell/Docuvelle \
      [--baseline /path/to/older/Docuvelle] [--seconds 20] [--nginx]

Hostile load (each program in its own sandbox, one after the other in the
same run): 100 slow readers (each asks for a 1 MiB file and reads 1 KiB a
second), 200 trickling clients (one request byte every 200 ms), and 2 views
of documents that loop for ever. Meanwhile a normal client asks for a 1 KiB
file, one request after the other; its p50/p99 latency and its failures
(no reply within 5 s, or not a 200) are printed.

With --view FILE the server converts FILE (a PostScript document) to PDF
five times and so does the gs command line; the medians and their ratio
are printed.

With --nginx (needs the Debian packages nginx and wrk; installed when
missing) the same 1 KiB and 1 MiB files are fetched with wrk, 16 and 64
clients, from our server and from nginx (one worker, access log on,
Connection: close), and the ratio is printed.
"""
import argparse
import asyncio
import logging
import os
import shutil
import signal
import socket
import statistics
import subprocess
import sys
import tempfile
import time

from docuvelle_sandbox import free_port, wait_for_port, write_registry


class Sandbox:
    def __init__(self, program):
        self.root = tempfile.mkdtemp(prefix="dv-load-bench-")
        self.web = os.path.join(self.root, "main", "webdocs")
        self.data = os.path.join(self.root, "data")
        os.makedirs(self.web)
        os.makedirs(self.data)
        with open(os.path.join(self.web, "small.txt"), "wb") as f:
            f.write(b"s" * 1024)
        with open(os.path.join(self.web, "big.bin"), "wb") as f:
            f.write(b"b" * (1 << 20))
        for n in (1, 2):
            with open(os.path.join(self.data, "%d.ps" % n), "w") as f:
                f.write("%!PS\n{ } loop\n")
        self.registry = os.path.join(self.root, "registry.reg")
        write_registry(self.registry, os.path.join(self.root, "main"), self.data, 3)
        self.port = free_port()
        env = dict(os.environ, DOCUVELLE_REGISTRY=self.registry)
        self.process = subprocess.Popen([program, "-port", str(self.port)], cwd=self.root, env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if not wait_for_port(self.port):
            raise RuntimeError("server did not start: " + program)

    def close(self):
        self.process.send_signal(signal.SIGKILL)
        self.process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


async def slow_reader(port, stop):
    try:
        reader, writer = await asyncio.open_connection("127.0.0.1", port)
        writer.write(b"GET /big.bin HTTP/1.0\r\n\r\n")
        while not stop.is_set():
            if not await reader.read(1024):
                break
            await asyncio.sleep(1)
        writer.close()
    except OSError:
        pass


async def trickler(port, stop):
    request = b"GET /small.txt HTTP/1.0\r\n\r\n"
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            for i in range(len(request)):
                if stop.is_set():
                    break
                writer.write(request[i:i + 1])
                await asyncio.sleep(0.2)
            await reader.read()
            writer.close()
        except OSError:
            await asyncio.sleep(0.2)


async def viewer(port, document, stop):
    while not stop.is_set():
        try:
            reader, writer = await asyncio.open_connection("127.0.0.1", port)
            writer.write(("GET /searcher_%d.pdfwrite HTTP/1.0\r\n\r\n" % document).encode())
            await reader.read()
            writer.close()
        except OSError:
            await asyncio.sleep(0.2)


async def normal_client(port, seconds):
    latencies, failures = [], 0
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        started = time.perf_counter()
        try:
            reader, writer = await asyncio.wait_for(asyncio.open_connection("127.0.0.1", port), 5)
            writer.write(b"GET /small.txt HTTP/1.0\r\n\r\n")
            reply = await asyncio.wait_for(reader.read(), 5)
            writer.close()
            if reply.startswith(b"HTTP/1.0 200"):
                latencies.append(time.perf_counter() - started)
            else:
                failures += 1
        except (OSError, asyncio.TimeoutError):
            failures += 1
        await asyncio.sleep(0.01)
    return latencies, failures


async def hostile_run(port, seconds):
    stop = asyncio.Event()
    load = [asyncio.create_task(slow_reader(port, stop)) for _ in range(100)]
    load += [asyncio.create_task(trickler(port, stop)) for _ in range(200)]
    load += [asyncio.create_task(viewer(port, n, stop)) for n in (1, 2)]
    await asyncio.sleep(1)
    latencies, failures = await normal_client(port, seconds)
    stop.set()
    for task in load:
        task.cancel()
    await asyncio.gather(*load, return_exceptions=True)
    return latencies, failures


def percentile(values, fraction):
    if not values:
        return float("nan")
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * len(ordered)))]


def ensure_packages(*packages):
    missing = [p for p in packages if shutil.which(p) is None]
    if missing:
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                       stdout=subprocess.DEVNULL)


def wrk(port, path, clients, seconds):
    out = subprocess.run(["wrk", "--latency", "-t2", "-c%d" % clients, "-d%ds" % seconds, "-H", "Connection: close",
                          "http://127.0.0.1:%d%s" % (port, path)], capture_output=True, text=True).stdout
    if "Non-2xx" in out:
        raise RuntimeError("wrk saw failed requests on port %d%s:\n%s" % (port, path, out))
    rate = float(next(line.split()[1] for line in out.splitlines() if line.startswith("Requests/sec")))
    p99 = next(line.split()[1] for line in out.splitlines() if line.strip().startswith("99%"))
    return rate, p99


def start_nginx(web):
    root = tempfile.mkdtemp(prefix="dv-nginx-")
    port = free_port()
    config = os.path.join(root, "nginx.conf")
    with open(config, "w") as f:
        # The sandbox is readable by its owner only; nginx's worker must be
        # able to read it too.
        user = "user root root; " if os.geteuid() == 0 else ""
        f.write("%sworker_processes 1; daemon off; pid %s/nginx.pid; error_log %s/error.log;\n" % (user, root, root))
        f.write("events { worker_connections 1024; }\n")
        f.write("http { access_log %s/access.log; keepalive_timeout 0;\n" % root)
        f.write("  client_body_temp_path %s; proxy_temp_path %s; fastcgi_temp_path %s; uwsgi_temp_path %s; "
                "scgi_temp_path %s;\n" % ((root,) * 5))
        f.write("  server { listen 127.0.0.1:%d; root %s; } }\n" % (port, web))
    process = subprocess.Popen(["nginx", "-c", config, "-p", root], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    time.sleep(0.5)
    return process, port, root


def main():
    # A hostile client writing to a connection the server dropped is
    # expected; asyncio would warn about each such write.
    logging.getLogger("asyncio").setLevel(logging.CRITICAL)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--baseline")
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--nginx", action="store_true")
    parser.add_argument("--view")
    args = parser.parse_args()

    for label, program in (("baseline", args.baseline), ("server", args.server)):
        if not program:
            continue
        sandbox = Sandbox(os.path.abspath(program))
        try:
            latencies, failures = asyncio.run(hostile_run(sandbox.port, args.seconds))
        finally:
            sandbox.close()
        print("%-8s under hostile load: %d answered, %d failed, p50 %.1f ms, p99 %.1f ms"
              % (label, len(latencies), failures, 1000 * percentile(latencies, 0.5),
                 1000 * percentile(latencies, 0.99)))

    if args.view:
        sandbox = Sandbox(os.path.abspath(args.server))
        try:
            shutil.copy(args.view, os.path.join(sandbox.data, "3.ps"))
            ours, theirs = [], []
            for _ in range(5):
                started = time.perf_counter()
                with socket.create_connection(("127.0.0.1", sandbox.port)) as s:
                    s.sendall(b"GET /searcher_3.pdfwrite HTTP/1.0\r\n\r\n")
                    reply = b""
                    while True:
                        piece = s.recv(1 << 16)
                        if not piece:
                            break
                        reply += piece
                ours.append(time.perf_counter() - started)
                if b"%PDF-" not in reply:
                    raise RuntimeError("the view failed: " + reply[:200].decode(errors="replace"))
                started = time.perf_counter()
                subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sPAPERSIZE=a4",
                                "-sOutputFile=" + os.path.join(sandbox.root, "gs.pdf"), args.view], check=True)
                theirs.append(time.perf_counter() - started)
            print("view to PDF: ours %.0f ms, gs command line %.0f ms (medians of 5), ratio %.2f"
                  % (1000 * statistics.median(ours), 1000 * statistics.median(theirs),
                     statistics.median(theirs) / statistics.median(ours)))
        finally:
            sandbox.close()

    if args.nginx:
        ensure_packages("nginx", "wrk")
        sandbox = Sandbox(os.path.abspath(args.server))
        nginx, nginx_port, nginx_root = start_nginx(sandbox.web)
        try:
            for path in ("/small.txt", "/big.bin"):
                for clients in (16, 64):
                    ours = wrk(sandbox.port, path, clients, 10)
                    theirs = wrk(nginx_port, path, clients, 10)
                    print("%-10s %2d clients: ours %.0f requests/s (p99 %s), nginx %.0f requests/s (p99 %s), "
                          "ratio %.2f" % (path, clients, ours[0], ours[1], theirs[0], theirs[1], ours[0] / theirs[0]))
        finally:
            nginx.send_signal(signal.SIGTERM)
            nginx.wait()
            shutil.rmtree(nginx_root, ignore_errors=True)
            sandbox.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
