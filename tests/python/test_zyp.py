"""The Python module zyp against the programs: transcripts and printed sums
of the golden scripts, exact fractions of any size, sessions, the error
paths and runs on two threads. Run by CTest (tests/CMakeLists lines in the
top CMakeLists.txt) with the package on PYTHONPATH, ZYP_GOLDEN the golden
folder and ZYP_BIN the folder of the programs."""

import os
import re
import subprocess
import sys
import threading
from fractions import Fraction
from pathlib import Path

import pytest

import zyp

GOLDEN = Path(os.environ.get("ZYP_GOLDEN", Path(__file__).parents[1] / "golden"))
BIN = Path(os.environ.get("ZYP_BIN", Path(__file__).parents[2] / "build"))

README = """order e x
maxe = 3
def f
1
e x

def p = -1
compute g = f ^ p
print g
end input
"""


def mask(text):
    """The clock fields as the expected files write them."""
    out = []
    for line in text.split("\n"):
        if line.startswith(" job run  "):
            line = "<JOBRUN>"
        elif line.startswith(" time used=") or line.startswith("time used="):
            line = "<TIMEUSED>"
        elif line.startswith("          t=") and " ntmntp=" in line:
            line = "<TIMING>" + line[line.index(" ntmntp="):]
        out.append(line)
    return "\n".join(out)


# ---------------------------------------------------------------- printed sums

FACTOR = re.compile(r"([A-Za-z][A-Za-z0-9]*)(?:\^(\d+)|-(\d+))?$")


def printed_coefficient(text, program):
    if program != "real":
        return Fraction(text)
    if text == "":
        return 1.0
    if text == "-":
        return -1.0
    return float(text.replace("D", "e"))


TERM_LINE = re.compile(r"^ *\d+ +(-|-?[0-9.][0-9./D+-]*)? +([A-Za-z].*)$")


def printed_sum(lines, program):
    """The terms of one print: [(coefficient, powers)]. A term too long for
    its line goes on on the next, 26 blanks in (zypreal: 27), where the line
    was cut."""
    indent = 27 if program == "real" else 26
    terms = []  # [coefficient, factor text]
    for line in lines:
        if line.startswith(" " * indent) and terms:
            terms[-1][1] += line[indent:]
            continue
        m = TERM_LINE.match(line)
        if not m:
            break
        terms.append([printed_coefficient(m.group(1) or "", program), m.group(2)])
    out = []
    for c, text in terms:
        powers = {}
        for f in text.split():
            m = FACTOR.match(f)
            assert m, f"factor {f!r} in {text!r}"
            e = int(m.group(2)) if m.group(2) else -int(m.group(3)) if m.group(3) else 1
            if e != 0:
                powers[m.group(1)] = e
        out.append((c, powers))
    return out


def same_terms(got, printed, program):
    if len(got) != len(printed):
        return False
    for (c, p), (pc, pp) in zip(got, printed):
        if p != pp:
            return False
        if program == "real":
            if abs(c - pc) > 1e-6 * max(1.0, abs(pc)):
                return False
        elif c != pc:
            return False
    return True


def expected_file(case, program):
    want = case / f"expect.{program}"
    if program == "big" and not want.exists():
        want = case / "expect.rat"
        text = want.read_text()
        # zyprat stops on an overflow report where zypbig goes on
        if re.search(r"\n +(ovflow1|taylor7|coef3|print3) *\n BOMB: input line", text):
            return None
    return want if want.exists() else None


@pytest.mark.parametrize("program", zyp.PROGRAMS)
def test_golden_transcripts_and_sums(program):
    cases = sorted(p for p in GOLDEN.iterdir() if (p / "zypin").exists())
    assert len(cases) > 100
    faults, sums_checked = [], 0
    for case in cases:
        script = (case / "zypin").read_text()
        r = zyp.run(script, program)
        want = expected_file(case, program)
        if want is not None and mask(r.transcript) != want.read_text():
            faults.append(f"{case.name}: transcript differs")
        if r.status != 0 or not r.sums:
            continue
        # The sums at the end against print: the same script with a print
        # of every sum before its end input line.
        lines = script.rstrip("\n").split("\n")
        if not lines[-1].strip().startswith("end input"):
            continue
        names = list(r.sums)
        prints = ["np = 2"] + [f"print {n}" for n in names]
        r2 = zyp.run("\n".join(lines[:-1] + prints + lines[-1:]) + "\n", program)
        if r2.status != 0:
            continue  # a sum print cannot show (an exponent of 100 or more)
        out = r2.transcript.split("\n")
        at = len(out)
        blocks = {}
        for n in reversed(names):
            at = max(i for i in range(at) if out[i].strip() == f"print {n}")
            blocks[n] = printed_sum(out[at + 1:], program)
        for n in names:
            if not same_terms(r.sums[n].terms, blocks[n], program):
                faults.append(f"{case.name}: {n} = {r.sums[n].terms} but printed {blocks[n]}")
        sums_checked += 1
    assert not faults, "\n".join(faults[:20])
    assert sums_checked > 100


@pytest.mark.parametrize("program", zyp.PROGRAMS)
def test_transcript_is_what_the_program_writes(program, tmp_path):
    script = tmp_path / "zypin"
    script.write_text(README)
    p = subprocess.run([str(BIN / f"zyp{program}"), str(script)], capture_output=True, text=True)
    r = zyp.run(README, program)
    assert (r.status, mask(r.transcript)) == (p.returncode, mask(p.stdout))
    g = r.sums["g"]
    assert g.truncation == ("e", 3)
    assert [p for _, p in g.terms] == [{}, {"e": 1, "x": 1}, {"e": 2, "x": 2}, {"e": 3, "x": 3}]
    assert [c for c, _ in g.terms] == [1, -1, 1, -1]
    assert all(isinstance(c, float if program == "real" else Fraction) for c, _ in g.terms)


def test_fatal_report_as_the_program_summarises_it(tmp_path):
    script = "order e x\ndef f\n1\n\ncompute g = f * q\nend input\n"
    (tmp_path / "s").write_text(script)
    p = subprocess.run([str(BIN / "zyprat"), str(tmp_path / "s")], capture_output=True, text=True)
    r = zyp.run(script, name=str(tmp_path / "s"))
    assert r.status == p.returncode == 1
    assert mask(r.transcript) == mask(p.stdout)
    assert r.report.summary == p.stderr
    assert (r.report.tag, r.report.line) == ("mult1", 5)
    assert r.report.message and r.report.message in p.stderr
    assert r.sums["f"].terms == [(1, {})]  # the sums as the report found them


# ---------------------------------------------------------------- coefficients

def test_big_fractions_of_any_size():
    # a = 99999999999 squared nine times: 5,632 digits, beyond what int()
    # reads from text at once.
    steps = "".join(f"compute a = a * a\n" for _ in range(9))
    script = f"order e x\ndef a = 99999999999/7\n{steps}def h = 3/4\ncompute b = a * h\nend input\n"
    r = zyp.run(script, "big")
    assert r.status == 0, r.report
    (c, powers), = r.sums["a"].terms
    assert powers == {} and c == Fraction(99999999999, 7) ** 512
    assert c.numerator > 2 ** 64 and c.numerator.bit_length() > 18000
    assert r.sums["b"].terms[0][0] == c * Fraction(3, 4)
    rat = zyp.run(script, "rat")
    assert rat.status == 1 and rat.report.tag == "ovflow1"


def test_series_forms():
    r = zyp.run("order e x y\nmaxe = 2\ndef f\n3/4 x y^2\n-1\ne x^-1\n\nend input\n")
    f = r.sums["f"]
    assert len(f) == 3 and f.variables == ["x", "y", "e"]
    assert f.coefficient(x=1, y=2) == Fraction(3, 4) and f.coefficient(x=5) == 0
    assert str(f) == "-1 + 3/4*x*y^2 + e*x^-1"
    assert f._repr_latex_() == r"$f = -1 + \frac{3}{4} x y^{2} + e x^{-1} + O\left(e^{3}\right)$"
    assert f == zyp.run("order e x y\nmaxe = 2\ndef f\n3/4 x y^2\n-1\ne x^-1\n\nend input\n").sums["f"]
    sympy = pytest.importorskip("sympy")
    e, x, y = sympy.symbols("e x y")
    assert sympy.simplify(f.to_sympy() - (sympy.Rational(3, 4) * x * y**2 - 1 + e / x)) == 0


def test_zero_sum_holds_the_term_zero():
    r = zyp.run("order e x\ndef f\nx\n\ndef m = -1\ncompute z = f * m\ncompute z = z + f\nend input\n")
    assert r.sums["z"].terms == [(0, {})] and str(r.sums["z"]) == "0"


# ---------------------------------------------------------------- sessions

BATCHES = ["order e x\nmaxe = 3\ndef f\n1\ne x\n\nflush\n",
           "def p = -1\ncompute g = f ^ p\nprint g\nflush\n",
           "compute h = g * g\nprint h\nend input\n"]


@pytest.mark.parametrize("program", zyp.PROGRAMS)
def test_session_across_batches(program):
    whole = zyp.run("".join(BATCHES), program)
    s = zyp.Session(program)
    first = s.run(BATCHES[0])
    assert first.startswith(" job run") and "number of lines in input file" in first
    assert s["f"].terms == whole.sums["f"].terms and "g" not in s
    s.run(BATCHES[1])
    assert s["g"].terms == whole.sums["g"].terms and not s.closed
    assert set(s.sums) == {"f", "p", "g"}
    s.run(BATCHES[2])
    assert s.closed and s.status == 0
    assert mask(s.transcript) == mask(whole.transcript)
    assert s["h"].terms == whole.sums["h"].terms  # the sums stay readable
    with pytest.raises(RuntimeError, match="closed"):
        s.run("flush\n")


def test_session_refuses_text_that_does_not_end_a_batch():
    s = zyp.Session()
    for text in ["order e x\n", "", "\n\n", "order e x\nflush\ndef f\n1\n"]:
        with pytest.raises(ValueError, match="does not end a batch"):
            s.run(text)
    s.run("order e x\ndef f\n1\n\nflush\n   \n")  # nothing of those was run
    assert s["f"].terms == [(1, {})]


def test_session_fatal_report_closes_it():
    s = zyp.Session("big")
    s.run(BATCHES[0])
    with pytest.raises(zyp.FatalReport) as e:
        s.run("compute g = f * q\nflush\n")
    assert (e.value.tag, e.value.line) == ("mult1", 8)
    assert e.value.message and "BOMB" in e.value.transcript
    assert s.closed and s.status == 1 and s.report.tag == "mult1"
    assert "mult1" in repr(s)
    with pytest.raises(RuntimeError, match='closed.*"mult1" at line 8'):
        s.run("flush\n")
    assert s["f"].terms == [(1, {}), (1, {"e": 1, "x": 1})]


def test_session_capacity_report_and_close():
    s = zyp.Session(nterm=10)
    s.run("order e x\ndef f\n1\nx\ne\nx^2\n\nflush\n")
    with pytest.raises(zyp.FatalReport) as e:
        s.run("compute g = f * f\nflush\n")
    assert e.value.tag == "NTERM" and e.value.report.kind == 4
    assert "--nterm" in e.value.report.remedy
    with zyp.Session("real") as t:
        t.run("order e x\ndef f\n1\n\nflush\n")
    assert t.closed and t["f"].terms == [(1.0, {})]


# ---------------------------------------------------------------- bad arguments

@pytest.mark.parametrize("call, error, message", [
    (lambda: zyp.run(123), TypeError, "str or bytes"),
    (lambda: zyp.run(README, "fraction"), ValueError, "'rat', 'real' or 'big'"),
    (lambda: zyp.run(README, 2), TypeError, "program must be a str"),
    (lambda: zyp.run(README, nterm="5"), TypeError, "nterm must be an int"),
    (lambda: zyp.run(README, nterm=True), TypeError, "not bool"),
    (lambda: zyp.run(README, nterm=0), ValueError, "invalid value 0 for nterm"),
    (lambda: zyp.run(README, nterm=1), ValueError, "from 2 to"),
    (lambda: zyp.run(README, nvar=2 ** 40), ValueError, "invalid value"),
    (lambda: zyp.run(README, nterms=5), TypeError, "unexpected keyword argument 'nterms'"),
    (lambda: zyp.run(README, warnings="loud"), ValueError, "'on', 'off' or 'strict'"),
    (lambda: zyp.run(README, name=3), TypeError, "name must be a str"),
    (lambda: zyp.Session("big", ntot=1), ValueError, "from 2 to"),
    (lambda: zyp.Session().run(None), TypeError, "str or bytes"),
    (lambda: zyp.Session()[1], TypeError, "variable name"),
    (lambda: zyp.Session()["g"], KeyError, "g"),
])
def test_bad_arguments(call, error, message):
    with pytest.raises(error, match=message):
        call()


def test_tables_larger_than_the_machine():
    huge = dict(nterm=2 ** 30, ntot=2 ** 30, nvar=2 ** 30)
    r = zyp.run(README, **huge)
    assert r.status == 2 and "cannot allocate the tables" in r.error and r.transcript == ""
    with pytest.raises(ValueError, match="cannot allocate the tables"):
        zyp.Session(**huge)


def test_running_out_of_memory_raises_and_the_interpreter_goes_on():
    # Address space bounded to 1 GiB: tables of 2 GiB cannot be had.
    code = (
        "import resource, zyp\n"
        "resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))\n"
        "for f in (lambda: zyp.run('end input\\n', nterm=1 << 28), lambda: zyp.Session(nterm=1 << 28)):\n"
        "    try:\n"
        "        f()\n"
        "    except MemoryError:\n"
        "        print('MemoryError')\n"
        "print(zyp.run('end input\\n').status)\n")
    p = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert (p.returncode, p.stdout) == (0, "MemoryError\nMemoryError\n0\n"), p.stderr


def test_warning_modes():
    for mode in ("on", "off", "strict"):
        r = zyp.run(README, warnings=mode)
        assert r.status == 0 and r.warnings == []


# ---------------------------------------------------------------- threads

HEAVY = ("order e x y z\nmaxe = 12\ndef a\n1\nx\ny\nz\ne\n\ndef n = 6\n"
         "compute f = a ^ n\ncompute g = f * f\nprint g\nend input\n")


@pytest.mark.parametrize("program", zyp.PROGRAMS)
def test_two_threads_give_what_one_after_the_other_gives(program):
    caps = dict(nterm=100000, ntot=1000000)
    alone = [zyp.run(HEAVY, program, **caps), zyp.run(README, program, **caps)]
    results = [None, None]
    start = threading.Barrier(2)

    def work(i, text):
        start.wait()
        results[i] = [zyp.run(text, program, **caps) for _ in range(3)]

    threads = [threading.Thread(target=work, args=(0, HEAVY)),
               threading.Thread(target=work, args=(1, README))]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    for want, got in zip(alone, results):
        assert want.status == 0
        for r in got:
            assert mask(r.transcript) == mask(want.transcript)
            assert {n: s.terms for n, s in r.sums.items()} == {n: s.terms for n, s in want.sums.items()}


def test_sessions_on_two_threads():
    def work(out, program):
        s = zyp.Session(program)
        for b in BATCHES:
            s.run(b)
        out.append(s["h"].terms)

    got = {p: [] for p in ("rat", "big")}
    threads = [threading.Thread(target=work, args=(got[p], p)) for p in got for _ in range(2)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    want = zyp.run("".join(BATCHES)).sums["h"].terms
    assert got == {"rat": [want, want], "big": [want, want]}
