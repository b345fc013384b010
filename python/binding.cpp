// The extension module of one program (zyp._rat, zyp._real, zyp._big): the
// facade of <zyp/zyp.h> with plain Python values; the package zyp
// (python/zyp/__init__.py) makes its objects of them. The interpreter's
// lock is released while a script runs.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <zyp/zyp.h>

#include <string>

namespace py = pybind11;
namespace kind = zyp::ZYP_PY_KIND;

namespace {

// Ties a capacity's Python key to its member in Capacities, so one table serves both directions:
// options_of writes through the member pointer, and defaults reads through it to build its dict.
struct CapName {
  const char* name;
  int zyp::Capacities::*field;
};
// A capacity left out here would be refused by options_of as unknown and be absent from the
// defaults dict.
const CapName kCaps[] = {
    {"nterm", &zyp::Capacities::nterm}, {"ntot", &zyp::Capacities::ntot},
    {"nvar", &zyp::Capacities::nvar},   {"ninch", &zyp::Capacities::ninch},
    {"ninl", &zyp::Capacities::ninl},   {"nlab", &zyp::Capacities::nlab},
    {"nder", &zyp::Capacities::nder},   {"coefmem", &zyp::Capacities::coefmem},
};

// Options from the package's checked arguments: capacities by name, the
// warning mode ("on", "off", "strict") and the script's name.
zyp::Options options_of(const py::dict& caps, const std::string& warnings,
                        const std::string& name) {
  // Members not set below keep their initial values: a capacity absent from caps stays 0, which
  // takes the program's default, and the empty output function leaves the transcript in the
  // Result.
  zyp::Options o;
  for (const auto& [k, v] : caps) {
    const std::string key = py::cast<std::string>(k);
    bool known = false;
    for (const CapName& c : kCaps)
      if (key == c.name) {
        o.capacities.*c.field = py::cast<int>(v);
        known = true;
      }
    if (!known) throw py::type_error("unknown capacity '" + key + "'");
  }
  if (warnings == "on") o.warnings = zyp::Warnings::on;
  else if (warnings == "off") o.warnings = zyp::Warnings::off;
  else if (warnings == "strict") o.warnings = zyp::Warnings::strict;
  else throw py::value_error("warnings must be 'on', 'off' or 'strict', not '" + warnings + "'");
  o.name = name;
  // Checked once everything is filled in, so a capacity out of range raises ValueError with the
  // program's own text before run or open is reached.
  if (std::string bad = kind::check(o); !bad.empty()) throw py::value_error(bad);
  return o;
}

// The fields are told apart by position alone, so their order is a contract with whatever unpacks
// the tuple; no report gives None.
py::object report_tuple(const std::optional<zyp::Report>& r) {
  if (!r) return py::none();
  return py::make_tuple(r->tag, r->kind, r->line, r->column, r->batch_line, r->message,
                        r->remedy, r->hint, r->summary);
}

py::list warning_list(const std::vector<zyp::ScriptWarning>& ws) {
  py::list l;
  for (const auto& w : ws) l.append(py::make_tuple(w.line, w.column, w.tag, w.text, w.message));
  return l;
}

// (name, truncation variable or None, maxe, [(coefficient text, value,
// [(variable, exponent), ...]), ...])
py::tuple series_tuple(const zyp::Series& s) {
  py::list terms;
  for (const zyp::Term& t : s.terms) {
    py::list powers;
    for (const auto& [v, e] : t.powers) powers.append(py::make_tuple(v, e));
    terms.append(py::make_tuple(t.coefficient, t.value, powers));
  }
  // Both branches are wrapped as py::object because the conditional operator needs one common type
  // for None and str.
  py::object trunc = s.truncation_variable.empty() ? py::object(py::none())
                                                   : py::object(py::str(s.truncation_variable));
  return py::make_tuple(s.name, trunc, s.maxe, terms);
}

py::list series_list(const std::vector<zyp::Series>& ss) {
  py::list l;
  for (const auto& s : ss) l.append(series_tuple(s));
  return l;
}

}  // namespace

// ZYP_PY_MODULE and ZYP_PY_KIND must both be defined when this is compiled and should name the
// same program, since every call goes through the kind alias.
PYBIND11_MODULE(ZYP_PY_MODULE, m) {
  m.doc() = "zyp: one program's engine (see the package zyp)";
  m.def("program", [] { return std::string(kind::program()); });
  m.def("defaults", [] {
    const zyp::Capacities c = kind::defaults();
    py::dict d;
    for (const CapName& f : kCaps) d[f.name] = c.*f.field;
    return d;
  });
  m.def("run", [](const std::string& script, const py::dict& caps, const std::string& warnings,
                  const std::string& name) {
    const zyp::Options o = options_of(caps, warnings, name);
    zyp::Result r;
    {
      // Only C++ values are used while the lock is released; the inner scope ends before the
      // result is turned into Python objects, which needs the lock again.
      py::gil_scoped_release free;
      r = kind::run(script, o);
    }
    // The transcript goes out as bytes, so it is not decoded as UTF-8 on the way.
    return py::make_tuple(r.status, py::bytes(r.transcript), report_tuple(r.report), r.error,
                          warning_list(r.warnings), series_list(r.sums));
  });

  // Each extension module registers this same C++ type; module_local keeps the registrations
  // apart, so several can be imported into one process.
  py::class_<zyp::Session>(m, "Session", py::module_local())
      .def(py::init([](const py::dict& caps, const std::string& warnings, const std::string& name) {
        const zyp::Options o = options_of(caps, warnings, name);
        // Released until the lambda exits, also by an exception, so pybind11 holds the lock again
        // when it stores the session or translates the error.
        py::gil_scoped_release free;
        return kind::open(o);
      }))
      // (0, transcript, None), or (1, transcript, report) after a fatal report.
      .def("run", [](zyp::Session& s, const std::string& text) {
        std::string out;
        std::optional<zyp::Report> report;
        {
          py::gil_scoped_release free;
          // A fatal report becomes an ordinary return value, copied here as C++ data only; other
          // exceptions leave the scope and reach Python through pybind11's translation.
          try {
            out = s.run(text);
          } catch (const zyp::FatalError& e) {
            out = e.transcript();
            report = e.report();
          }
        }
        return py::make_tuple(report ? 1 : 0, py::bytes(out), report_tuple(report));
      })
      .def("sum", [](const zyp::Session& s, const std::string& name) -> py::object {
        std::optional<zyp::Series> x;
        {
          // Session calls are taken one at a time, so this one may wait for a run on another
          // thread; other Python threads can go on meanwhile.
          py::gil_scoped_release free;
          x = s.sum(name);
        }
        if (!x) return py::none();
        return series_tuple(*x);
      })
      .def("sums", [](const zyp::Session& s) {
        std::vector<zyp::Series> x;
        {
          py::gil_scoped_release free;
          x = s.sums();
        }
        return series_list(x);
      })
      .def_property_readonly("closed", &zyp::Session::closed)
      .def_property_readonly("report", [](const zyp::Session& s) { return report_tuple(s.report()); })
      .def_property_readonly("warnings", [](const zyp::Session& s) { return warning_list(s.warnings()); })
      .def("close", [](zyp::Session& s) {
        py::gil_scoped_release free;
        s.close();
      });
}
