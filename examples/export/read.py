#!/usr/bin/env python3
"""Reads a JSON export of zyp and evaluates every printed sum at a point.

    zyprat --json root.json zypin && python3 read.py root.json
"""
import json
import sys
from fractions import Fraction

point = {"e": Fraction(1, 10), "x": Fraction(1)}

for line in open(sys.argv[1] if len(sys.argv) > 1 else "root.json"):
    o = json.loads(line)
    if "end" in o:
        print("the run ended:", o["end"])
        continue
    if not o["defined"]:
        continue
    value = Fraction(0)
    for term in o["terms"]:
        c = Fraction(term["coefficient"])  # "n/d" (exact programs) or a number (zypreal)
        for name, k in term["powers"].items():
            c *= point[name] ** k
        value += c
    cut = " (cut by nb)" if o["nb_cut"] else ""
    print(f'{o["name"]} to {o["truncation"]["variable"]}^{o["truncation"]["maxe"]}{cut}'
          f' at e = 1/10, x = 1: {float(value):.15f}')
