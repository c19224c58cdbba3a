#!/usr/bin/env python3
"""Checks that each whole run of a test program ("name.whole") holds what its cases hold: the
same locks, and a private desktop when they take one. A whole run without them runs beside the
tests those locks keep away, on the shared display, where other programs' windows cover its own and
take its activation. Reads what CTest itself would run, once as run-tests starts it (with private
desktops) and once as a developer does (without).

    whole-runs-hold-locks.py <ctest> <build folder>
"""
import json
import os
import subprocess
import sys


def holdings(ctest, build, desktops):
    environment = dict(os.environ)
    environment.pop("TARNWICK_DESKTOPS", None)
    if desktops:
        environment["TARNWICK_DESKTOPS"] = os.path.join(build, "no-such-desktops")
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, env=environment,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True, check=True).stdout
    # (a discovery run by the listing may print before the JSON)
    tests = json.loads(listing[listing.index("{"):])["tests"]
    cases, wholes = {}, []
    for test in tests:
        command = test.get("command") or []
        if len(command) < 2:
            continue
        program = command[1]
        held = {"locks": None, "groups": None}
        for prop in test.get("properties", []):
            if prop["name"] == "RESOURCE_LOCK":
                held["locks"] = prop["value"]
            elif prop["name"] == "RESOURCE_GROUPS":
                held["groups"] = prop["value"]
        if test["name"].endswith(".whole"):
            wholes.append((test["name"], program, held))
        else:
            cases[program] = held
    return cases, wholes


def main():
    ctest, build = sys.argv[1], sys.argv[2]
    failures = []
    for desktops in (True, False):
        cases, wholes = holdings(ctest, build, desktops)
        for name, program, held in wholes:
            if program in cases and cases[program] != held:
                failures.append(f"{name} {'with' if desktops else 'without'} desktops holds {held}, "
                                f"its cases {cases[program]}")
        print(f"{'with' if desktops else 'without'} desktops: {len(wholes)} whole runs checked")
    if failures:
        print("whole runs that do not hold their cases' locks:\n  " + "\n  ".join(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
