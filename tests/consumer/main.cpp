// Uses two of the installed libraries in one program: zyprat's and
// zypbig's engines define the same internal names, so this fails to link,
// or runs the wrong engine, unless each library keeps its own hidden.
// Prints what differs and exits 1; 0 when all holds.
#include <zyp/zyp.h>

#include <iostream>
#include <string>

namespace {

int faults = 0;

void expect(bool ok, const std::string& what) {
  if (!ok) {
    std::cerr << "consumer: " << what << "\n";
    ++faults;
  }
}

const char* kScript =
    "order e x\nmaxe = 3\ndef f\n1\ne x\n\ndef p = -1\ncompute g = f ^ p\nprint g\nend input\n";

// g = 1/(1 + e x) to e^3: 1, -e x, e^2 x^2, -e^3 x^3.
void check_g(const zyp::Series* g, const std::string& who) {
  expect(g != nullptr && g->size() == 4, who + ": g has not 4 terms");
  if (g == nullptr || g->size() != 4) return;
  for (int k = 0; k < 4; ++k) {
    const zyp::Term& t = g->terms[static_cast<size_t>(k)];
    expect(t.coefficient == (k % 2 == 0 ? "1" : "-1"), who + ": coefficient " + t.coefficient);
    expect(t.powers.size() == (k == 0 ? 0u : 2u), who + ": powers of term " + std::to_string(k));
    if (k > 0)
      expect(t.powers[0] == std::make_pair(std::string("e"), k) &&
                 t.powers[1] == std::make_pair(std::string("x"), k),
             who + ": powers of term " + std::to_string(k));
  }
  expect(g->truncation_variable == "e" && g->maxe == 3, who + ": truncation");
}

}  // namespace

int main() {
  const zyp::Result r = zyp::rat::run(kScript);
  expect(r.status == 0 && r.transcript.find(" print g") != std::string::npos, "rat: run");
  check_g(r.sum("g"), "rat");
  expect(std::string(zyp::rat::program()) == "zyprat", "rat: program");

  // zypbig: 2^70 squared is beyond 64 bits, and beyond zyprat.
  const char* wide = "order e x\ndef a = 1180591620717411303424\ncompute b = a * a\nend input\n";
  const zyp::Result b = zyp::big::run(wide);
  expect(b.status == 0 && b.sum("b") != nullptr &&
             b.sum("b")->terms.at(0).coefficient == "1393796574908163946345982392040522594123776",
         "big: 2^140");
  const zyp::Result o = zyp::rat::run(wide);
  expect(o.status == 1 && o.report && o.report->tag == "ovflow1", "rat: overflow report");

  zyp::Session s = zyp::big::open();
  s.run("order e x\nmaxe = 3\ndef f\n1\ne x\n\nflush\n");
  expect(s.sum("f") && s.sum("f")->size() == 2 && !s.closed(), "session: f");
  try {
    s.run("compute g = f * q\nflush\n");
    expect(false, "session: no fatal report");
  } catch (const zyp::FatalError& e) {
    expect(e.report().tag == "mult1" && e.report().line == 8, "session: report");
  }
  expect(s.closed() && s.status() == 1, "session: closed after the report");
  try {
    zyp::rat::run(kScript, zyp::Options{zyp::Capacities{1}});
    expect(false, "nterm=1 taken");
  } catch (const std::invalid_argument&) {
  }
  if (faults == 0) std::cout << "consumer: all holds\n";
  return faults == 0 ? 0 : 1;
}
