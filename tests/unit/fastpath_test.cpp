// The fast products and ordering against the term-by-term algorithms they
// replace (tests/reference): random sums in both builds, with truncation at
// maxe, cancellation, negative and wide exponents, few and many variables,
// operands out of canonical form, stores near their capacities and
// coefficients that overflow. After each operation the two stores must be
// the same wherever a later command or a report can see them, and so must
// the report, if any.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "algebra/algebra.h"
#include "coef/coef.h"
#include "driver/driver.h"
#include "reference/reference.h"
#include "store/store.h"
#include "fastpath_support.h"
#include "store_fixture.h"

using namespace storetest;
using namespace fasttest;

namespace {

// ---------------------------------------------------------------- products

// `iterations` random products against the term-by-term product. With
// `threads` the fast product runs on 2, 3 and 8 threads in turn, taking
// them for every product of more than one chunk and every loop of more
// than one step (a region each: slow on a busy machine, so fewer cases).
// Returns the products made on threads.
constexpr int kThreadCounts[] = {2, 3, 8};

long long products_against_reference(uint64_t seed, bool threads, int iterations) {
  Gen g(seed);
  int fast_bombs = 0, runs = 0;
  long long threaded = 0;
  for (int it = 0; it < iterations; ++it) {
    const Shape& sh = kShapes[g.in(0, std::size(kShapes) - 1)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.chance(0.5) ? 9999 : g.in(0, 6);
    g.large = g.chance(0.3);
    // Whole numbers: zyprat's sums leave 31 bits, zypbig's 125.
    const std::string build = zyptest::build_name();
    g.whole_bits = !g.chance(0.3) ? 0 : build == "rat" ? g.in(4, 16) : g.in(8, 63);
    const int A = var(*S, "a"), B = var(*S, "b");
    if (bombs([&] {
          g.sum(*S, A, sh, g.in(1, sh.maxterms));
          g.sum(*S, B, sh, g.in(1, sh.maxterms));
        }))
      continue;
    if (g.chance(0.15)) {
      const int n1 = S->ise[A] - S->isb[A] + 1, n2 = S->ise[B] - S->isb[B] + 1;
      crowd(*S, g, g.in(0, n1 * n2), g.in(0, 4 * n1 * n2));
    }
    S->ndump = g.chance(0.3) ? 1 : 0;
    S->line = it;  // shows in a report
    // Operand ranges: whole sums, or a single left term as Taylor uses.
    int a1 = S->isb[A], b1 = S->ise[A];
    if (g.chance(0.2)) b1 = a1 = g.in(a1, b1);
    const int a2 = S->isb[B], b2 = S->ise[B];
    auto R = std::make_unique<State>(*S);
    S->threads = threads ? kThreadCounts[it % 3] : 1;
    S->thread_pairs = 1;
    const bool fb = bombs([&] { zyp::mult(*S, a1, b1, a2, b2); });
    const bool rb = bombs([&] { zypref::mult(*R, a1, b1, a2, b2); });
    EXPECT_EQ(fb, rb) << "iteration " << it;
    EXPECT_EQ(differences(*S, *R), "") << "iteration " << it;
    if (fb != rb || !differences(*S, *R).empty()) break;
    fast_bombs += fb;
    threaded += S->threaded;
    ++runs;
  }
  // The capacity and overflow reports were reached, and most cases ran.
  EXPECT_GT(fast_bombs, iterations / 75);
  EXPECT_GT(runs, iterations * 4 / 5);
  return threaded;
}

TEST(FastPath, ProductsLeaveTheStoreOfTheTermByTermProduct) {
  EXPECT_EQ(products_against_reference(11, false, 1500), 0);
}

TEST(FastPath, ProductsOnThreadsLeaveTheStoreOfTheTermByTermProduct) {
  EXPECT_GT(products_against_reference(12, true, 500), 50);
}

// `compute R = A * B` with R new: the product is registered at once, and
// where that compaction leaves it in place the fast product lays its slots
// out in term order instead of in creation order. After the registration
// the store must be the term-by-term product's, reports (a full scratch
// store, a capacity) and dumps included. Stores left with a compaction
// pending or tops moved, zero sums, negative exponents and threads make the
// cases where the layout must stay the creation order.
TEST(FastPath, ProductForANewSumLeavesTheStoreOfTheTermByTermProduct) {
  Gen g(41);
  int in_place = 0, reports = 0, runs = 0;
  for (int it = 0; it < 900; ++it) {
    const Shape& sh = kShapes[g.in(0, std::size(kShapes) - 1)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.chance(0.5) ? 9999 : g.in(0, 6);
    const std::string build = zyptest::build_name();
    g.whole_bits = !g.chance(0.5) ? 0 : build == "rat" ? g.in(2, 12) : g.in(2, 40);
    const int A = var(*S, "a"), B = var(*S, "b"), C = var(*S, "c"), R = var(*S, "r");
    const bool dirty = g.chance(0.15);
    if (bombs([&] {
          g.sum(*S, A, sh, g.in(1, sh.maxterms));
          g.sum(*S, B, sh, g.in(1, sh.maxterms));
          if (dirty) g.sum(*S, C, sh, g.in(2, 5));
        }))
      continue;
    if (dirty && S->ise[C] > S->isb[C]) {
      // A term of C became zero in place: the compaction drops it, and the
      // sums above it move down.
      S->cf[S->ise[C]] = zyp::coef_zero();
      S->minios = S->ios[C];
    }
    const int n1 = S->ise[A] - S->isb[A] + 1, n2 = S->ise[B] - S->isb[B] + 1;
    if (g.chance(0.15)) crowd(*S, g, g.in(0, n1 * n2), g.in(0, 4 * n1 * n2));
    S->ndump = g.chance(0.3) ? 1 : 0;
    S->line = it;
    auto Ref = std::make_unique<State>(*S);
    S->threads = g.chance(0.3) ? kThreadCounts[it % 3] : 1;
    S->thread_pairs = 1;
    in_place += zyp::packed_to_tops(*S);
    const bool fb = bombs([&] {
      const int first = S->nt + 1;
      zyp::mult_new_sum(*S, S->isb[A], S->ise[A], S->isb[B], S->ise[B]);
      zyp::defsum(*S, R, first, S->nt);
    });
    const bool rb = bombs([&] {
      const int first = Ref->nt + 1;
      zypref::mult(*Ref, Ref->isb[A], Ref->ise[A], Ref->isb[B], Ref->ise[B]);
      zyp::defsum(*Ref, R, first, Ref->nt);
    });
    ASSERT_EQ(fb, rb) << "iteration " << it;
    ASSERT_EQ(differences(*S, *Ref), "") << "iteration " << it;
    reports += fb;
    ++runs;
  }
  EXPECT_GT(runs, 800);
  EXPECT_GT(in_place, 500);
  EXPECT_GT(reports, 5);
}

// A product registered and multiplied again, as powers are formed: the
// registration packs the product, and the next product reads it.
TEST(FastPath, RepeatedProductsAsInAPower) {
  Gen g(5);
  for (int it = 0; it < 60; ++it) {
    const Shape& sh = kShapes[g.in(0, 5)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.in(2, 8);
    const int A = var(*S, "a"), P = var(*S, "p");
    if (bombs([&] { g.sum(*S, A, sh, g.in(1, 8)); })) continue;
    zyp::cpysum(*S, A, P);
    auto R = std::make_unique<State>(*S);
    for (int k = 0; k < 6; ++k) {
      const bool fb = bombs([&] {
        const int first = S->nt + 1;
        zyp::mult(*S, S->isb[P], S->ise[P], S->isb[A], S->ise[A]);
        zyp::defsum(*S, P, first, S->nt);
      });
      const bool rb = bombs([&] {
        const int first = R->nt + 1;
        zypref::mult(*R, R->isb[P], R->ise[P], R->isb[A], R->ise[A]);
        zyp::defsum(*R, P, first, R->nt);
      });
      ASSERT_EQ(fb, rb) << "iteration " << it << " power " << k + 2;
      ASSERT_EQ(differences(*S, *R), "") << "iteration " << it << " power " << k + 2;
      if (fb) break;
    }
  }
}

// ---------------------------------------------------------------- order

// The ordering against the insertion, on one thread and on threads.
TEST(FastPath, OrderLeavesTheStoreOfTheInsertion) {
  Gen g(23);
  int fast_bombs = 0;
  for (int it = 0; it < 1500; ++it) {
    const Shape& sh = kShapes[g.in(0, std::size(kShapes) - 1)];
    auto S = store_with_vars(sh.nvars);
    S->maxe = g.chance(0.5) ? 9999 : g.in(0, 4);
    g.large = g.chance(0.3);
    S->ndump = g.chance(0.3) ? 1 : 0;
    const int before = var(*S, "b"), V = var(*S, "v"), after = var(*S, "w");
    const int n = g.in(1, 3 * sh.maxterms);
    // The sum to order lies between two others, or last.
    const bool middle = g.chance(0.3);
    if (bombs([&] {
          g.sum(*S, before, sh, g.in(1, 5));
          const int first = S->nt + 1;
          for (int t = 0; t < n; ++t) {
            if (t > 0 && g.chance(0.2)) {
              // A copy of an earlier term (a like term, maybe in other order).
              const int src = g.in(first, S->nt);
              zyp::copyt(*S, src, src, g.coef(*S));
            } else {
              g.term(*S, sh, g.chance(0.5));
            }
          }
          if (g.chance(0.1)) {
            const Coef c = S->cf[first];
            S->cf[first] = S->cf[S->nt];
            S->cf[S->nt] = c;
          }
          zyp::defsum(*S, V, first, S->nt);
          if (middle) g.sum(*S, after, sh, g.in(1, 5));
        }))
      continue;
    S->line = it;
    auto R = std::make_unique<State>(*S);
    // One sum in ten is sorted on threads, in pieces of any length (a
    // region each: slow on a busy machine, so not more).
    if (it % 10 == 1) {
      S->threads = kThreadCounts[(it / 10) % 3];
      S->thread_pairs = 1;
    }
    const bool fb = bombs([&] { zyp::order(*S, V); });
    const bool rb = bombs([&] { zypref::order(*R, V); });
    ASSERT_EQ(fb, rb) << "iteration " << it;
    ASSERT_EQ(differences(*S, *R), "") << "iteration " << it;
    fast_bombs += fb;
  }
  EXPECT_GT(fast_bombs, 5);  // overflowing sums of like terms, exponents
}

// ---------------------------------------------------------------- compaction

// Packing moves a sum with nothing to drop as a block and rebuilds any
// other: random stores of several sums, some shortened (a gap after them),
// some with zero terms, zero powers, a lone factor of another variable at
// power 0, or terms whose slots are out of term order, packed from a random
// position, now and then with a scratch store too small for a sum.
TEST(FastPath, PackLeavesTheStoreOfTheRebuild) {
  Gen g(41);
  int reports = 0, moved = 0;
  for (int it = 0; it < 2000; ++it) {
    const Shape& sh = kShapes[g.in(0, std::size(kShapes) - 1)];
    auto S = store_with_vars(sh.nvars);
    g.large = false;
    S->ndump = 0;
    const int nsums = g.in(1, 6);
    int vs[6];
    bool setup_failed = bombs([&] {
      for (int k = 0; k < nsums; ++k) {
        vs[k] = var(*S, ("s" + std::to_string(k)).c_str());
        g.sum(*S, vs[k], sh, g.in(0, sh.maxterms));
      }
    });
    if (setup_failed) continue;
    for (int k = 0; k < nsums; ++k) {
      const int v = vs[k];
      const int b = S->isb[v], e = S->ise[v];
      switch (g.in(0, 7)) {
        case 0:  // a zero term
          S->cf[g.in(b, e)] = q(0);
          break;
        case 1: {  // a zero power
          const int t = g.in(b, e);
          S->iexp[g.in(S->itb[t], S->ite[t])] = 0;
          break;
        }
        case 2: {  // a lone factor of another variable at power 0
          const int t = g.in(b, e);
          S->ite[t] = S->itb[t];
          S->ivar[S->itb[t]] = g.in(2, sh.nvars + 1);
          S->iexp[S->itb[t]] = 0;
          break;
        }
        case 3:  // slots out of term order
          if (e > b) zyp::movtrm(*S, e, b);
          break;
        case 4:  // shortened: a gap after the sum
          if (e > b) S->ise[v] = g.in(b, e - 1);
          break;
        default:  // left as it is
          break;
      }
    }
    S->minios = g.in(1, S->ns);
    if (g.chance(0.15)) {
      // a scratch store just about the size of the largest sum
      int terms = 1, slots = 1;
      for (int p = S->minios; p <= S->ns; ++p) {
        const int v = S->iosi[p];
        terms = std::max(terms, S->ise[v] - S->isb[v] + 1);
        slots = std::max(slots, S->ite[S->ise[v]] - S->itb[S->isb[v]] + 1);
      }
      S->NTERMT = std::max(1, terms - g.in(0, 2));
      S->NTOTT = std::max(1, slots - g.in(0, 3));
    }
    S->line = it;
    auto R = std::make_unique<State>(*S);
    const int before = S->nt;
    auto tag_of = [](auto&& f) -> std::string {
      try {
        f();
      } catch (const zyp::Bombed& b) {
        return b.tag;
      }
      return "";
    };
    const std::string ft = tag_of([&] { zyp::pack(*S); });
    const std::string rt = tag_of([&] { zypref::pack(*R); });
    ASSERT_EQ(ft, rt) << "iteration " << it;
    const bool fb = !ft.empty();
    ASSERT_EQ(differences(*S, *R), "") << "iteration " << it;
    reports += fb;
    moved += !fb && S->nt != before;
  }
  EXPECT_GT(reports, 20);  // NTERMT and NTOTT
  EXPECT_GT(moved, 200);
}

// An operand out of canonical order still gives the reference result, and
// exponents that may leave 16 bits end the run as the reference does.
TEST(FastPath, OperandOutOfOrderAndExponentOverflow) {
  Vars V;
  State& S = *V.S;
  S.direct_pairs = 0;
  // Right operand out of canonical order: x^2 + 1.
  define(S, V.y, {{q(1), {{V.x, 2}}}, {q(1), {}}});
  define(S, V.z, {{q(1), {}}, {q(2), {{V.x, 30000}}}});
  auto R = std::make_unique<State>(S);
  zyp::mult(S, S.isb[V.z], S.ise[V.z], S.isb[V.y], S.ise[V.y]);
  zypref::mult(*R, R->isb[V.z], R->ise[V.z], R->isb[V.y], R->ise[V.y]);
  EXPECT_EQ(differences(S, *R), "");
  EXPECT_EQ(rtext(S, S.kp.ptb, S.nt), "1 e^0 + 1 x^2 + 2 x^30000 + 2 x^30002");
  // x^30000 * x^30000 leaves the 16-bit range in both.
  auto R2 = std::make_unique<State>(S);
  EXPECT_TRUE(bombs([&] { zyp::mult(S, S.ise[V.z], S.ise[V.z], S.ise[V.z], S.ise[V.z]); }));
  EXPECT_TRUE(bombs([&] { zypref::mult(*R2, R2->ise[V.z], R2->ise[V.z], R2->ise[V.z], R2->ise[V.z]); }));
  EXPECT_EQ(differences(S, *R2), "");
}

// A fast product abandoned by an exception in its accumulation (zyprat: an
// overflow; zypbig: the caller's bound on coefficients) right after its
// first pair, then a product with the same keys in the same State and in a
// copy made after the exception (the two share their work memory). The
// first pair's table entry, dense or hashed, names product 0; a product
// that meets that key only in its last row, when product 0 is another,
// shows any entry the abandoned accumulation left behind.
TEST(FastPath, ProductAfterAnAbandonedAccumulation) {
  const std::string build = zyptest::build_name();
  if (build == "real") GTEST_SKIP() << "no coefficient operation of this build raises";
  using FactorList = std::vector<std::pair<int, int>>;  // x, y, z: 3, 4, 5
  struct Case {
    const char* table;
    std::vector<FactorList> terms;  // the first is the constant term
  };
  std::vector<FactorList> wide;
  for (int k = 0; k < 20; ++k) wide.push_back(k == 0 ? FactorList{} : FactorList{{3, 800 * k}});
  const Case cases[] = {{"dense", {{}, {{3, 1}}, {{4, 1}}, {{5, 1}}}}, {"hashed", wide}};
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    S.direct_pairs = 0;
    // The sum of v: the case's terms, the first two with coefficients c0
    // and c1, the others with 1; the first last when `first_last`.
    auto sum = [&](int v, Coef c0, Coef c1, bool first_last) {
      const int first = S.nt + 1;
      const size_t n = c.terms.size();
      for (size_t r = 0; r < n; ++r) {
        const size_t t = first_last ? (r + 1) % n : r;
        const int top = S.itetop;
        zyp::newtrm(S);
        S.cf[S.nt] = t == 0 ? c0 : t == 1 ? c1 : q(1);
        put_factors(S, top, c.terms[t]);
      }
      zyp::defsum(S, v, first, S.nt);
    };
    // Its square leaves 32 bits (zyprat) or the bound set below (zypbig).
    Coef large = q(70000);
    if (build == "big")
      for (int k = 0; k < 3; ++k) large = zyp::coef_mul(S, large, large);
    const int A = var(S, "a"), B = var(S, "b"), C = var(S, "c"), D = var(S, "d");
    sum(A, large, q(1), false);
    sum(B, q(1), large, false);
    S.max_coef_bits = 200;
    bool raised = false;
    try {
      zyp::mult(S, S.isb[A], S.ise[A], S.isb[B], S.ise[B]);
    } catch (const zyp::Bombed&) {
      raised = true;
    } catch (const zyp::WorkLimit&) {
      raised = true;
    }
    ASSERT_TRUE(raised) << c.table;
    S.max_coef_bits = 0;
    sum(C, q(2), q(3), true);
    sum(D, q(1), q(5), false);
    auto R = std::make_unique<State>(S);
    auto copy = std::make_unique<State>(S);
    zypref::mult(*R, R->isb[C], R->ise[C], R->isb[D], R->ise[D]);
    zyp::mult(S, S.isb[C], S.ise[C], S.isb[D], S.ise[D]);
    zyp::mult(*copy, copy->isb[C], copy->ise[C], copy->isb[D], copy->ise[D]);
    EXPECT_EQ(differences(S, *R), "") << c.table << " table";
    EXPECT_EQ(differences(*copy, *R), "") << c.table << " table, in the copy";
  }
}

// Sums at the edge of machine words: left a(x + y + z) and right
// s(yz + xz + xy) meet in xyz three times (3as), the other products once.
// Each value is one below a power of two, so the sums' bound (the bits of
// a and s and of the 3 pairs) is exact: at the edge the sums are taken on
// words; one bit more and they go through the coefficient arithmetic,
// which reports (zyprat) or holds 3as in zypbig's pool. A bound one bit too
// loose would write a sum past the words.
TEST(FastPath, SumsAtTheEdgeOfMachineWords) {
  const std::string build = zyptest::build_name();
  if (build == "real") GTEST_SKIP() << "the sums of this build are rounded";
  // zyprat's sums leave 31 bits and report, zypbig's leave its words at
  // 125 bits for the pool.
  const int limit = build == "rat" ? 31 : 125;
  struct Case {
    int abits, sbits;  // a = 2^abits - 1, s = +-(2^sbits - 1)
    bool negative;
  };
  // abits + sbits + 2 (three pairs) against the limit: at it, one past it.
  const int h = (limit - 2) / 2;
  const Case cases[] = {{h, limit - 2 - h, false}, {h, limit - 2 - h, true},
                        {h + 1, limit - 2 - h, false}, {h + 1, limit - 2 - h, true},
                        {1, 1, false}};
  for (const Case& c : cases) {
    Vars V;
    State& S = *V.S;
    S.direct_pairs = 0;
    const Coef a = zyp::coef_int((int64_t{1} << c.abits) - 1);
    const int64_t sv = (int64_t{1} << c.sbits) - 1;
    const Coef s = zyp::coef_int(c.negative ? -sv : sv);
    const int A = var(S, "a"), B = var(S, "b");
    int first = S.nt + 1;
    term(S, a, {{V.x, 1}});
    term(S, a, {{V.y, 1}});
    term(S, a, {{V.z, 1}});
    zyp::defsum(S, A, first, S.nt);
    first = S.nt + 1;
    term(S, s, {{V.x, 1}, {V.y, 1}});
    term(S, s, {{V.x, 1}, {V.z, 1}});
    term(S, s, {{V.y, 1}, {V.z, 1}});
    zyp::defsum(S, B, first, S.nt);
    auto R = std::make_unique<State>(S);
    const bool fb = bombs([&] { zyp::mult(S, S.isb[A], S.ise[A], S.isb[B], S.ise[B]); });
    const bool rb = bombs([&] { zypref::mult(*R, R->isb[A], R->ise[A], R->isb[B], R->ise[B]); });
    const std::string what = std::to_string(c.abits) + "+" + std::to_string(c.sbits);
    EXPECT_EQ(fb, rb) << what;
    EXPECT_EQ(differences(S, *R), "") << what;
  }
}

}  // namespace

namespace {

// A fast product that meets a coefficient overflow while the store is large
// enough for the report's dump to pass what the run holds before handing
// output to the sink: the report the fast path runs into must never reach
// the sink, so the sink receives exactly the output of the same run held in
// memory.
TEST(FastPath, ReportInsideAFastProductNeverReachesTheSink) {
  if (std::string(zyptest::build_name()) != "rat")
    GTEST_SKIP() << "coefficients of this build do not overflow";
  std::string script = "order e x y z\nndump = 1\nnp = 0\ndef a\n1\nx\ny\nz\n\ncompute f = a\n";
  for (int k = 0; k < 16; ++k) script += "compute f = f * a\n";
  script += "def big\n100000\n100000 x\n\ncompute b = big * big\ncompute c = b * b\nend input\n";
  const zyp::RunResult held = zyp::run(script, zyptest::fixed_clock);
  ASSERT_GT(held.out.size(), size_t{68000});  // more than the run holds back
  std::string sunk;
  zyp::RunOptions opt;
  opt.sink = [&](std::string_view s) {
    sunk.append(s);
    return true;
  };
  const zyp::RunResult r = zyp::run(script, zyptest::fixed_clock, opt);
  EXPECT_EQ(r.status, held.status);
  EXPECT_TRUE(sunk == held.out) << "the sink received " << sunk.size()
                                << " bytes, the held output has " << held.out.size();
  EXPECT_EQ(held.status, 1);
  EXPECT_NE(held.out.find(zyp::tag::ovflow1), std::string::npos);
}

}  // namespace

namespace {

// ---------------------------------------------------------------- whole runs

// A random script of products, powers, quotients, substitutions and Taylor
// expansions on sums of e, x, y, z.
std::string random_script(Gen& g) {
  auto coef = [&] {
    static const char* const cs[] = {"1", "2", "-1", "3", "0.5", "-0.25", "1.5", "-2"};
    return std::string(cs[g.in(0, 7)]);
  };
  auto term = [&](bool with_e) {
    std::string t = coef();
    const char* names[] = {"e", "x", "y", "z"};
    for (int v = 0; v < 4; ++v) {
      if (v == 0 ? !with_e && !g.chance(0.5) : !g.chance(0.4)) continue;
      int k = v == 0 ? g.in(1, 2) : g.in(-1, 3);
      if (k == 0) k = 1;
      t += std::string(" ") + names[v] + (k == 1 ? "" : "^" + std::to_string(k));
    }
    return t;
  };
  auto sum = [&](const std::string& name, int n, bool series) {
    std::string s = "def " + name + "\n";
    if (series) s += "1\n";
    for (int k = 0; k < n; ++k) s += term(series) + "\n";
    return s + "\n";
  };
  const int maxe = g.in(1, 5);
  std::string s = "order e x y z\nmaxe = " + std::to_string(maxe) + "\nnb = " +
                  std::to_string(g.in(2, 6)) + "\n";
  if (g.chance(0.3)) s += "ndump = 1\n";
  s += sum("a", g.in(1, 10), false) + sum("b", g.in(1, 10), false) + sum("u", g.in(1, 4), true);
  s += std::string("def p = ") + (g.chance(0.5) ? "0.5" : g.chance(0.5) ? "3" : "-1") + "\n";
  for (int k = g.in(3, 9); k > 0; --k) {
    switch (g.in(0, 6)) {
      case 0: s += "compute c = a * b\n"; break;
      case 1: s += g.chance(0.5) ? "compute a = a * b\n" : "compute a = a * a\n"; break;
      case 2: s += "compute w = u ^ p\n"; break;
      case 3: s += maxe <= 2 ? "compute q = b / u\n" : "compute q = a - b\n"; break;
      case 4: s += "s u for x in a\n"; break;
      case 5: s += "taylor = 2\ntaylor* a in x\n"; break;
      default: s += "compute b = b + a\n"; break;
    }
  }
  return s + "print a\nprint b\ncount n = a\nprint n\nend input\n";
}

// Whole runs with and without the fast paths give the same bytes, counters
// and reports included.
TEST(FastPath, WholeRunsGiveTheSameOutput) {
  Gen g(31);
  const int reports = same_runs(300, [&] { return random_script(g); });
  EXPECT_GT(reports, 0);
  EXPECT_LT(reports, 250);
}

}  // namespace
