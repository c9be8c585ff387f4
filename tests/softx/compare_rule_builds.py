"""Runs the rule probe of the coprocessor's build and of the software extended
type's build on every part of its table, in parallel, and requires their
outputs to be equal line by line (see rule_probe.cpp)."""

import argparse
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor


def run(program, args):
    done = subprocess.run([program, *args], capture_output=True, text=True, timeout=600)
    if done.returncode != 0:
        sys.exit("%s %s: status %d\n%s" % (program, " ".join(args), done.returncode, done.stderr))
    return done.stdout.splitlines()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--reference", required=True)
    parser.add_argument("--candidate", required=True)
    parser.add_argument("--parts", type=int, default=6)
    args = parser.parse_args()
    parts = [[str(i), str(args.parts)] for i in range(args.parts)] + [["rest"]]
    jobs = [(program, part) for part in parts for program in (args.reference, args.candidate)]
    with ThreadPoolExecutor(max_workers=len(jobs)) as pool:
        outputs = list(pool.map(lambda job: run(*job), jobs))
    lines = 0
    for i, part in enumerate(parts):
        reference, candidate = outputs[2 * i], outputs[2 * i + 1]
        if not reference:
            sys.exit("part %s: no output" % " ".join(part))
        differing = [(r, c) for r, c in zip(reference, candidate) if r != c]
        if len(reference) != len(candidate) or differing:
            shown = "\n".join("  reference: %s\n  candidate: %s" % d for d in differing[:5])
            sys.exit("part %s: %d of %d lines differ (%d and %d lines)\n%s" %
                     (" ".join(part), len(differing), len(reference), len(reference), len(candidate), shown))
        lines += len(reference)
    print("%d lines equal" % lines)


if __name__ == "__main__":
    main()
