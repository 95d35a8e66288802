#!/usr/bin/env python3
"""The archive's pages in a real browser: headless Chromium, driven through
chromedriver's WebDriver HTTP interface with nothing but the standard
library, against a sandboxed server. Each case below is checked apart and
reported by name: a search with paging, a view, a UTF-8 title, search texts
that try to inject markup or script, a folder listing and a file with a
blank in its name. Screenshots of the search form and of a result page are
left in the output folder.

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
        self.webdocs = os.path.join(main, "webdocs")
        os.makedirs(self.webdocs)
        os.makedirs(os.path.join(root, "data"))
        for name in ("searchForm.htm", "default.html", "dvlban1.gif"):
            shutil.copy(os.path.join(source, "webdocs", name), os.path.join(self.webdocs, name))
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


FORM_TITLE = "Docuvelle - Search the archive"
UTF8_TITLE = "M\u00fcller Stra\u00dfe \u20ac"
SPACED_FILE = ("sub", "my file.txt", "A file with a blank in its name.")

# Search texts that try to break out of the search field or into the page.
# Each must come back in the field exactly as typed, and nothing may run.
HOSTILE_TEXTS = [
    "%%header onfocus=document.title=1337 autofocus x",
    "%%results<script>document.title=1337</script>",
    "%%results%%header",
    '" autofocus onfocus="document.title=1337',
    "' autofocus onfocus='document.title=1337",
    "<script>document.title=1337</script>",
    '"><img src=x onerror="document.title=1337">',
    "</textarea></title><svg onload=document.title=1337>",
    "&amp; &#x3c; &lt;b&gt; 100%",
]


def finished_download(folder):
    """The first downloaded file that is complete, or None. The browser
    writes into hidden or ".crdownload" files and renames them at the end."""
    for name in sorted(os.listdir(folder)):
        if not name.startswith(".") and not name.endswith(".crdownload"):
            return os.path.join(folder, name)
    return None


def body_text(browser):
    return browser.script("return document.body ? document.body.innerText : ''")


def expect(condition, message):
    if not condition:
        raise Failure(message)


def click_to_new_page(browser, element):
    """Clicks and waits until another page has loaded in the window."""
    browser.script("window.leftBehind = true")
    browser.click(element)
    wait_for("the next page", lambda: browser.script(
        "return window.leftBehind !== true && document.readyState === 'complete'"))


def search_url(text, **parameters):
    query = {"searchStr": text}
    query.update(parameters)
    return "searcher?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote)


def search_through_form(browser, server, text, page_size):
    browser.open(server.url("searcher?start=1"))
    browser.type(browser.wait_find("the search field", "css selector", "input[name=searchStr]"), text)
    browser.type(browser.find("css selector", "input[name=maxResults]"), str(page_size))
    click_to_new_page(browser, browser.find("css selector", "button[type=submit]"))


def result_links(browser):
    return browser.script(
        "return Array.from(document.querySelectorAll('section.results a[onclick*=\"viewDoc(\"]'))"
        ".map(function (link) { return link.textContent.trim(); })")


def lines_per_result(browser):
    """How many lines of the result list each result takes, on average."""
    return browser.script("""
        var list = document.querySelector('section.results pre + pre');
        var results = list.querySelectorAll('a').length;
        var line = parseFloat(getComputedStyle(list).lineHeight);
        return results ? list.getBoundingClientRect().height / line / results : 0;""")


def case_search_and_paging(browser, server, output):
    browser.open(server.url("searcher?start=1"))
    browser.screenshot(os.path.join(output, "search-form.png"))
    search_through_form(browser, server, "Harbour", 2)
    summary = "Docuvelle found 3 document(s) matching:"
    expect(summary in body_text(browser), "no summary of three documents:\n" + body_text(browser))
    expect(result_links(browser) == ["Harbour report one", "Harbour report two"],
           "page 1 lists %r" % result_links(browser))
    # A result is its id, title and date on one line, two at most.
    expect(lines_per_result(browser) <= 2.2, "a result takes %.1f lines" % lines_per_result(browser))
    browser.screenshot(os.path.join(output, "search-results.png"))

    # The link to page 2 goes through getPage: the form comes back with
    # pageNum 1 and the third-ranked document.
    page_link = browser.find("xpath", "//section[@class='results']//a[b='2']")
    expect(page_link, "no link to page 2")
    click_to_new_page(browser, page_link)
    expect(browser.script("return document.searcher.pageNum.value") == "1", "pageNum is not 1 on page 2")
    expect(result_links(browser) == ["Harbour report three"], "page 2 lists %r" % result_links(browser))
    expect(summary in body_text(browser), "page 2 lacks the summary")
    expect(browser.script("return document.searcher.searchStr.value") == "Harbour",
           "the query was not written back into the form")


def case_view(browser, server, output):
    browser.open(server.url(search_url("Harbour", maxResults="1")))
    link = browser.find("xpath", "//section[@class='results']//a[contains(@onclick, 'viewDoc(')]")
    expect(link, "no view link")
    browser.click(link)
    # The view link goes through viewDoc and brings the PDF.
    pdf = wait_for("the PDF", lambda: finished_download(os.path.join(output, "downloads")))
    with open(pdf, "rb") as received:
        start = received.read(5)
    expect(start == b"%PDF-", "the view did not bring a PDF: %r starts %r" % (pdf, start))
    # The link calls viewDoc from onclick and from href; the document is
    # still converted only once. (The server answers one request at a time:
    # once this request is answered, a second view would have been logged.)
    http_request(server.port, "GET", "/default.html")
    with open(os.path.join(server.root, "Docuvelle Log.txt"), encoding="latin-1") as log:
        conversions = log.read().count(" converted to ")
    expect(conversions == 1, "the view link converted the document %d times" % conversions)


def case_utf8_title(browser, server, output):
    typed = "chronicle " + UTF8_TITLE
    search_through_form(browser, server, typed, 10)
    expect(result_links(browser) == [UTF8_TITLE], "the result lists %r" % result_links(browser))
    expect(browser.script("return document.searcher.searchStr.value") == typed,
           "the search field holds %r" % browser.script("return document.searcher.searchStr.value"))
    expect('= "%s".' % typed in body_text(browser), "the summary lacks the typed text:\n" + body_text(browser))


def page_structure(browser):
    """What an injection would change: title, scripts, images, the search
    field's attributes."""
    return browser.script("""
        return [document.title,
                document.scripts.length,
                document.images.length,
                document.querySelectorAll('svg, textarea').length,
                document.searcher.searchStr.getAttributeNames().sort().join(' ')];""")


def alert_open(browser):
    try:
        browser.call("GET", "/alert/text")
        return True
    except Failure:
        return False


def case_hostile_search_texts(browser, server, output):
    browser.open(server.url(search_url("harmless")))
    expected = page_structure(browser)
    expect(expected[0] == FORM_TITLE, "the result page is titled %r" % expected[0])
    problems = []
    for text in HOSTILE_TEXTS:
        browser.open(server.url(search_url(text)))
        if alert_open(browser):
            browser.call("POST", "/alert/dismiss", {})
            problems.append("%r opened an alert" % text)
            continue
        structure = page_structure(browser)
        if structure != expected:
            problems.append("%r changed the page: %r" % (text, structure))
        value = browser.script("return document.searcher.searchStr.value")
        if value != text:
            problems.append("%r shows as %r in the search field" % (text, value))
        if '= "%s".' % text not in body_text(browser):
            problems.append("%r is not shown as typed in the summary" % text)
    expect(not problems, "\n  ".join(problems))


def case_listing(browser, server, output):
    folder = SPACED_FILE[0]
    browser.open(server.url(folder))
    title = browser.script("return document.title")
    expect(title == "Directory listing of /" + folder, "the listing is titled %r" % title)


def case_file_with_a_blank(browser, server, output):
    folder, name, content = SPACED_FILE
    browser.open(server.url(folder))
    link = browser.find("xpath", "//a[contains(., '%s')]" % name)
    expect(link, "the listing of /%s has no link to %r" % (folder, name))
    click_to_new_page(browser, link)
    expect(body_text(browser).strip() == content, "the link to %r brought %r" % (name, body_text(browser)[:200]))


CASES = [
    ("search and paging", case_search_and_paging),
    ("view", case_view),
    ("UTF-8 title", case_utf8_title),
    ("hostile search texts", case_hostile_search_texts),
    ("listing", case_listing),
    ("file with a blank", case_file_with_a_blank),
]


def run(browser, server, output):
    """Runs every case; the names of those that failed."""
    failed = []
    for name, case in CASES:
        try:
            case(browser, server, output)
            print("passed: " + name)
        except Failure as failure:
            print("FAILED: %s: %s" % (name, failure))
            failed.append(name)
    return failed


def fill_archive(server):
    # Each matches "Harbour" once: they are ranked by id.
    for number in ("one", "two", "three"):
        server.submit("Harbour report " + number, document("harbour report " + number))
    server.submit(UTF8_TITLE, document("chronicle of the street"))
    folder, name, content = SPACED_FILE
    os.makedirs(os.path.join(server.webdocs, folder))
    with open(os.path.join(server.webdocs, folder, name), "w") as out:
        out.write(content)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--server", required=True, help="the Docuvelle program")
    parser.add_argument("--source", required=True, help="the source tree (for webdocs/)")
    parser.add_argument("--output", required=True, help="folder for the screenshots and downloads")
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
        fill_archive(server)
        # The server indexes everything queued before it stops.
        server.stop()
        server.start()
        browser = Browser(arguments.chromium, arguments.chromedriver, root, os.path.join(output, "downloads"))
        failed = run(browser, server, output)
        print("screenshots in " + output)
        if failed:
            print("FAILED cases: " + ", ".join(failed))
            return 1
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
