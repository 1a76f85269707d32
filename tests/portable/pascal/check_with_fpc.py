#!/usr/bin/env python3
"""Developer aid: runs every program of cases/*.cases through Free Pascal in
Delphi mode and through quilbo-script, and reports where either differs from
the stored expected output. Not part of the test suite (needs fpc).

usage: check_with_fpc.py PATH/TO/quilbo-script [case-file ...]
"""
import pathlib
import subprocess
import sys
import tempfile

here = pathlib.Path(__file__).parent


def load(path):
    cases, cur, part = [], None, None
    for line in path.read_text().splitlines():
        if line.startswith("=== "):
            cur = {"name": line[4:], "program": "", "expected": ""}
            cases.append(cur)
            part = "program"
        elif cur is not None and line == "--- output":
            part = "expected"
        elif cur is not None:
            cur[part] += line + "\n"
    return cases


def main():
    runner = sys.argv[1]
    files = [pathlib.Path(f) for f in sys.argv[2:]] or sorted((here / "cases").glob("*.cases"))
    bad = 0
    with tempfile.TemporaryDirectory() as tmp:
        for f in files:
            for c in load(f):
                src = pathlib.Path(tmp) / "t.pas"
                src.write_text(c["program"])
                fpc = subprocess.run(["fpc", "-Mdelphi", "-FaSysUtils,Classes,Types", "-o" + tmp + "/t", str(src)],
                                     capture_output=True, text=True)
                if fpc.returncode != 0:
                    print(f"{f.name}:{c['name']}: fpc cannot compile\n{fpc.stdout[-800:]}")
                    bad += 1
                    continue
                got_fpc = subprocess.run([tmp + "/t"], capture_output=True, text=True).stdout
                got_ours = subprocess.run([runner, str(src)], capture_output=True, text=True)
                for who, got in (("fpc", got_fpc), ("quilbo", got_ours.stdout)):
                    if got != c["expected"]:
                        bad += 1
                        print(f"{f.name}:{c['name']}: {who} differs\n--- expected\n{c['expected']}--- got\n{got}")
                        if who == "quilbo":
                            print(got_ours.stderr)
    print("differences:", bad)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
