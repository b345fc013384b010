"""1,000 runs of the README's example: zyp.run in this interpreter against
starting the program zyprat on it (a whole process each). Prints both
totals and their ratio; a benchmark, not a test.

    PYTHONPATH=build/python python3 bench/python_run.py [build] [count]
"""

import subprocess
import sys
import tempfile
import time
from pathlib import Path

import zyp

build = Path(sys.argv[1] if len(sys.argv) > 1 else "build")
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
readme = (Path(__file__).parents[1] / "README.md").read_text()
# The example: the indented block after "## A small example", comments cut.
block = readme.split("## A small example", 1)[1].split("\n\n", 1)[1].split("\n\n    def p", 1)
lines = (block[0] + "\n\n    def p" + block[1].split("\n\n", 1)[0]).split("\n")
script = "\n".join(l[4:].split("  ")[0].rstrip() for l in lines) + "\n"
assert script.endswith("end input\n") and zyp.run(script).sums["g"], script

start = time.perf_counter()
for _ in range(count):
    r = zyp.run(script)
    r.sums["g"].terms
in_process = time.perf_counter() - start

with tempfile.TemporaryDirectory() as d:
    (Path(d) / "zypin").write_text(script)
    program = str((build / "zyprat").resolve())
    start = time.perf_counter()
    for _ in range(count):
        subprocess.run([program], cwd=d, check=True)
    processes = time.perf_counter() - start

print(f"{count} zyp.run calls (with the sums as Fractions): {in_process:.3f} s")
print(f"{count} runs of zyprat (subprocess): {processes:.3f} s")
print(f"ratio: {processes / in_process:.1f}")
