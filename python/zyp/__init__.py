"""zyp: symbolic algebra on truncated power series, from Python.

Runs the command scripts of the programs zyprat (exact fractions of 32-bit
integers), zypreal (doubles) and zypbig (exact fractions of any size) in
the interpreter's own process and returns their results as Python objects:

    >>> import zyp
    >>> r = zyp.run('''order e x
    ... maxe = 3
    ... def f
    ... 1
    ... e x
    ...
    ... def p = -1
    ... compute g = f ^ p
    ... end input
    ... ''')
    >>> str(r.sums["g"])
    '1 - e*x + e^2*x^2 - e^3*x^3'

run() takes a whole script; a Session takes one batch after the other and
shows the sums between them. Coefficients are fractions.Fraction in the
exact programs ("rat", "big") and float in "real".
"""

import importlib
import operator
from fractions import Fraction

__all__ = ["run", "Session", "Result", "Series", "Report", "ScriptWarning", "FatalReport",
           "defaults", "PROGRAMS"]

PROGRAMS = ("rat", "real", "big")
_MAX_CAPACITY = 1 << 30
_WARNINGS = ("on", "off", "strict")


def _engine(program):
    if not isinstance(program, str):
        raise TypeError(f"program must be a str ('rat', 'real' or 'big'), not {type(program).__name__}")
    if program not in PROGRAMS:
        raise ValueError(f"program must be 'rat', 'real' or 'big', not {program!r}")
    return importlib.import_module("zyp._" + program)


def _script(text):
    if isinstance(text, str):
        return text.encode("utf-8", "surrogateescape")
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"the script must be a str or bytes, not {type(text).__name__}")


def _text(data):
    return data.decode("utf-8", "surrogateescape")


def _arguments(engine, where, warnings, name, capacities):
    if not isinstance(warnings, str):
        raise TypeError(f"warnings must be a str ('on', 'off' or 'strict'), not {type(warnings).__name__}")
    if warnings not in _WARNINGS:
        raise ValueError(f"warnings must be 'on', 'off' or 'strict', not {warnings!r}")
    if not isinstance(name, str):
        raise TypeError(f"name must be a str, not {type(name).__name__}")
    known = engine.defaults()
    caps = {}
    for key, value in capacities.items():
        if key not in known:
            raise TypeError(f"{where}() got an unexpected keyword argument {key!r} "
                            f"(the capacities are {', '.join(known)})")
        if isinstance(value, bool):
            raise TypeError(f"capacity {key} must be an int, not bool")
        try:
            value = operator.index(value)
        except TypeError:
            raise TypeError(f"capacity {key} must be an int, not {type(value).__name__}") from None
        if not 1 <= value <= _MAX_CAPACITY:
            raise ValueError(f"invalid value {value} for {key} (a whole number from 1 to {_MAX_CAPACITY})")
        caps[key] = value
    return caps


def defaults(program="rat"):
    """The default capacities of a program, by name."""
    return _engine(program).defaults()


# ---------------------------------------------------------------- results

class ScriptWarning:
    """A warning: a reading of the script that is valid but most likely not
    what was meant. line and column count from 1 (column 0: not known);
    message is the line the program writes on standard error."""

    __slots__ = ("line", "column", "tag", "text", "message")

    def __init__(self, raw):
        self.line, self.column, self.tag, self.text, self.message = raw

    def __str__(self):
        return self.message

    def __repr__(self):
        return f"<zyp.ScriptWarning line {self.line} column {self.column}: {self.text}>"


class Report:
    """A fatal report: tag, kind (4: a capacity), line and column in the
    script as given, batch_line as the transcript numbers it, message (the
    reason), remedy, hint, and summary (the program's standard-error lines)."""

    __slots__ = ("tag", "kind", "line", "column", "batch_line", "message", "remedy", "hint",
                 "summary")

    def __init__(self, raw):
        (self.tag, self.kind, self.line, self.column, self.batch_line, self.message,
         self.remedy, self.hint, self.summary) = raw

    def __str__(self):
        return f"fatal report {self.tag!r} at line {self.line}: {self.message}"

    def __repr__(self):
        return f"<zyp.Report {self.tag} line {self.line}>"


class FatalReport(Exception):
    """A Session's run ended with a fatal report. Carries the report's tag,
    line and message, the whole Report as report, and the transcript of the
    run() that ended, with the report."""

    def __init__(self, report, transcript):
        super().__init__(str(report))
        self.report = report
        self.tag = report.tag
        self.line = report.line
        self.column = report.column
        self.message = report.message
        self.transcript = transcript


def _int(digits):
    # int() takes at most a few thousand digits; longer ones are read in halves.
    if len(digits) <= 4000:
        return int(digits)
    negative = digits.startswith("-")
    body = digits[1:] if negative else digits
    k = len(body) // 2
    v = _int(body[:-k]) * 10 ** k + _int(body[-k:])
    return -v if negative else v


def _fraction(text):
    n, _, d = text.partition("/")
    return Fraction(_int(n), _int(d)) if d else Fraction(_int(n))


def _latex_name(name):
    return name if len(name) == 1 else r"\mathit{" + name + "}"


def _latex_number(c):
    if isinstance(c, Fraction):
        return str(c.numerator) if c.denominator == 1 else rf"\frac{{{c.numerator}}}{{{c.denominator}}}"
    text = repr(c)
    if "e" in text:
        m, _, e = text.partition("e")
        return rf"{m} \cdot 10^{{{int(e)}}}"
    return text


class Series:
    """The sum a variable holds: terms, a list of (coefficient, powers) in
    canonical order, powers a dict from variable name to exponent (empty for
    the constant term; a sum that is zero holds the one term 0), and
    truncation, (variable, maxe): the highest power of the truncation
    variable kept (None before any variable was named)."""

    __slots__ = ("name", "truncation", "_raw", "_terms", "_exact")

    def __init__(self, raw, exact):
        name, variable, maxe, terms = raw
        self.name = name
        self.truncation = None if variable is None else (variable, maxe)
        self._raw = terms
        self._terms = None
        self._exact = exact

    @property
    def terms(self):
        if self._terms is None:
            if self._exact:
                self._terms = [(_fraction(c), dict(p)) for c, _, p in self._raw]
            else:
                self._terms = [(v, dict(p)) for _, v, p in self._raw]
        return self._terms

    def __len__(self):
        return len(self._raw)

    def __iter__(self):
        return iter(self.terms)

    def __eq__(self, other):
        if not isinstance(other, Series):
            return NotImplemented
        return self.terms == other.terms and self.truncation == other.truncation

    __hash__ = None

    @property
    def variables(self):
        """The names of the variables in the terms, in the order met."""
        seen = {}
        for _, p in self.terms:
            for v in p:
                seen.setdefault(v, None)
        return list(seen)

    def coefficient(self, **powers):
        """The coefficient of the term with these powers (0 when there is none):
        g.coefficient(e=2, x=2)."""
        want = {v: e for v, e in powers.items() if e != 0}
        for c, p in self.terms:
            if p == want:
                return c
        return Fraction(0) if self._exact else 0.0

    def _pieces(self, number, monomial, times):
        out = []
        for c, p in self.terms:
            negative = c < 0
            a = -c if negative else c
            m = monomial(p)
            if not m:
                body = number(a)
            elif a == 1:
                body = m
            else:
                body = number(a) + times + m
            out.append((negative, body))
        if not out:
            return "0"
        s = ("-" if out[0][0] else "") + out[0][1]
        for negative, body in out[1:]:
            s += (" - " if negative else " + ") + body
        return s

    def __str__(self):
        return self._pieces(str if self._exact else repr,
                            lambda p: "*".join(v if e == 1 else f"{v}^{e}" for v, e in p.items()),
                            "*")

    def __repr__(self):
        return f"<zyp.Series {self.name} = {self}>"

    def _repr_latex_(self):
        s = self._pieces(_latex_number,
                         lambda p: " ".join(_latex_name(v) if e == 1 else f"{_latex_name(v)}^{{{e}}}"
                                            for v, e in p.items()),
                         " ")
        if self.truncation is not None and self.truncation[1] < 9999:
            v, maxe = self.truncation
            s += rf" + O\left({_latex_name(v)}^{{{maxe + 1}}}\right)"
        return f"${self.name} = {s}$"

    def to_sympy(self):
        """The sum as a SymPy expression (SymPy Rationals in the exact
        programs, Floats in zypreal); needs SymPy."""
        try:
            import sympy
        except ImportError:
            raise ImportError("Series.to_sympy() needs SymPy (apt-get install python3-sympy)") from None
        symbols = {}

        def sym(v):
            if v not in symbols:
                symbols[v] = sympy.Symbol(v)
            return symbols[v]

        parts = []
        for c, p in self.terms:
            k = sympy.Rational(c.numerator, c.denominator) if self._exact else sympy.Float(c)
            parts.append(sympy.Mul(k, *[sym(v) ** e for v, e in p.items()]))
        return sympy.Add(*parts)


def _sums(raw, exact):
    return {s[0]: Series(s, exact) for s in raw}


class Result:
    """The outcome of run(): status (0 normal end, 1 fatal report, 2 what the
    program reports as a setup error, with error saying what), transcript
    (the text zypout would hold), report (None or a Report), warnings (a
    list of ScriptWarning) and sums (a dict from variable name to Series:
    every sum as the run left it)."""

    __slots__ = ("program", "status", "transcript", "report", "error", "warnings", "sums")

    def __repr__(self):
        what = f"report {self.report.tag!r}" if self.report else f"sums {', '.join(self.sums)}"
        return f"<zyp.Result {self.program} status {self.status}: {what}>"


def run(text, program="rat", *, warnings="on", name="script", **capacities):
    """Runs the script `text` (str or bytes) in program "rat", "real" or "big"
    with the capacities given by name (nterm=..., ntot=..., as the command
    line's options) and returns a Result. warnings: "on", "off" or "strict"
    (a warning ends the run, as --strict). Raises TypeError and ValueError for
    bad arguments and MemoryError when memory runs out."""
    engine = _engine(program)
    script = _script(text)
    caps = _arguments(engine, "run", warnings, name, capacities)
    status, transcript, report, error, warns, sums = engine.run(script, caps, warnings, name)
    r = Result()
    r.program = program
    r.status = status
    r.transcript = _text(transcript)
    r.report = None if report is None else Report(report)
    r.error = error or None
    r.warnings = [ScriptWarning(w) for w in warns]
    r.sums = _sums(sums, program != "real")
    return r


class Session:
    """A run fed batch by batch: run(text) takes whole batches (the last line
    that is not blank a flush or end input line) and returns their part of
    the transcript; session["g"] is g's Series as the batches so far left
    it. A fatal report raises FatalReport and closes the session; so does
    end input (without an exception) and close(). Usable as a context
    manager."""

    def __init__(self, program="rat", *, warnings="on", name="script", **capacities):
        engine = _engine(program)
        caps = _arguments(engine, "Session", warnings, name, capacities)
        self.program = program
        self._exact = program != "real"
        self._s = engine.Session(caps, warnings, name)
        self._pieces = []
        self.report = None

    def run(self, text):
        script = _script(text)
        status, out, report = self._s.run(script)
        out = _text(out)
        self._pieces.append(out)
        if status == 1:
            self.report = Report(report)
            raise FatalReport(self.report, out)
        return out

    def __getitem__(self, name):
        if not isinstance(name, str):
            raise TypeError(f"a variable name is a str, not {type(name).__name__}")
        raw = self._s.sum(name)
        if raw is None:
            raise KeyError(name)
        return Series(raw, self._exact)

    def get(self, name, default=None):
        try:
            return self[name]
        except KeyError:
            return default

    def __contains__(self, name):
        return isinstance(name, str) and self._s.sum(name) is not None

    @property
    def sums(self):
        """Every sum, by variable name."""
        return _sums(self._s.sums(), self._exact)

    @property
    def transcript(self):
        """The transcript of every batch run so far."""
        return "".join(self._pieces)

    @property
    def warnings(self):
        return [ScriptWarning(w) for w in self._s.warnings]

    @property
    def closed(self):
        return self._s.closed

    @property
    def status(self):
        return 1 if self.report is not None else 0

    def close(self):
        """Ends the run where it is; the sums stay readable."""
        self._s.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def __repr__(self):
        if not self.closed:
            state = "open"
        elif self.report is not None:
            state = f"closed by fatal report {self.report.tag!r} at line {self.report.line}"
        else:
            state = "closed"
        return f"<zyp.Session {self.program} {state}>"
