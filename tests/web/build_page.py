"""Builds the page for the page test with scripts/build-web into BUILD_DIR (default:
build-web in the source tree, the one page build every test configuration shares),
after checking that the tools are there: a missing tool fails, saying what to install.

usage: build_page.py [BUILD_DIR]"""

import os
import subprocess
import sys

import web_harness as web


def main():
    web.require_tools(building=True)
    build_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(web.SOURCE, "build-web")
    env = dict(os.environ, BUILD_DIR=build_dir)
    return subprocess.run([os.path.join(web.SOURCE, "scripts", "build-web")], cwd=web.SOURCE, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
