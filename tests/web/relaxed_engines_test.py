"""cplane's row engines built for relaxed SIMD, under Node (the page build's
cplane-engines-x87-relaxed.js, bench/wasm_engine_run.cpp): every engine's
bands on the same rows must be the per-point kernel's, the relaxed engine's
(checked-relaxed-3x2, with its multiply-add's opcode rewritten after the
link) among them. That engine is right only where the multiply-add fuses
(the runner says whether it does; the page runs it only there): on a machine
where it does not, the others are compared and the test says so. Views near
the cusp, on the boundary and the whole set.

usage: relaxed_engines_test.py BUILD_DIR (the page build's, holding wasm/)"""

import os
import re
import shutil
import subprocess
import sys

# rows, centre, range, budget
VIEWS = [("4", "0.2501", "0.0002", "4096"), ("6", "-0.7453", "0.0001", "2048"), ("40", "-0.5", "3", "256")]
ENGINE = "checked-relaxed-3x2"


def node_command():
    """Node with relaxed SIMD: behind a flag in the Node versions that have one."""
    node = shutil.which("node") or shutil.which("nodejs")
    flagged = [node, "--experimental-wasm-relaxed-simd"]
    if subprocess.run(flagged + ["-e", ""], capture_output=True).returncode == 0:
        return flagged
    return [node]


def main():
    runner = os.path.join(os.path.abspath(sys.argv[1]), "wasm", "cplane-engines-x87-relaxed.js")
    command = node_command()
    failures = 0
    for view in VIEWS:
        result = subprocess.run(command + [runner, "all", *view], capture_output=True, text=True, timeout=1200)
        lines = result.stdout.splitlines()
        digests = dict(re.findall(r"^(\S+)\s+[\d.]+ s\s+bands (\w+)$", result.stdout, re.M))
        what = "rows %s at %s, range %s, budget %s" % view
        problems = []
        if result.returncode != 0:
            problems.append("status %d: %s" % (result.returncode, result.stderr.strip()[-300:]))
        fuses = "relaxed SIMD's multiply-add fuses" in lines
        if not fuses:
            print("note  relaxed SIMD's multiply-add does not fuse here: %s not compared (%r)" % (ENGINE, lines[:1]))
            digests.pop(ENGINE, None)
        elif ENGINE not in digests:
            problems.append("engines run: %s" % sorted(digests))
        if "per-point" not in digests:
            problems.append("engines run: %s" % sorted(digests))
        problems += ["%s bands %s, per-point %s" % (name, d, digests["per-point"])
                     for name, d in digests.items() if "per-point" in digests and d != digests["per-point"]]
        print(("FAIL  " if problems else "ok    ") + what + "".join("\n      " + p for p in problems))
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
