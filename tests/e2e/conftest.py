"""Harness of the end-to-end suite.

The built programs run in scratch folders with recording doubles of the
terrain tools first on PATH. The environment names what to run:
  KAVROLT_BIN, SILDOWE_BIN   the programs under test
  TOOL_DOUBLES_DIR           folder holding resample.exe, tmfcompress.exe, tmf2bgl.exe
  KAVROLT_LAUNCHER           optional prefix, such as "wine", for every program started
  KAVROLT_ANSI_CODE_PAGE     the ANSI code page that the launcher gives Windows
                             programs ("1252", "932"), for the cases that need one
  KAVROLT_JOBS               optional N: every kavrolt run of two arguments or more
                             that names no -j of its own gets "-j N" first, so that
                             the whole suite checks N threads against its
                             expectations of one at a time
Arguments are kept relative to the scratch folder so that the same tests serve
a Windows build under wine.
"""
import os
import shlex
import signal
import subprocess
from pathlib import Path

import pytest

from memfile import mem_bytes  # noqa: F401  (re-exported for the tests)

LAUNCHER = shlex.split(os.environ.get("KAVROLT_LAUNCHER", ""))
JOBS = os.environ.get("KAVROLT_JOBS", "")
ON_WINDOWS_BUILD = bool(LAUNCHER) or os.name == "nt"


def program(name):
    path = os.environ.get(name.upper() + "_BIN")
    if not path:
        pytest.skip(f"{name.upper()}_BIN is not set")
    return path


class Result:
    def __init__(self, completed, log_path):
        self.status = completed.returncode
        self.stdout = completed.stdout
        self.stderr = completed.stderr
        self._log_path = log_path

    @property
    def tools(self):
        """One (name, args, raw files) triple per tool run, in order."""
        if not self._log_path.exists():
            return []
        runs = []
        for record in self._log_path.read_bytes().split(b"\x1e"):
            if not record:
                continue
            fields = [f for f in record.split(b"\x1f")[:-1] if not f.startswith(b"running:")]
            args = [f for f in fields[1:] if not f.startswith(b"raw:")]
            raws = dict(
                f[4:].rsplit(b"=", 1) for f in fields[1:] if f.startswith(b"raw:"))
            # Tile names are bytes of the ANSI code page under Windows
            # (Shift-JIS under code page 932); other bytes than UTF-8 ones
            # come back as surrogates.
            runs.append((fields[0].decode(), args,
                         {k.decode(errors="surrogateescape"): int(v) for k, v in raws.items()}))
        return runs

    @property
    def running(self):
        """For each tool run that marked itself (TOOL_RUNNING_DIR), the
        conversions running at its start."""
        if not self._log_path.exists():
            return []
        return [int(f[8:]) for f in self._log_path.read_bytes().split(b"\x1f")
                if f.startswith(b"running:")]

    @property
    def tool_names(self):
        return [name for name, _, _ in self.tools]


class Workspace:
    """A scratch working folder and the means to run a program in it."""

    def __init__(self, root):
        self.root = root
        self.dir = root / "work"
        self.dir.mkdir()
        self.log = root / "tool.log"

    def path(self, *parts):
        return self.dir.joinpath(*parts)

    def write(self, relative, data):
        p = self.path(relative)
        p.parent.mkdir(parents=True, exist_ok=True)
        p.write_bytes(data)
        return p

    def environment(self, fail_tool=None, path_first=(), extra_env=None):
        env = dict(os.environ)
        doubles = os.environ.get("TOOL_DOUBLES_DIR", "")
        env["PATH"] = os.pathsep.join([*map(str, path_first), doubles, env.get("PATH", "")])
        env["WINEPATH"] = ";".join([*map(str, path_first), doubles])
        env["TOOL_LOG"] = str(self.log)
        env.pop("TOOL_FAIL", None)
        if fail_tool:
            env["TOOL_FAIL"] = fail_tool
        env.update(extra_env or {})
        return env

    def run(self, executable, *args, stdin=b"", fail_tool=None, path_first=(), preexec_fn=None,
            extra_env=None):
        """preexec_fn, when given, runs in the child before the program starts
        (POSIX only), e.g. to set a resource limit; extra_env adds to the
        environment (the tool doubles' settings)."""
        env = self.environment(fail_tool, path_first, extra_env)
        if self.log.exists():
            self.log.unlink()
        completed = subprocess.run(
            [*LAUNCHER, executable, *args], cwd=self.dir, env=env, input=stdin,
            stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=120, preexec_fn=preexec_fn)
        return Result(completed, self.log)

    def kavrolt(self, *args, **kw):
        # Fewer than two arguments is the usage text, which "-j N" would change.
        if JOBS and len(args) >= 2 and not any(str(a).startswith("-j") for a in args):
            args = ("-j", JOBS, *args)
        return self.run(program("kavrolt"), *args, **kw)

    def sildowe(self, *args, **kw):
        return self.run(program("sildowe"), *args, **kw)

    def listing(self):
        return sorted(p.name for p in self.dir.iterdir())


def file_size_limit(limit, ignore_sigxfsz=False):
    """A preexec_fn (POSIX): a write past `limit` bytes raises SIGXFSZ, which
    ends a process as `ulimit -f` in a shell does unless the program ignores
    it (kavrolt does, and its write then fails with EFBIG as on a full disk);
    `ignore_sigxfsz` ignores it for a program that does not."""
    def apply():
        import resource
        if ignore_sigxfsz:
            signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


@pytest.fixture
def ws(tmp_path):
    return Workspace(tmp_path)
