// The print command: one record per term of a sum, in fixed columns.
// A record is the term number, the coefficient field and the factors as
// names with their exponents; a term longer than one line continues on a
// second line.
#include <cstring>

#include "coef/coef.h"
#include "driver/driver.h"
#include "output/output.h"

namespace zyp {

namespace {

constexpr int kPlinText = 232;  // printed text of one term: two output lines

}  // namespace

void print(State& S, int v) {
  if (S.np == 0) return;
  if (S.isb[v] == 0) {
    wline(S, cfg::kNothing);
    return;
  }
  constexpr int F = cfg::kPrintField;
  constexpr int split = cfg::kPrintSplit;
  char plin[kPlinText + 1];
  std::string rec;
  rec.reserve(160);
  for (int i = S.isb[v]; i <= S.ise[v]; ++i) {
    std::memset(plin + 1, ' ', kPlinText);
    // pos keeps counting past the buffer so that the length check below
    // sees the whole term, but nothing beyond its end is ever stored.
    int pos = F;
    auto put = [&](char c) {
      ++pos;
      if (pos <= kPlinText) plin[pos] = c;
    };
    for (int k = S.itb[i]; k <= S.ite[i]; ++k) {
      const int w = S.ivar[k];
      const int e = S.iexp[k];
      put(' ');
      for (int j = 0; j < S.lpv[w]; ++j) put(S.pv[w][j]);
      if (e != 1) {
        const int a = e < 0 ? -e : e;
        if (a >= 100) bomb(S, 3, tag::print2);
        put(e >= 0 ? '^' : '-');
        if (a >= 10) put(static_cast<char>('0' + a / 10));
        put(static_cast<char>('0' + a % 10));
      }
    }
    if (pos > kPlinText) bomb(S, 3, tag::print3);
    const std::string field = coef_print_field(S, i);
    std::memcpy(plin + 1, field.data(),
                field.size() < static_cast<size_t>(F) ? field.size() : F);

    const int n = (i - S.isb[v] + 1) % 1000;
    rec.clear();
    rec += cfg::kPrintLead;
    rec += fi(n, 3);
    rec += cfg::kPrintGap;
    const int first = pos < split ? pos : split;
    if (field.size() > static_cast<size_t>(F)) {
      // A coefficient wider than its field (zypbig) widens the line.
      rec += field;
      rec.append(plin + F + 1, static_cast<size_t>(first - F));
    } else {
      rec.append(plin + 1, static_cast<size_t>(first));
    }
    wline(S, rec);
    if (pos > split) {
      rec.assign(static_cast<size_t>(cfg::kPrintContBlanks), ' ');
      rec.append(plin + split + 1, static_cast<size_t>(pos - split));
      wline(S, rec);
    }
  }
}

}  // namespace zyp
