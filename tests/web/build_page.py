"""Builds the page for the page test with scripts/build-web into its default
folder, build-web in the source tree (the one page build that every test
configuration shares), after checking that the tools are there: a missing tool
fails, saying what to install."""

import os
import subprocess
import sys

import web_harness as web


def main():
    web.require_tools(building=True)
    env = dict(os.environ)
    env.pop("BUILD_DIR", None)
    return subprocess.run([os.path.join(web.SOURCE, "scripts", "build-web")], cwd=web.SOURCE, env=env).returncode


if __name__ == "__main__":
    sys.exit(main())
