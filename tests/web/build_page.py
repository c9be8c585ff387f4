"""Builds the page for the page test with scripts/build-web into BUILD_DIR (each
test configuration its own, so that two never build into one folder at once),
after checking that the tools are there: a missing tool fails, saying what to
install.

usage: build_page.py BUILD_DIR"""

import os
import subprocess
import sys

import web_harness as web


def main():
    web.require_tools(building=True)
    # scripts/build-web takes the folder relative to the source tree.
    build_dir = os.path.relpath(os.path.abspath(sys.argv[1]), web.SOURCE)
    env = dict(os.environ, BUILD_DIR=build_dir)
    return subprocess.run([os.path.join(web.SOURCE, "scripts", "build-web")], cwd=web.SOURCE, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
