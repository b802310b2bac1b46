"""What both benchmarks measure a run by: its wall and CPU time, its peak
memory; and the clearing of a run's outputs before the next."""
import os
import subprocess
import sys
import time


def timed(command, cwd, env, stdin=None):
    """(wall seconds, CPU seconds) of one run; `stdin`, when given, is what
    the program reads."""
    start = time.perf_counter()
    child = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL,
                             stdin=subprocess.PIPE if stdin is not None else None)
    if stdin is not None:
        child.stdin.write(stdin)
        child.stdin.close()
    _, status, usage = os.wait4(child.pid, 0)
    wall = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit(f"{command[0]} failed with status {os.waitstatus_to_exitcode(status)}")
    return wall, usage.ru_utime + usage.ru_stime


def peak_kib(command, cwd, env):
    """GNU time's maximum resident set size of one run, in KiB."""
    report = cwd / "maxrss.txt"
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", str(report), *command], cwd=cwd, env=env,
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return int(report.read_text().split()[-1])


def clean(folder, patterns):
    for pattern in patterns:
        for p in folder.glob(pattern):
            p.unlink()
