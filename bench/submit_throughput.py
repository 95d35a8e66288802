#!/usr/bin/env python3
"""Documents per second through docuvelle-submit, end to end: from the
start of the submit command until a keyword search finds every document.

Starts the server in a sandbox (temporary folder, DOCUVELLE_REGISTRY, a
free port), makes PDFs of 1 and of 10 pages with the interpreter's PDF
writer (through the server's own "--convert"), each carrying a word of its
own on every page, submits them with one docuvelle-submit call per batch,
and asks the search page until each document's word is found. Making the
PDFs is not timed.

  bench/submit_throughput.py --server build/server/shell/Docuvelle \
      --submit build/submit/docuvelle-submit [--docs 20] [--pages 1,10]
"""
import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

from docuvelle_sandbox import free_port, wait_for_port, write_registry

HERE = os.path.dirname(os.path.abspath(__file__))


def letters(number):
    """A word of letters only (the indexer splits words at digits)."""
    word = ""
    for _ in range(6):
        word += chr(ord("a") + number % 26)
        number //= 26
    return "zq" + word


def make_pdf(server, folder, name, word, pages):
    source = os.path.join(folder, name + ".ps")
    with open(source, "w") as f:
        f.write("%!PS\n/Helvetica findfont 12 scalefont setfont\n")
        for page in range(pages):
            f.write("72 720 moveto (Page %d of the document about %s) show\n" % (page + 1, word))
            for line in range(40):
                f.write("72 %d moveto (filler line %d with ordinary words of a report) show\n" % (700 - 15 * line, line))
            f.write("showpage\n")
    target = os.path.join(folder, name + ".pdf")
    subprocess.run([server, "--convert", "/usr/share/ghostscript", "pdfwrite", source, target],
                   cwd=folder, check=True, stdout=subprocess.DEVNULL)
    os.remove(source)
    return target


def http_get(port, target):
    with socket.create_connection(("127.0.0.1", port), timeout=30) as s:
        s.sendall(("GET %s HTTP/1.0\r\n\r\n" % target).encode())
        reply = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                return reply.decode("latin-1")
            reply += chunk


def found(port, word, doc_id):
    page = http_get(port, "/searcher?searchStr=%s&SubmitSearch=Search&searchType=Keyword" % word)
    return ("viewDoc(%d)" % doc_id) in page


def run_batch(args, port, folder, pages, first_number):
    documents = []
    for i in range(args.docs):
        word = letters(first_number + i)
        documents.append((make_pdf(args.server, folder, "doc%d_%d" % (pages, i), word, pages), word))
    started = time.monotonic()
    submit = subprocess.run([args.submit, "--server", "http://127.0.0.1:%d" % port] + [d[0] for d in documents],
                            capture_output=True, text=True)
    submitted = time.monotonic()
    if submit.returncode != 0:
        sys.exit("submit failed: " + submit.stderr)
    ids = [int(line.split(": document ")[1].split(",")[0]) for line in submit.stdout.splitlines()]
    waiting = list(zip(ids, [d[1] for d in documents]))
    while waiting:
        waiting = [(doc_id, word) for doc_id, word in waiting if not found(port, word, doc_id)]
        if waiting:
            time.sleep(0.02)
    done = time.monotonic()
    for path, _ in documents:
        os.remove(path)
    return submitted - started, done - started


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--server", required=True)
    parser.add_argument("--submit", required=True)
    parser.add_argument("--docs", type=int, default=20)
    parser.add_argument("--pages", default="1,10")
    args = parser.parse_args()
    args.server = os.path.abspath(args.server)
    args.submit = os.path.abspath(args.submit)

    root = tempfile.mkdtemp(prefix="docuvelle-bench-")
    try:
        main_folder = os.path.join(root, "main")
        data = os.path.join(root, "data")
        os.makedirs(os.path.join(main_folder, "webdocs"))
        os.makedirs(data)
        for page in ("searchForm.htm", "default.html", "dvlban1.gif"):
            shutil.copy(os.path.join(HERE, "..", "webdocs", page), os.path.join(main_folder, "webdocs"))
        registry = os.path.join(root, "registry.reg")
        write_registry(registry, main_folder, data, 1)
        port = free_port()
        env = dict(os.environ, DOCUVELLE_REGISTRY=registry)
        server = subprocess.Popen([args.server, "-port", str(port)], cwd=root, env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for_port(port):
                sys.exit("the server did not start")
            print("docuvelle-submit throughput, %d documents per batch, one submit call per batch" % args.docs)
            print("%-8s %14s %14s %16s %18s" % ("pages", "submit s", "found s", "submitted doc/s", "end-to-end doc/s"))
            number = 0
            for pages in [int(p) for p in args.pages.split(",")]:
                submit_seconds, total_seconds = run_batch(args, port, root, pages, number)
                number += args.docs
                print("%-8d %14.2f %14.2f %16.2f %18.2f" % (pages, submit_seconds, total_seconds,
                                                           args.docs / submit_seconds, args.docs / total_seconds))
        finally:
            server.send_signal(signal.SIGTERM)
            server.wait(timeout=120)
    finally:
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    main()
