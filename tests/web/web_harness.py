"""What the page test and the browser benchmark share: the tools they need, a
static server for the built page on the loopback address, and the Node driver
that plays runs on the page in headless Chromium (page_driver.mjs)."""

import contextlib
import functools
import http.server
import json
import os
import shutil
import subprocess
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(os.path.dirname(HERE))
DRIVER = os.path.join(HERE, "page_driver.mjs")


def chromium_path():
    return os.environ.get("CPLANE_CHROMIUM") or shutil.which("chromium") or shutil.which("chromium-browser")


def missing_tools(building=False):
    """What is missing to drive the page (and, `building`, to build it), each with
    where it comes from; empty when everything is there."""
    missing = []
    if building and not shutil.which("em++"):
        missing.append("em++ (Debian package emscripten)")
    if not shutil.which("node"):
        missing.append("node (Debian package nodejs)")
    if not chromium_path():
        missing.append("chromium (Debian package chromium, or name it in CPLANE_CHROMIUM)")
    if not os.path.isfile(os.path.join(HERE, "node_modules", "playwright-core", "package.json")):
        missing.append("playwright-core (npm ci in tests/web)")
    return missing


def require_tools(building=False):
    missing = missing_tools(building)
    if missing:
        raise SystemExit("the page test needs: %s; scripts/install-deps test installs them" % "; ".join(missing))


class _QuietHandler(http.server.SimpleHTTPRequestHandler):
    # WebAssembly is compiled while it streams in only when served as such.
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{".wasm": "application/wasm", ".js": "text/javascript", ".mjs": "text/javascript"})

    def log_message(self, *args):
        pass


@contextlib.contextmanager
def serve(site):
    """Serves the folder `site` on 127.0.0.1 at a free port; yields the page's address."""
    if not os.path.isfile(os.path.join(site, "index.html")):
        raise SystemExit("no built page at %s (scripts/build-web builds it)" % site)
    handler = functools.partial(_QuietHandler, directory=site)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d/index.html" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


def drive(url, out, runs, parallel=1, timeout=1200):
    """Plays the runs (see page_driver.mjs) on the page; returns {id: result}.
    `timeout`: for all of them, only against a driver that hangs (each step
    has its own deadline)."""
    plan = {"url": url, "out": out, "parallel": parallel, "runs": runs}
    env = dict(os.environ)
    chromium = chromium_path()
    if chromium:
        env["CPLANE_CHROMIUM"] = chromium
    done = subprocess.run(["node", DRIVER], input=json.dumps(plan).encode(), capture_output=True,
                          cwd=HERE, env=env, timeout=timeout)
    if done.returncode != 0:
        raise SystemExit("the page driver failed (status %d): %s" %
                         (done.returncode, done.stderr.decode(errors="replace")[-2000:]))
    return {r["id"]: r for r in json.loads(done.stdout)}
