// The store dump: counters, variable table, term store, derivative
// definitions and factor slots, in the system's own internal terms.
#include <cstring>

#include "coef/coef.h"
#include "driver/driver.h"
#include "output/output.h"

namespace zyp {

namespace {

constexpr int kDumpNameW = 15;   // name characters shown per variable
static_assert(kDumpNameW <= NAMEL);
constexpr int kSlotsPerLine = 10;

}  // namespace

void dump(State& S) {
  const std::string lead = cfg::kLead;
  std::string ln;
  ln.reserve(160);

  wline(S, "");
  ln = lead + "nd=" + fw(S.nd, 3) + " nv=" + fw(S.nv, 3) + " ns=" +
       fw(S.ns, 3) + " np=" + fi(S.np, 2) + " nt=" + fw(S.nt, 5) +
       " line=" + fw(S.line, 3) + " maxe=" + fi(S.maxe, cfg::kDumpMaxeW) +
       " maxnt=" + fw(S.maxnt, 5) + " maxite=" + fw(S.maxite, 6);
  wline(S, ln);

  // Variable lines; the name tail beyond its length is blank-filled first.
  const int nv = S.nv < S.NVAR ? S.nv : S.NVAR;
  for (int i = 1; i <= nv; ++i) {
    for (int j = S.lpv[i]; j < kDumpNameW; ++j) S.pv[i][j] = ' ';
    ln = lead + "i=" + fw(i, 5) + "   pv=";
    ln.append(S.pv[i], kDumpNameW);
    ln += cfg::kDumpIsb + fw(S.isb[i], 5) + cfg::kDumpIse + fw(S.ise[i], 5) +
          "  ios=" + fw(S.ios[i], 3) + "  iosi=" + fw(S.iosi[i], 3);
    wline(S, ln);
  }

  wline(S, " ");
  wline(S, kDumpHeading);
  // Rows of four terms; the last row may show leftovers above nt. The tops
  // may stand one past the capacity inside a fatal report; the spare
  // elements of the store cover that row.
  const int nt = S.nt < S.NTERM + 1 ? S.nt : S.NTERM + 1;
  for (int i = 1; i <= nt; i += 4) {
    ln = lead;
    for (int j = i; j < i + 4; ++j) ln += coef_dump_group(S, j);
    wline(S, ln);
  }

  wline(S, " ");
  const int nd = S.nd < S.NDER ? S.nd : S.NDER;
  for (int k = 1; k <= nd; ++k) {
    ln = lead + "the derivative of" + fw(S.ider[1][k], 4) + " wrt" +
         fw(S.ider[2][k], 4) + " is ";
    const int w = S.ider[3][k];
    if (w >= 1 && w <= S.NVAR) ln.append(S.pv[w], static_cast<size_t>(S.lpv[w]));
    wline(S, ln);
  }

  wline(S, " ");
  const int top = S.itetop < S.NTOT + 1 ? S.itetop : S.NTOT + 1;
  for (int k = 1; k <= top; k += kSlotsPerLine) {
    ln.clear();
    for (int j = k; j < k + kSlotsPerLine && j <= top; ++j)
      ln += " " + fw(j, 5) + fw(S.ivar[j], 3) + fi(S.iexp[j], 3);
    wline(S, ln);
  }
}

}  // namespace zyp
