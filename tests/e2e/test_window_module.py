"""The window's libraries are loaded only with the window: the programs start
without them (ldd names no SDL), and a program whose window module is missing or
broken says so, naming the file and the loader's reason; asked for the window
(CPLANE_DISPLAY=window) it ends with status 2, otherwise it goes on headless as
without a display."""

import os
import shutil
import subprocess
import sys

import e2e_common as ec
import reference as ref

MODULE = "cplane_window.so"
PICTURE = ec.keys("F3", "F1", "F2", "F1", "0\n0\n-0.5\n0\n3\n", "F12", "End")


def build_has_window():
    return os.path.exists(os.path.join(os.path.dirname(os.path.abspath(ec.PROGRAMS[ref.X87])), MODULE))


def program_alone(module_bytes=None):
    """A copy of cplane in a directory of its own, with `module_bytes` as its
    window module (none when None)."""
    directory = ec.new_directory()
    path = os.path.join(directory, "cplane")
    shutil.copy(ec.PROGRAMS[ref.X87], path)
    if module_bytes is not None:
        with open(os.path.join(directory, MODULE), "wb") as f:
            f.write(module_bytes)
    key = "program at " + path
    ec.PROGRAMS[key] = path
    return key, os.path.join(directory, MODULE)


def test_programs_link_no_window_library():
    for program in (ref.X87, ref.SW):
        linked = subprocess.run(["ldd", ec.PROGRAMS[program]], stdout=subprocess.PIPE, check=True).stdout.decode()
        ec.check("SDL" not in linked and "libX11" not in linked, "%s links the window's libraries:\n%s" %
                 (program, linked))


CASES = [  # (what the directory holds, the module's bytes, what the loader says)
    ("no module", None, "cannot open shared object file"),
    ("a module that is no library", b"not a library\n", "file too short"),
]


def test_window_asked_for_without_its_module_is_status_2():
    if not build_has_window():
        print("note: this build has no window presentation")
        return
    for what, module, reason in CASES:
        program, module_path = program_alone(module)
        run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "window"})
        ec.check(run.status == 2, "%s: status %d, want 2; stderr %r" % (what, run.status, run.stderr))
        want = "cplane: the window cannot be shown: %s: " % module_path
        ec.check(run.stderr.startswith(want) and reason in run.stderr and run.stderr.count("\n") == 1,
                 "%s: stderr %r, want one line beginning %r and naming %r" % (what, run.stderr, want, reason))
        ec.check(run.stdout == "", "%s: the program ran: %r" % (what, run.stdout[:80]))


def test_display_without_window_module_goes_on_headless():
    # A display variable makes the window the first choice; without its module
    # the program says why and draws headless, as without a display.
    if not build_has_window():
        return
    for what, module, reason in CASES:
        program, module_path = program_alone(module)
        run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "", "DISPLAY": ":0"})
        ec.check(run.status == 0, "%s: status %d, want 0; stderr %r" % (what, run.status, run.stderr))
        ec.check(run.stderr.startswith("cplane: the window cannot be shown: %s: " % module_path) and
                 reason in run.stderr, "%s: stderr %r" % (what, run.stderr))
        run.screen(1)


if __name__ == "__main__":
    sys.exit(ec.run_tests([test_programs_link_no_window_library, test_window_asked_for_without_its_module_is_status_2,
                           test_display_without_window_module_goes_on_headless]))
