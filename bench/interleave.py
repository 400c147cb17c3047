#!/usr/bin/env python3
"""Times commands in interleaved rounds and prints their medians and ratios.

Round r runs every command once, in an order shuffled with a fixed seed, so that a drift of the
machine's speed during the run falls on every command alike instead of on whichever ran last.
The first vexor command (-v) also runs under a second name, its name with a "'" (the A/A pair):
how far its two medians differ is how far this run resolves anything. With VEXOR_OLD naming
another vexor binary, each vexor command also runs with that binary in place of its first word,
under its name with "-old", so that an old and a new binary alternate in the same rounds.

Every program runs from a copy made at the start in one scratch directory: on this machine a
binary the linker has just written starts 8 to 14 % slower, over a run of a millisecond, than
a copy of it, and make and ninja from a copy 2 to 4 % faster than from /usr/bin, so an old binary
copied aside would seem faster than the new one, and a floor than its program.

Usage: interleave.py [option]... (-n NAME COMMAND | -v NAME COMMAND)...
  -n NAME COMMAND  a peer or a floor; COMMAND is split into words as the shell would and run
                   without a shell, its output thrown away; a failing run stops the bench
  -v NAME COMMAND  a vexor command, its first word the vexor binary
  -C DIR           the following commands run in DIR (default: the current directory)
  --old-C DIR      the old binary's twins of the following vexor commands run in DIR (default:
                   their own directory), for a state the two binaries must not share
  --rounds N       timed rounds (default 10)
  --warmup N       untimed rounds before them (default 1)
  --seed N         the seed of the shuffles (default 1)
  --prepare CMD    a shell command run before every run of every command, in its directory
  --label TEXT     the start of the printed line
  --json FILE      every command's times, median and directory, for a caller's own table
"""

import json
import os
import random
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def fail(message):
    sys.exit(f"interleave: {message}")


def parse(argv):
    options = {"rounds": 10, "warmup": 1, "seed": 1, "prepare": None, "label": "", "json": None}
    commands, cwd, old_cwd = [], os.getcwd(), None
    old = os.environ.get("VEXOR_OLD")
    if old and not (os.path.isabs(old) and os.access(old, os.X_OK)):
        fail(f"VEXOR_OLD must be the absolute path of a binary, not {old!r}")
    i = 0
    while i < len(argv):
        arg = argv[i]
        if arg in ("-n", "-v") and i + 2 < len(argv):
            name, words = argv[i + 1], shlex.split(argv[i + 2])
            commands.append({"name": name, "words": words, "cwd": cwd, "vexor": arg == "-v"})
            if arg == "-v" and old:
                commands.append({"name": name + "-old", "words": [old] + words[1:],
                                 "cwd": old_cwd or cwd, "vexor": False, "new": name})
            i += 3
        elif arg in ("-C", "--old-C") and i + 1 < len(argv):
            path = os.path.abspath(argv[i + 1])
            cwd, old_cwd = (path, old_cwd) if arg == "-C" else (cwd, path)
            i += 2
        elif arg.startswith("--") and arg[2:] in options and i + 1 < len(argv):
            key, value = arg[2:], argv[i + 1]
            if key in ("rounds", "warmup", "seed"):
                value = int(value)
            elif key == "json":
                value = os.path.abspath(value)
            options[key] = value
            i += 2
        else:
            fail(f"cannot read the argument {arg!r}\n{__doc__}")
    first = next((c for c in commands if c["vexor"]), None)
    if first:
        commands.insert(commands.index(first) + 1, dict(first, name=first["name"] + "'",
                                                        vexor=False, twin=first["name"]))
    if not commands or options["rounds"] < 1:
        fail("nothing to time")
    return options, commands


def copy_programs(commands, scratch):
    """Gives each command the path of a copy of its program, one copy per program; its words,
    the first as given, stay what the program sees."""
    copies = {}
    for c in commands:
        program = shutil.which(c["words"][0])
        if program is None:
            fail(f"cannot find the program of {c['name']}: {c['words'][0]}")
        program = os.path.realpath(program)
        if program not in copies:
            folder = os.path.join(scratch, str(len(copies)))
            os.mkdir(folder)
            copies[program] = shutil.copy2(program, folder)
        c["path"] = copies[program]


def run_once(command, prepare, devnull):
    """The wall time of one run of `command` in seconds, after its prepare step."""
    os.chdir(command["cwd"])
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    actions = [(os.POSIX_SPAWN_DUP2, devnull, fd) for fd in (0, 1, 2)]
    start = time.perf_counter()
    try:
        pid = os.posix_spawn(command["path"], command["words"], os.environ,
                             file_actions=actions)
    except OSError as error:
        fail(f"cannot start {command['name']}: {error}")
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        fail(f"{command['name']} exited with {os.waitstatus_to_exitcode(status)} in "
             f"{command['cwd']}: {shlex.join(command['words'])}")
    return elapsed


def milliseconds(seconds):
    ms = seconds * 1000
    return f"{ms:.3f}" if ms < 10 else f"{ms:.1f}" if ms < 1000 else f"{ms:.0f}"


def report(options, commands):
    median = {c["name"]: statistics.median(c["times"]) for c in commands}
    cells = [f"{c['name']} {milliseconds(median[c['name']])}" for c in commands]
    base = next((c["name"] for c in commands if c["vexor"]), commands[0]["name"])
    others = [c["name"] for c in commands
              if c["name"] != base and "twin" not in c and "new" not in c]
    ratios = [f"{base}/{name} {median[base] / median[name]:.3f}" for name in others]
    ratios += [f"{c['name']}/{c['twin']} {median[c['name']] / median[c['twin']]:.3f} (A/A)"
               for c in commands if "twin" in c]
    ratios += [f"{c['name']}/{c['new']} {median[c['name']] / median[c['new']]:.3f}"
               for c in commands if "new" in c]
    label = f"{options['label']}: " if options["label"] else ""
    print(f"{label}medians of {options['rounds']} rounds, ms: {', '.join(cells)}; "
          f"{', '.join(ratios)}", flush=True)


def time_rounds(options, commands):
    """Fills each command's "times" with one wall time a timed round."""
    shuffler = random.Random(options["seed"])
    devnull = os.open(os.devnull, os.O_RDWR)
    for c in commands:
        c["times"] = []
    for r in range(options["warmup"] + options["rounds"]):
        order = commands[:]
        shuffler.shuffle(order)
        for c in order:
            elapsed = run_once(c, options["prepare"], devnull)
            if r >= options["warmup"]:
                c["times"].append(elapsed)


def main():
    options, commands = parse(sys.argv[1:])
    with tempfile.TemporaryDirectory(prefix="interleave-") as scratch:
        copy_programs(commands, scratch)
        time_rounds(options, commands)
    report(options, commands)
    if options["json"]:
        with open(options["json"], "w") as out:
            json.dump([{"name": c["name"], "command": shlex.join(c["words"]), "cwd": c["cwd"],
                        "median": statistics.median(c["times"]), "times": c["times"]}
                       for c in commands], out, indent=1)


if __name__ == "__main__":
    main()
