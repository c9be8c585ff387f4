"""Installing: `cmake --install` into a temporary prefix gives programs that draw
what the build's programs draw, with the window module, manual page, desktop entry, icon and
README in their GNU places; the Debian package holds the same files, no path of
the build, and depends on SDL2, libpng and the console fonts; the manual page
lints clean and the desktop entry validates; --help and --version answer, and
every other first argument keeps its meaning (only its first character counts).
Nothing is installed outside temporary directories."""

import os
import re
import shutil
import struct
import subprocess
import sys

import e2e_common as ec
import png_read
import reference as ref

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# A zoom at the edge of the set, deep enough that 32-bit fixed point draws it
# differently from real arithmetic: CGA, 64 iterations, Mandelbrot.
ZOOM = ec.keys("F3", "F1", "F2", "F1", "0\n0\n-0.7436\n0.1318\n0.002\n", "F12", "End")

# Installed files, relative to the prefix (icons listed apart: they need ImageMagick).
INSTALLED_FILES = [
    "bin/cplane",
    "bin/cplane-sw",
    "bin/cplane-poster",
    "bin/cplane-poster-sw",
    "share/man/man6/cplane.6.gz",
    "share/man/man6/cplane-sw.6.gz",
    "share/applications/cplane.desktop",
    "share/doc/cplane/README.md",
]
WINDOW_MODULE = "cplane_window.so"  # in LIBDIR/cplane, when the build has the window
ICON_SIZES = [48, 128, 256]
ICON_FILES = ["share/icons/hicolor/%dx%d/apps/cplane.png" % (s, s) for s in ICON_SIZES]


def build_directory():
    """The CMake build directory the programs under test were built in."""
    d = os.path.dirname(os.path.abspath(ec.PROGRAMS[ref.X87]))
    while not os.path.exists(os.path.join(d, "CMakeCache.txt")):
        parent = os.path.dirname(d)
        ec.check(parent != d, "no CMakeCache.txt above %s" % ec.PROGRAMS[ref.X87])
        d = parent
    return d


def cache_value(name):
    with open(os.path.join(build_directory(), "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"%s:[A-Z]+=(.*)$" % re.escape(name), line.rstrip("\n"))
            if m:
                return m.group(1)
    return ""


def icons_built():
    tool = cache_value("CPLANE_IMAGE_TOOL")
    return bool(tool) and not tool.endswith("NOTFOUND")


def window_built():
    return os.path.exists(os.path.join(build_directory(), WINDOW_MODULE))


def window_module_files():
    return [cache_value("CMAKE_INSTALL_LIBDIR") + "/cplane/" + WINDOW_MODULE] if window_built() else []


def check_window_module_found(program_path):
    """Asked for the window with no display server, the program at that path
    loads its module (SDL then finds no display): status 2 from the window, not
    from the loader."""
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
    env["CPLANE_DISPLAY"] = "window"
    env["ASAN_OPTIONS"] = "detect_leaks=0"  # SDL keeps allocations to the end in a sanitizer build
    status, _, err = run([program_path], env=env, stdin=subprocess.DEVNULL)
    ec.check(status == 2 and "display server" in err and "cannot be shown" not in err,
             "%s with the window: status %d, stderr %r" % (program_path, status, err))


def tool(name):
    path = shutil.which(name)
    ec.check(path is not None, "%s is not installed (scripts/install-deps test installs it)" % name)
    return path


def run(command, **kwargs):
    done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=240, **kwargs)
    return done.returncode, done.stdout.decode("utf-8", "replace"), done.stderr.decode("utf-8", "replace")


def run_ok(command, **kwargs):
    status, out, err = run(command, **kwargs)
    ec.check(status == 0, "%s: status %d\n%s%s" % (" ".join(command), status, out, err))
    return out


_PREFIX = []


def installed_prefix():
    """The project installed once into a temporary prefix."""
    if not _PREFIX:
        prefix = os.path.join(ec.new_directory(), "prefix")
        run_ok([cache_value("CMAKE_COMMAND"), "--install", build_directory(), "--prefix", prefix])
        _PREFIX.append(prefix)
    return _PREFIX[0]


def installed_program(name):
    return os.path.join(installed_prefix(), "bin", name)


def print_of(program_path, script, args=()):
    """The first screen print of a headless run of the program at that path."""
    key = "program at " + program_path
    ec.PROGRAMS[key] = os.path.abspath(program_path)
    result = ec.run_program(key, script, args)
    ec.check(result.status == 0, "%s %s: status %d, stderr %r" %
             (program_path, list(args), result.status, result.stderr))
    return result.screen(1)


def same_print(a, b):
    return (a.width, a.height, a.rows, a.palette) == (b.width, b.height, b.rows, b.palette)


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    ec.check(head[:8] == b"\x89PNG\r\n\x1a\n" and head[12:16] == b"IHDR", "%s is not a PNG file" % path)
    return struct.unpack(">II", head[16:24])


# ---------------------------------------------------------------- installed tree

def test_installed_tree():
    prefix = installed_prefix()
    expected = INSTALLED_FILES + window_module_files() + (ICON_FILES if icons_built() else [])
    missing = [f for f in expected if not os.path.lexists(os.path.join(prefix, f))]
    ec.check(not missing, "not installed: %s" % missing)
    for program in ("cplane", "cplane-sw"):
        ec.check(os.access(installed_program(program), os.X_OK), "%s is not executable" % program)
    link = os.path.join(prefix, "share/man/man6/cplane-sw.6.gz")
    ec.check(os.path.islink(link) and os.readlink(link) == "cplane.6.gz",
             "cplane-sw.6.gz is not a link to cplane.6.gz")
    if icons_built():
        for size, path in zip(ICON_SIZES, ICON_FILES):
            got = png_size(os.path.join(prefix, path))
            ec.check(got == (size, size), "%s is %s, want %dx%d" % (path, got, size, size))
    else:
        print("note: ImageMagick was not found at configure time, so no icon was built")
        ec.check(not os.path.exists(os.path.join(prefix, "share", "icons")), "icons installed without being built")


def test_installed_programs_print_as_built():
    # Each program in real arithmetic and in fixed point: the print of the installed
    # program equals the print of the program in the build directory.
    for program, name in ((ref.X87, "cplane"), (ref.SW, "cplane-sw")):
        for args in ([], ["1"]):
            built = print_of(ec.PROGRAMS[program], ZOOM, args)
            installed = print_of(installed_program(name), ZOOM, args)
            ec.check(same_print(built, installed), "%s %s: installed print differs from the built one" %
                     (name, args))
        if window_built():
            check_window_module_found(installed_program(name))


# ---------------------------------------------------------------- command line

def test_help_and_version():
    version = cache_value("CMAKE_PROJECT_VERSION")
    ec.check(re.fullmatch(r"\d+\.\d+\.\d+", version), "project version %r" % version)
    for name in ("cplane", "cplane-sw"):
        path = installed_program(name)
        status, out, err = run([path, "--version"], stdin=subprocess.DEVNULL)
        ec.check((status, out, err) == (0, "%s %s\n" % (name, version), ""),
                 "%s --version: status %d, %r, %r" % (name, status, out, err))
        status, out, err = run([path, "--help"], stdin=subprocess.DEVNULL)
        ec.check(status == 0 and err == "", "%s --help: status %d, stderr %r" % (name, status, err))
        ec.check(out.startswith("Usage: %s [1]\n" % name), "%s --help begins %r" % (name, out[:40]))
        for needed in ("fixed point", "man 6 %s" % name, "README.md"):
            ec.check(needed in out, "%s --help does not mention %r" % (name, needed))
        ec.check(max(len(line) for line in out.splitlines()) <= 80, "%s --help has lines over 80" % name)
        # A usage that cannot be written is a failure, said on standard error.
        with open("/dev/full", "w") as full:
            done = subprocess.run([path, "--help"], stdout=full, stderr=subprocess.PIPE, timeout=120)
        ec.check(done.returncode == 1 and b"cannot write" in done.stderr,
                 "%s --help > /dev/full: status %d, %r" % (name, done.returncode, done.stderr))


# (first arguments, fixed point?): only the first character of the first argument counts,
# and --help / --version are informational only as the whole and only argument.
ARGUMENT_CASES = [
    (["-x"], False),
    (["2"], False),
    (["--helpx"], False),
    (["--versio"], False),
    (["--help", "x"], False),
    (["--version", "1"], False),
    ([""], False),
    (["1x"], True),
    (["1", "--help"], True),
    (["1--version"], True),
]


def test_first_argument_keeps_its_meaning():
    program = ec.PROGRAMS[ref.X87]
    real = print_of(program, ZOOM)
    fixed = print_of(program, ZOOM, ["1"])
    ec.check(not same_print(real, fixed), "the view does not tell fixed point from real arithmetic")
    for args, is_fixed in ARGUMENT_CASES:
        got = print_of(program, ZOOM, args)
        ec.check(same_print(got, fixed if is_fixed else real),
                 "cplane %s: the print is not the %s one" % (args, "fixed-point" if is_fixed else "real"))


# ---------------------------------------------------------------- manual page, desktop entry

def test_manual_page():
    page = os.path.join(SOURCE, "docs", "cplane.6")
    status, out, err = run([tool("mandoc"), "-Tlint", "-W", "warning", page])
    ec.check(status == 0 and not out + err, "mandoc -Tlint: status %d\n%s%s" % (status, out, err))
    out = run_ok([tool("lexgrog"), page])
    for name in ("cplane", "cplane-sw"):
        ec.check('"%s - ' % name in out, "lexgrog finds no whatis line for %s: %r" % (name, out))
    # The installed, compressed page and its link render without warnings.
    env = dict(os.environ, MANWIDTH="80", MANPAGER="cat", PAGER="cat", LC_ALL="C.UTF-8")
    manual = os.path.join(installed_prefix(), "share", "man")
    for name in ("cplane", "cplane-sw"):
        status, out, err = run([tool("man"), "--warnings", "-M", manual, "6", name], env=env)
        ec.check(status == 0 and err == "", "man 6 %s: status %d, warnings %r" % (name, status, err))
        for section in ("SYNOPSIS", "ENVIRONMENT", "EXIT STATUS", "EXAMPLES"):
            ec.check(section in out, "man 6 %s has no %s" % (name, section))


def mdoc_section(text, title):
    m = re.search(r"^\.Sh %s\n(.*?)(?=^\.Sh |\Z)" % re.escape(title), text, re.S | re.M)
    ec.check(m is not None, "the manual page has no %s section" % title)
    return m.group(1)


def test_manual_page_agrees_with_readme():
    # The settings and exit statuses are listed in both; a change to one shows here.
    with open(os.path.join(SOURCE, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    with open(os.path.join(SOURCE, "docs", "cplane.6"), encoding="utf-8") as f:
        page = f.read()
    readme_variables = set(re.findall(r"^\| `(CPLANE_[A-Z_]+)` \|", readme, re.M))
    page_variables = set(re.findall(r"^\.It Ev (CPLANE_[A-Z_]+)", mdoc_section(page, "ENVIRONMENT"), re.M))
    ec.check(readme_variables and readme_variables <= page_variables,
             "variables in the README but not in the manual page: %s" % sorted(readme_variables - page_variables))
    statuses = re.search(r"^## Exit statuses\n(.*?)(?=^#)", readme, re.S | re.M)
    ec.check(statuses is not None, "the README has no exit statuses")
    readme_statuses = set(re.findall(r"^\| ([0-9][0-9 +n]*?) \|", statuses.group(1), re.M))
    page_statuses = {s.replace("Ar ", "") for s in
                     re.findall(r"^\.It ([0-9][0-9 +]*(?:Ar n)?)$", mdoc_section(page, "EXIT STATUS"), re.M)}
    ec.check(readme_statuses and readme_statuses <= page_statuses,
             "exit statuses in the README but not in the manual page: %s" % sorted(readme_statuses - page_statuses))


def test_desktop_entry():
    validate = tool("desktop-file-validate")
    for path in (os.path.join(SOURCE, "data", "cplane.desktop"),
                 os.path.join(installed_prefix(), "share", "applications", "cplane.desktop")):
        status, out, err = run([validate, path])
        ec.check(status == 0 and not out + err, "desktop-file-validate %s: status %d\n%s%s" %
                 (path, status, out, err))
    with open(os.path.join(SOURCE, "data", "cplane.desktop"), encoding="utf-8") as f:
        entry = dict(line.rstrip("\n").split("=", 1) for line in f if "=" in line)
    ec.check(entry.get("Terminal") == "false", "the entry does not start cplane in its window")
    ec.check(os.path.exists(installed_program(entry.get("Exec", "").split(" ")[0])),
             "Exec=%r is not an installed program" % entry.get("Exec"))
    if icons_built():
        icon = "share/icons/hicolor/256x256/apps/%s.png" % entry.get("Icon")
        ec.check(os.path.exists(os.path.join(installed_prefix(), icon)), "Icon=%r is not installed" % entry.get("Icon"))


# ---------------------------------------------------------------- Debian package

def test_debian_package():
    for needed in ("dpkg-deb", "dpkg-shlibdeps", "file"):
        tool(needed)
    out_dir = ec.new_directory()
    build = build_directory()
    run_ok([cache_value("CMAKE_CPACK_COMMAND"), "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"),
            "-B", out_dir])
    debs = [f for f in os.listdir(out_dir) if f.endswith(".deb")]
    version = cache_value("CMAKE_PROJECT_VERSION")
    ec.check(len(debs) == 1 and debs[0].startswith("cplane_%s_" % version), "packages made: %s" % debs)
    deb = os.path.join(out_dir, debs[0])

    fields = run_ok(["dpkg-deb", "-f", deb, "Package", "Version", "Depends"])
    ec.check("Package: cplane\n" in fields and "Version: %s\n" % version in fields, fields)
    depends = re.search(r"^Depends: (.*)$", fields, re.M).group(1)
    names = {d.strip().split(" ")[0] for d in depends.split(",")}
    for wanted in ("libsdl2-2.0-0", "libpng16-16", "console-setup-linux"):
        ec.check(wanted in names, "the package does not depend on %s: %s" % (wanted, depends))

    listing = run_ok(["dpkg-deb", "-c", deb])
    paths = [line.split()[5] for line in listing.splitlines()]
    ec.check(all(p.startswith("./usr/") or p == "./usr/" for p in paths), "files outside /usr: %s" % paths)
    expected = {"./usr/" + f for f in INSTALLED_FILES + window_module_files() + (ICON_FILES if icons_built() else [])}
    ec.check(expected <= set(paths), "not in the package: %s" % sorted(expected - set(paths)))

    root = os.path.join(out_dir, "root")
    run_ok(["dpkg-deb", "-x", deb, root])
    # The stripped programs name no path of the build (source file names may stay,
    # in the assertion and sanitizer reports of a debug build).
    for name in ["bin/cplane", "bin/cplane-sw"] + window_module_files():
        with open(os.path.join(root, "usr", name), "rb") as f:
            binary = f.read()
        ec.check(build.encode() not in binary, "the packaged %s names %s" % (name, build))
    packaged = print_of(os.path.join(root, "usr", "bin", "cplane"), ZOOM)
    ec.check(same_print(packaged, print_of(ec.PROGRAMS[ref.X87], ZOOM)),
             "the packaged cplane's print differs from the built one")
    if window_built():
        check_window_module_found(os.path.join(root, "usr", "bin", "cplane"))


def test_installed_poster_tool_draws_both_programs_prints():
    """The installed cplane-poster draws a print of each program, cplane-sw's
    through the installed cplane-poster-sw beside it, as the built tools do."""
    for program in ("cplane", "cplane-sw"):
        screen = print_of(installed_program(program), ZOOM)
        prints = ec.new_directory()
        key = "program at " + installed_program(program)
        path = os.path.join(ec.run_program(key, ZOOM, directory=prints).directory, "screen-001.png")
        run_ok([installed_program("cplane-poster"), "--size", "320x200", "--out", "poster.png", path], cwd=prints)
        poster = png_read.read_png(os.path.join(prints, "poster.png"))
        ec.check(same_print(poster, screen), "the installed poster of %s's print differs from the print" % program)


if __name__ == "__main__":
    sys.exit(ec.run_tests([test_installed_tree, test_installed_programs_print_as_built, test_help_and_version,
                           test_first_argument_keeps_its_meaning, test_manual_page,
                           test_manual_page_agrees_with_readme, test_desktop_entry, test_debian_package,
                           test_installed_poster_tool_draws_both_programs_prints]))
