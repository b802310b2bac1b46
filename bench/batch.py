"""sildowe -j N against one mesh at a time, over a folder of six primary
meshes in the CD layout. Started by bench/run, which builds the programs
first.

    batch.py BUILD_DIR [--runs N]

Two cases, each with its runs taking turns:
  - "sleeping tools": one .mem file per mesh and terrain tools that take a
    fixed time (resample.exe waits 1 s, the others exit at once), at -j 1, 2
    and 3: what running side by side gains when the tools are all the work.
    Target: -j 3 at most 0.45 times the time of -j 1.
  - "stand-ins": six whole meshes (64 .mem files each, 3 x 2 of them, each
    taking its neighbours' margin), converted with the project's own
    stand-ins of the tools, at -j 1 and 2. Target on two cores: -j 2 at most
    0.75 times the time of -j 1.
BUILD_DIR holds bin/kavrolt, bin/sildowe, bin/memgen, bin/batch-tools/ (the
sleeping tools) and standins/bin/.
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from measure import timed  # noqa: E402

SLEEPING_MESHES = [f"{m}00" for m in range(5339, 5345)]
WHOLE_MESHES = ["5339", "5340", "5341", "5439", "5440", "5441"]


def make_data(memgen, folder, codes):
    if (folder / "data").is_dir():
        return
    shutil.rmtree(folder, ignore_errors=True)
    folder.mkdir(parents=True)
    subprocess.run([str(memgen), str(folder / "data.new"), *codes], check=True,
                   stderr=subprocess.DEVNULL)
    (folder / "data.new").rename(folder / "data")


def clean(folder):
    for p in folder.iterdir():
        if p.name == "data":
            continue
        if p.is_dir():
            shutil.rmtree(p)
        else:
            p.unlink()


def run_case(title, folder, tools, build, jobs_list, runs):
    env = dict(os.environ)
    env["PATH"] = os.pathsep.join([str(tools), str(build / "bin"), env["PATH"]])
    sildowe = str(build / "bin" / "sildowe")
    times = {jobs: [] for jobs in jobs_list}
    cpu = {jobs: [] for jobs in jobs_list}
    for _ in range(runs):
        for jobs in jobs_list:
            clean(folder)
            args = [sildowe, "8"] + (["-j", str(jobs)] if jobs > 1 else [])
            wall, cpu_seconds = timed(args, folder, env, stdin=b"data\n\n")
            bgls = sorted(p.name for p in folder.glob("*.bgl"))
            if len(bgls) != 6:
                sys.exit(f"{title}: -j {jobs} left {bgls}")
            times[jobs].append(wall)
            cpu[jobs].append(cpu_seconds)
    clean(folder)
    base = statistics.median(times[1])
    print(f"{title}: median of {runs} runs")
    for jobs in jobs_list:
        t = statistics.median(times[jobs])
        print(f"  -j {jobs}: {t:7.2f} s   {t / base:5.2f} x -j 1"
              f"   (CPU {statistics.median(cpu[jobs]):.2f} s)")
    return {jobs: statistics.median(times[jobs]) / base for jobs in jobs_list}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build", type=Path)
    parser.add_argument("--runs", type=int, default=3)
    args, _ = parser.parse_known_args()
    build = args.build.resolve()
    data = build / "bench-batch-data"
    memgen = build / "bin" / "memgen"
    make_data(memgen, data / "sleeping", SLEEPING_MESHES)
    make_data(memgen, data / "whole", WHOLE_MESHES)
    load_before = os.getloadavg()[0]
    sleeping = run_case("sildowe, sleeping tools (1 s each resample)", data / "sleeping",
                        build / "bin" / "batch-tools", build, [1, 2, 3], args.runs)
    standins = run_case("sildowe, the stand-ins on six whole meshes", data / "whole",
                        build / "standins" / "bin", build, [1, 2], args.runs)
    load_after = os.getloadavg()[0]
    print(f"  -j 3 with sleeping tools: {sleeping[3]:.2f} x -j 1 (target at most 0.45)")
    print(f"  -j 2 with the stand-ins:  {standins[2]:.2f} x -j 1 (target at most 0.75 on two"
          f" cores; {os.cpu_count()} here)")
    print(f"  load average {load_before:.2f} before, {load_after:.2f} after")


if __name__ == "__main__":
    main()
