"""The Legendre polynomials of zypin, from Python: the script runs in each
program, and the sum it leaves, g = sum of Pn(c) e^n for n = 0..6, is
checked against SymPy's Legendre polynomials (without SymPy, against the
closed form of zypin's header). In a notebook, `g` alone shows the series
as a formula (Series._repr_latex_).

    PYTHONPATH=<prefix>/lib/python3/dist-packages python3 legendre.py
"""

import math
import sys
from fractions import Fraction
from pathlib import Path

import zyp

script = (Path(__file__).parent / "zypin").read_text()


def legendre(n):
    """Pn(c) as {power of c: coefficient}, from the closed form."""
    return {n - 2 * k: Fraction((-1) ** k * math.factorial(2 * n - 2 * k),
                                2 ** n * math.factorial(k) * math.factorial(n - k) * math.factorial(n - 2 * k))
            for k in range(n // 2 + 1)}


try:
    import sympy
except ImportError:
    sympy = None

failures = 0
for program in zyp.PROGRAMS:
    result = zyp.run(script, program)
    if result.status != 0:
        print(f"{program}: {result.report}")
        failures += 1
        continue
    g = result.sums["g"]
    variable, maxe = g.truncation
    print(f"{program}: g = {g}")
    if sympy is not None:
        c, e = sympy.symbols("c e")
        want = sum(sympy.legendre(n, c) * e ** n for n in range(maxe + 1))
        difference = sympy.Poly(sympy.expand(g.to_sympy() - want), c, e)
        worst = max((abs(k) for k in difference.coeffs()), default=0)
        ok = worst == 0 if program != "real" else worst < 1e-12
    else:
        tolerance = 0 if program != "real" else 1e-12
        ok = all(abs(g.coefficient(e=n, c=k) - v) <= tolerance
                 for n in range(maxe + 1) for k, v in legendre(n).items())
    print(f"  P0 .. P{maxe}: {'as' if ok else 'NOT as'} {'SymPy' if sympy else 'the closed form'} has them")
    failures += not ok

sys.exit(1 if failures else 0)
