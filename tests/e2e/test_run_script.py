"""./run.sh, the newcomer's way in, on a copy of the repository's script with
stand-ins for the package installer and cmake (so that the test builds nothing
and never touches the real build directory), around the built programs: it
shows the build's progress on standard error, before the program starts, and
runs the program in the caller's directory, where its prints go."""

import os
import shutil
import stat
import subprocess
import sys

import e2e_common as ec
import reference as ref

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PROGRESS = "[ 50%] Building CXX object the-stand-in.o"

# cmake as the script calls it: each call's arguments in the log LOG, and a
# progress line on standard output.
FAKE_CMAKE = """#!/bin/sh
printf '%s\\n' "$*" >> 'LOG'
case "$1" in --build) echo 'PROGRESS' ;; *) echo '-- Configuring done' ;; esac
"""


def fake_cmake(tools, log):
    os.mkdir(tools)
    executable(os.path.join(tools, "cmake"), FAKE_CMAKE.replace("LOG", log).replace("PROGRESS", PROGRESS))


def executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)


def repository_copy(base, program):
    """A repository of run.sh, a silent installer and the built programs, in a
    folder whose name has a blank."""
    repo = os.path.join(base, "a repo")
    os.makedirs(os.path.join(repo, "scripts"))
    os.makedirs(os.path.join(repo, "build"))
    shutil.copy(os.path.join(SOURCE, "run.sh"), repo)
    executable(os.path.join(repo, "scripts", "install-deps"), "#!/bin/sh\nexit 0\n")
    os.symlink(os.path.abspath(ec.PROGRAMS[program]), os.path.join(repo, "build", "cplane"))
    os.symlink(os.path.abspath(ec.PROGRAMS[ref.SW]), os.path.join(repo, "build", "cplane-sw"))
    return repo


def test_run_script_builds_visibly_and_runs_where_the_user_is():
    base = ec.new_directory()
    repo = repository_copy(base, ref.X87)
    tools, log = os.path.join(base, "tools"), os.path.join(base, "cmake-calls")
    fake_cmake(tools, log)
    caller = os.path.join(base, "where the user is")
    os.mkdir(caller)
    env = ec.environment(caller, {"PATH": tools + os.pathsep + os.environ["PATH"]})
    env.pop("CPLANE_SCREENSHOT_DIR")
    env.pop("CPLANE_PROGRAM", None)
    keys = ec.keys("F4", "F1", "F1", "F1", "0\n0\n-0.5\n0\n3\n", "F12", "End")
    done = subprocess.run([os.path.join(repo, "run.sh")], input=keys, capture_output=True, cwd=caller, env=env,
                          timeout=120)
    stdout, stderr = done.stdout.decode("latin-1"), done.stderr.decode("latin-1")
    what = "run.sh from another directory"
    ec.check(done.returncode == 0, "%s: status %d, stderr %r" % (what, done.returncode, stderr))
    ec.check(os.path.exists(os.path.join(caller, "screen-001.png")),
             "%s: the print is not in the caller's directory: %s" % (what, os.listdir(caller)))
    strays = [name for _, _, names in os.walk(repo) for name in names if name.startswith("screen-")]
    ec.check(not strays, "%s: prints in the repository: %s" % (what, strays))
    printed = "cplane: screen print written to ./screen-001.png\n"  # the current directory: the caller's
    ec.check(PROGRESS in stderr and printed in stderr and stderr.index(PROGRESS) < stderr.index(printed),
             "%s: want the build's progress, then the program's message on standard error: %r" % (what, stderr))
    ec.check(stderr.startswith("run.sh: "), "%s: standard error does not say what is built: %r" % (what, stderr))
    ec.check(PROGRESS not in stdout and "Configuring" not in stdout and "SELECT GRAPHICS MODE" in stdout,
             "%s: standard output is not the program's text alone: %r" % (what, stdout[:300]))
    with open(log) as f:
        calls = f.read().splitlines()
    build = os.path.join(repo, "build")
    ec.check(len(calls) == 2 and calls[0].startswith("-S %s -B %s " % (repo, build))
             and calls[1].startswith("--build %s " % build),
             "%s: cmake called as %r" % (what, calls))


def test_run_script_runs_the_other_program_with_the_arguments():
    base = ec.new_directory()
    repo = repository_copy(base, ref.X87)
    tools = os.path.join(base, "tools")
    fake_cmake(tools, os.path.join(base, "cmake-calls"))
    env = ec.environment(base, {"PATH": tools + os.pathsep + os.environ["PATH"], "CPLANE_PROGRAM": "cplane-sw"})
    done = subprocess.run([os.path.join(repo, "run.sh"), "--version"], capture_output=True, cwd=base, env=env,
                          timeout=120)
    stdout = done.stdout.decode("latin-1")
    ec.check(done.returncode == 0 and stdout.startswith("cplane-sw "),
             "CPLANE_PROGRAM=cplane-sw run.sh --version: status %d, %r" % (done.returncode, stdout))


def main():
    return ec.run_tests([
        test_run_script_builds_visibly_and_runs_where_the_user_is,
        test_run_script_runs_the_other_program_with_the_arguments,
    ])


if __name__ == "__main__":
    sys.exit(main())
