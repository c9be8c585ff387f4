"""Makes the README's picture of the page: the whole Mandelbrot set in VGA, drawn
by cplane on the page in headless Chromium.

usage: make_screenshot.py [--site DIR] [--out PNG]   (defaults: build-web/site, docs/page.png)"""

import argparse
import os
import sys
import tempfile

import web_harness as web

STEPS = [["key", "F7"], ["key", "F2"], ["key", "F3"], ["key", "F1"],
         *(["text", a + "\n"] for a in ("0", "0", "-0.5", "0", "3"))]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--site", default=os.path.join(web.SOURCE, "build-web", "site"))
    parser.add_argument("--out", default=os.path.join(web.SOURCE, "docs", "page.png"))
    args = parser.parse_args()
    web.require_tools()
    run = {"id": "screenshot", "program": "cplane", "arg": None, "timeout": 120000,
           "viewport": {"width": 960, "height": 800},
           "steps": STEPS + [["screenshot", os.path.abspath(args.out)], ["end-key", "End"]]}
    with web.serve(args.site) as url:
        result = web.drive(url, tempfile.mkdtemp(prefix="cplane-shot-"), [run])["screenshot"]
    if result["error"]:
        sys.exit("screenshot: %s" % result["error"])
    print("wrote %s" % args.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
