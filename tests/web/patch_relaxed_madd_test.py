"""scripts/patch-relaxed-madd on small modules made here: it rewrites the
prototype's f64x2 fused multiply-add to the final opcode, byte for byte, and
refuses (status 1, the file unchanged) a module where the bytes also occur
outside that instruction or where another prototype relaxed instruction is.
Needs binaryen's wasm-dis.

usage: patch_relaxed_madd_test.py"""

import os
import shutil
import subprocess
import sys
import tempfile

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PATCHER = os.path.join(SOURCE, "scripts", "patch-relaxed-madd")
PROTOTYPE_FMA = bytes([0xFD, 0xCF, 0x01])
FINAL_MADD = bytes([0xFD, 0x87, 0x02])
PROTOTYPE_FMS = bytes([0xFD, 0xD0, 0x01])
ZEROS = bytes([0xFD, 0x0C]) + bytes(16)  # v128.const 0


def module(code):
    """A module of one function () -> v128 whose body is `code`, then end."""
    body = bytes([0]) + code + bytes([0x0B])  # no locals
    section = bytes([1, len(body)]) + body
    return (b"\0asm\1\0\0\0" + bytes([1, 5, 1, 0x60, 0, 1, 0x7B, 3, 2, 1, 0])
            + bytes([10, len(section)]) + section)


def run(directory, name, data):
    path = os.path.join(directory, name + ".wasm")
    with open(path, "wb") as f:
        f.write(data)
    result = subprocess.run([sys.executable, PATCHER, path], capture_output=True, text=True)
    with open(path, "rb") as f:
        return result, f.read()


def main():
    if not shutil.which("wasm-dis"):
        print("the patcher needs wasm-dis (binaryen); scripts/install-deps installs it")
        return 1
    failures = []

    def check(condition, what):
        print(("ok    " if condition else "FAIL  ") + what)
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory(prefix="cplane-patch-") as directory:
        # two fused multiply-adds, one of them on the other's result
        two = ZEROS * 3 + PROTOTYPE_FMA + ZEROS * 2 + PROTOTYPE_FMA
        result, data = run(directory, "two", module(two))
        check(result.returncode == 0 and data == module(ZEROS * 3 + FINAL_MADD + ZEROS * 2 + FINAL_MADD),
              "both instructions rewritten, nothing else (%s)" % result.stderr.strip())
        # the same bytes inside a constant's immediate as well: not rewritten at all
        inside = bytes([0xFD, 0x0C, 1]) + PROTOTYPE_FMA + bytes(12)
        original = module(inside + ZEROS * 2 + PROTOTYPE_FMA)
        result, data = run(directory, "immediate", original)
        check(result.returncode == 1 and data == original and "2 occurrences" in result.stderr,
              "fd cf 01 in an immediate refused, the file unchanged (%s)" % result.stderr.strip())
        # another prototype instruction, which browsers do not run
        original = module(ZEROS * 3 + PROTOTYPE_FMS)
        result, data = run(directory, "fms", original)
        check(result.returncode == 1 and data == original and "f64x2.relaxed_fms" in result.stderr,
              "another relaxed prototype instruction refused (%s)" % result.stderr.strip())
        # not a module
        result, data = run(directory, "text", b"(module)")
        check(result.returncode == 1 and data == b"(module)", "a file that is not a module refused")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
