#!/usr/bin/env python3
"""The search pages in a real browser: headless Chromium, driven through
chromedriver's WebDriver HTTP interface with nothing but the standard
library, opens the search form of a sandboxed server, types a query,
submits it, follows a page link and a view link, and receives the PDF.
A screenshot of the result page is left in the output folder.

Exit status: 0 passed, 1 failed, 77 skipped (no Chromium on this machine).
"""

import argparse
import base64
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.parse

SKIPPED = 77
WAIT_SECONDS = 60
ELEMENT_KEY = "element-6066-11e4-a52e-4f735466cecf"


class Failure(Exception):
    pass


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for(what, condition):
    """Polls the condition until it gives a true value; fails after a while."""
    deadline = time.monotonic() + WAIT_SECONDS
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Failure("gave up waiting for " + what)
        time.sleep(0.1)


def port_open(port):
    try:
        with socket.create_connection(("127.0.0.1", port), timeout=1):
            return True
    except OSError:
        return False


def http_request(port, method, target, body=None):
    connection = http.client.HTTPConnection("127.0.0.1", port, timeout=30)
    try:
        connection.request(method, target, body=body)
        response = connection.getresponse()
        return response.status, response.read()
    finally:
        connection.close()


def document(words):
    return ("%!PS\n%%(TX) " + words + "\n/Helvetica findfont 22 scalefont setfont 72 700 moveto (" + words +
            ") show showpage\n").encode()


class Server:
    """The real server in a sandbox: registry file, main folder with the
    project's web documents, data folder; the log lands in the sandbox."""

    def __init__(self, program, source, root):
        self.program = program
        self.root = root
        self.port = free_port()
        main = os.path.join(root, "main")
        os.makedirs(os.path.join(main, "webdocs"))
        os.makedirs(os.path.join(root, "data"))
        for name in ("searchForm.htm", "default.html", "dvlban1.gif"):
            shutil.copy(os.path.join(source, "webdocs", name), os.path.join(main, "webdocs", name))
        self.registry = os.path.join(root, "registry.reg")

        def text(value):
            return '"' + value.replace("\\", "\\\\").replace('"', '\\"') + '"'

        with open(self.registry, "w") as out:
            out.write("Windows Registry Editor Version 5.00\n\n"
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Tarnwick Software\\Docuvelle\\Server]\n"
                      '"MainPath"=' + text(main) + "\n"
                      '"DataPath"=' + text(os.path.join(root, "data")) + "\n"
                      '"GSPath"="/usr/share/ghostscript"\n'
                      '"PortNumber"=dword:00000050\n"FileId"=dword:00000001\n"FirstTime"=dword:00000001\n')
        self.process = None

    def start(self):
        environment = dict(os.environ, DOCUVELLE_REGISTRY=self.registry)
        self.output = open(os.path.join(self.root, "server.out"), "ab")
        self.process = subprocess.Popen([self.program, "-port", str(self.port)], cwd=self.root, env=environment,
                                        stdout=self.output, stderr=subprocess.STDOUT)
        wait_for("the server to listen", lambda: port_open(self.port) or self.process.poll() is not None)
        if self.process.poll() is not None:
            raise Failure("the server did not start")

    def stop(self):
        if self.process is None:
            return
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(timeout=WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.output.close()
        self.process = None

    def submit(self, title, body):
        status, reply = http_request(self.port, "POST", "/indexer?title=" + urllib.parse.quote(title), body)
        if status != 200 or b"Document Id:" not in reply:
            raise Failure("submission refused: %d %r" % (status, reply[:200]))

    def url(self, target):
        return "http://127.0.0.1:%d/%s" % (self.port, target)


class Browser:
    """A chromedriver session of headless Chromium."""

    def __init__(self, chromium, chromedriver, root, downloads):
        self.port = free_port()
        self.log = open(os.path.join(root, "chromedriver.log"), "wb")
        self.driver = subprocess.Popen([chromedriver, "--port=%d" % self.port], stdout=self.log,
                                       stderr=subprocess.STDOUT)
        wait_for("chromedriver", lambda: port_open(self.port))
        options = {
            "binary": chromium,
            "args": ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--window-size=1280,1000", "--user-data-dir=" + os.path.join(root, "profile")],
            "prefs": {"download.default_directory": downloads, "download.prompt_for_download": False,
                      "plugins.always_open_pdf_externally": True},
        }
        self.session = None
        reply = self.call("POST", "/session", {"capabilities": {"alwaysMatch": {"goog:chromeOptions": options}}})
        self.session = reply["sessionId"]

    def call(self, method, path, payload=None):
        if self.session is not None:
            path = "/session/" + self.session + path
        body = None if payload is None else json.dumps(payload)
        connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        try:
            connection.request(method, path, body=body, headers={"Content-Type": "application/json"})
            response = connection.getresponse()
            answer = json.loads(response.read() or b"{}")
        finally:
            connection.close()
        value = answer.get("value")
        if response.status != 200:
            raise Failure("WebDriver %s %s: %s" % (method, path, value))
        return value

    def open(self, url):
        self.call("POST", "/url", {"url": url})

    def find(self, using, selector):
        elements = self.call("POST", "/elements", {"using": using, "value": selector})
        return elements[0][ELEMENT_KEY] if elements else None

    def wait_find(self, what, using, selector):
        return wait_for(what, lambda: self.find(using, selector))

    def type(self, element, text):
        self.call("POST", "/element/%s/clear" % element, {})
        self.call("POST", "/element/%s/value" % element, {"text": text})

    def click(self, element):
        self.call("POST", "/element/%s/click" % element, {})

    def script(self, code, *args):
        return self.call("POST", "/execute/sync", {"script": code, "args": list(args)})

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.call("GET", "/screenshot")))

    def close(self):
        try:
            if self.session is not None:
                self.call("DELETE", "")
        finally:
            self.session = None
            self.driver.terminate()
            try:
                self.driver.wait(timeout=WAIT_SECONDS)
            except subprocess.TimeoutExpired:
                self.driver.kill()
                self.driver.wait()
            self.log.close()


def finished_download(folder):
    """The first downloaded file that is complete, or None. The browser
    writes into hidden or ".crdownload" files and renames them at the end."""
    for name in sorted(os.listdir(folder)):
        if not name.startswith(".") and not name.endswith(".crdownload"):
            return os.path.join(folder, name)
    return None


def run(browser, server, output):
    # The form, a query typed into it, three results of one a page.
    browser.open(server.url("searcher?start=1"))
    browser.type(browser.wait_find("the search field", "css selector", "input[name=searchStr]"), "Harbour")
    browser.type(browser.find("css selector", "input[name=maxResults]"), "1")
    browser.click(browser.find("css selector", "button[type=submit]"))
    summary = "Docuvelle found 3 document(s) matching:"
    wait_for("the result page", lambda: summary in browser.script("return document.body.innerText"))

    # The link to page 2 goes through getPage: the form comes back with
    # pageNum 1 and the second-ranked document.
    browser.click(browser.wait_find("the page link", "xpath", "//section[@class='results']//a[b='2']"))
    wait_for("page 2", lambda: browser.script(
        "return document.searcher.pageNum.value == '1' && document.body.innerText.includes('Harbour report two')"))
    text = browser.script("return document.body.innerText")
    for expected in (summary, " 1 2 3"):
        if expected not in text:
            raise Failure("page 2 lacks %r:\n%s" % (expected, text))
    if "Harbour report one" in text or "Harbour report three" in text:
        raise Failure("page 2 shows another page's documents:\n" + text)
    if browser.script("return document.searcher.searchStr.value") != "Harbour":
        raise Failure("the query was not written back into the form")
    browser.screenshot(os.path.join(output, "search-results.png"))

    # The view link goes through viewDoc and brings the PDF.
    browser.click(browser.find("xpath", "//section[@class='results']//a[contains(@onclick, 'viewDoc(')]"))
    downloads = os.path.join(output, "downloads")
    pdf = wait_for("the PDF", lambda: finished_download(downloads))
    with open(pdf, "rb") as received:
        start = received.read(5)
    if start != b"%PDF-":
        raise Failure("the view did not bring a PDF: %r starts %r" % (pdf, start))
    # The link calls viewDoc from onclick and from href; the document is
    # still converted only once. (The server answers one request at a time:
    # once this request is answered, a second view would have been logged.)
    http_request(server.port, "GET", "/default.html")
    with open(os.path.join(server.root, "Docuvelle Log.txt"), encoding="latin-1") as log:
        conversions = log.read().count(" converted to ")
    if conversions != 1:
        raise Failure("the view link converted the document %d times" % conversions)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--server", required=True, help="the Docuvelle program")
    parser.add_argument("--source", required=True, help="the source tree (for webdocs/)")
    parser.add_argument("--output", required=True, help="folder for the screenshot")
    parser.add_argument("--chromium", default="/usr/bin/chromium")
    parser.add_argument("--chromedriver", default="/usr/bin/chromedriver")
    arguments = parser.parse_args()

    for program in (arguments.chromium, arguments.chromedriver):
        if not (os.path.isfile(program) and os.access(program, os.X_OK)):
            print("skipped: %s is not installed" % program)
            return SKIPPED

    output = os.path.abspath(arguments.output)
    shutil.rmtree(output, ignore_errors=True)
    os.makedirs(os.path.join(output, "downloads"))
    root = tempfile.mkdtemp(prefix="docuvelle-browser-")
    server = Server(os.path.abspath(arguments.server), os.path.abspath(arguments.source), root)
    browser = None
    try:
        server.start()
        # Each matches the query once: they are ranked by id.
        for number in ("one", "two", "three"):
            server.submit("Harbour report " + number, document("harbour report " + number))
        # The server indexes everything queued before it stops.
        server.stop()
        server.start()
        browser = Browser(arguments.chromium, arguments.chromedriver, root, os.path.join(output, "downloads"))
        run(browser, server, output)
        print("passed; screenshot: " + os.path.join(output, "search-results.png"))
        return 0
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    finally:
        if browser is not None:
            browser.close()
        server.stop()
        shutil.rmtree(root, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
