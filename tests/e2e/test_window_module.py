"""The window's libraries are loaded only with the window: the programs start
without them (ldd names no SDL), and a program whose window module is missing or
broken says so, naming the file and the reason; asked for the window
(CPLANE_DISPLAY=window) it ends with status 2, otherwise it goes on headless as
without a display. A module the loader would hang on (a FIFO) or crash on (a
library truncated within its segments) is refused the same way, at once."""

import os
import shutil
import struct
import subprocess
import sys

import e2e_common as ec
import reference as ref

MODULE = "cplane_window.so"
PICTURE = ec.keys("F3", "F1", "F2", "F1", "0\n0\n-0.5\n0\n3\n", "F12", "End")


def build_has_window():
    return os.path.exists(os.path.join(os.path.dirname(os.path.abspath(ec.PROGRAMS[ref.X87])), MODULE))


FIFO = "a FIFO"  # a module given as this is made a FIFO, which nobody writes


def program_alone(module_bytes=None):
    """A copy of cplane in a directory of its own, with `module_bytes` as its
    window module (none when None; a FIFO when FIFO)."""
    directory = ec.new_directory()
    path = os.path.join(directory, "cplane")
    shutil.copy(ec.PROGRAMS[ref.X87], path)
    if module_bytes is FIFO:
        os.mkfifo(os.path.join(directory, MODULE))
    elif module_bytes is not None:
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


def built_module():
    with open(os.path.join(os.path.dirname(os.path.abspath(ec.PROGRAMS[ref.X87])), MODULE), "rb") as f:
        return f.read()


def segments_end(elf):
    """The end of the last byte a 64-bit ELF object's loaded segments take from its file."""
    phoff, = struct.unpack_from("<Q", elf, 32)
    phentsize, phnum = struct.unpack_from("<HH", elf, 54)
    end = 0
    for i in range(phnum):
        kind, _, offset, _, _, filesz = struct.unpack_from("<IIQQQQ", elf, phoff + i * phentsize)
        if kind == 1:  # PT_LOAD
            end = max(end, offset + filesz)
    return end


def cases():
    """(what the directory holds, the module's bytes, what the reason says)."""
    module = built_module() if build_has_window() else b""
    table = [
        ("no module", None, "cannot open shared object file"),
        ("a module that is no library", b"not a library\n", "file too short"),
        ("a FIFO named as the module", FIFO, "not a regular file"),
    ]
    # Truncated: the loader would map pages past the end and die of SIGBUS touching them.
    for size in (0, 1000, 4096, 20000, segments_end(module) - 1):
        table.append(("the module cut to %d bytes" % size, module[:size], "file too short"))
    return table


def test_window_asked_for_without_its_module_is_status_2():
    if not build_has_window():
        print("note: this build has no window presentation")
        return
    for what, module, reason in cases():
        program, module_path = program_alone(module)
        run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "window"}, what=what)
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
    for what, module, reason in cases():
        program, module_path = program_alone(module)
        run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "", "DISPLAY": ":0"}, what=what)
        ec.check(run.status == 0, "%s: status %d, want 0; stderr %r" % (what, run.status, run.stderr))
        ec.check(run.stderr.startswith("cplane: the window cannot be shown: %s: " % module_path) and
                 reason in run.stderr, "%s: stderr %r" % (what, run.stderr))
        run.screen(1)


def test_headless_run_never_touches_the_module():
    # Asked for none, the program has no use for the window: a module it could
    # not load, even a FIFO it would wait on, goes unmentioned.
    if not build_has_window():
        return
    for what, module, _ in cases():
        program, _ = program_alone(module)
        run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "none", "DISPLAY": ":0"}, what=what)
        ec.check(run.status == 0 and "window" not in run.stderr,
                 "%s: status %d, stderr %r" % (what, run.status, run.stderr))
        run.screen(1)


def test_module_cut_at_the_end_of_its_segments_still_loads():
    # Only what the loader maps must be there: the module, whole up to the end
    # of its last segment, opens and meets no display server (SDL says why).
    if not build_has_window():
        return
    module = built_module()
    program, _ = program_alone(module[:segments_end(module)])
    # Under the sanitizers, a report of SDL's own leaks would read the debugging
    # sections cut off: they are not ours (as in the window's test).
    asan = ":".join(filter(None, (os.environ.get("ASAN_OPTIONS"), "detect_leaks=0")))
    run = ec.run_program(program, PICTURE, env_extra={"CPLANE_DISPLAY": "window", "SDL_VIDEODRIVER": "x11",
                                                      "DISPLAY": ":65000", "ASAN_OPTIONS": asan})
    ec.check(run.status == 2 and run.stderr.startswith("cplane: ") and "window cannot be shown" not in run.stderr,
             "status %d, stderr %r: want the module loaded and SDL's reason" % (run.status, run.stderr))


def test_module_path_with_control_bytes_is_shown_escaped():
    # The module's path is the program's own directory: a C1 control (CSI) or an
    # escape in it reaches the message as \xNN, never as the byte itself.
    if not build_has_window():
        return
    parent = ec.new_directory()
    directory = os.path.join(os.fsencode(parent), b"bin\x1b[31m\xc2\x9b2J")
    os.mkdir(directory)
    path = os.fsdecode(os.path.join(directory, b"cplane"))
    shutil.copy(ec.PROGRAMS[ref.X87], path)
    ec.PROGRAMS["program in an odd directory"] = path
    run = ec.run_program("program in an odd directory", PICTURE, env_extra={"CPLANE_DISPLAY": "window"})
    want = "cplane: the window cannot be shown: %s/bin\\x1B[31m\\xC2\\x9B2J/%s: " % (parent, MODULE)
    ec.check(run.status == 2 and run.stderr.startswith(want) and run.stderr.count("\n") == 1,
             "status %d, stderr %r: want one line beginning %r" % (run.status, run.stderr, want))


if __name__ == "__main__":
    sys.exit(ec.run_tests([test_programs_link_no_window_library, test_window_asked_for_without_its_module_is_status_2,
                           test_display_without_window_module_goes_on_headless, test_headless_run_never_touches_the_module,
                           test_module_cut_at_the_end_of_its_segments_still_loads,
                           test_module_path_with_control_bytes_is_shown_escaped]))
