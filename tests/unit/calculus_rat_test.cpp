// Rational build: the exact coefficients of the Taylor factorial and of the
// binomial series end the run once they no longer fit 32 bits.
#include <gtest/gtest.h>

#include <string>

#include "store/store.h"
#include "support.h"

namespace {

std::string expansion(int order) {
  return "order e t\nthe derivative of u wrt t is u\ndef s = u\ntaylor = " +
         std::to_string(order) + "\ntaylor s in t\nprint s\nend input\n";
}

TEST(TaylorRat, FactorialBeyond32BitsEndsTheRun) {
  // 12! fits, 13! does not.
  auto ok = zyptest::run_checked(expansion(12));
  EXPECT_EQ(ok.result.status, 0) << ok.result.out;
  EXPECT_NE(ok.result.out.find("1/479001600 t^12 u"), std::string::npos) << ok.result.out;
  EXPECT_TRUE(ok.store_faults.empty());
  auto bad = zyptest::run_checked(expansion(13));
  EXPECT_EQ(bad.result.status, 1);
  EXPECT_NE(bad.result.out.find("\n  taylor7\n"), std::string::npos) << bad.result.out;
}

TEST(SeriesPowerRat, BinomialCoefficientBeyond32BitsEndsTheRun) {
  // C(1/2, 16) has the denominator 2^31.
  auto r = zyptest::run_checked(
      "order e x\ndef a\n1\nx\n\ndef p = 0.5\nnb = 15\ncompute r = a ^ p\n"
      "nb = 16\ncompute r = a ^ p\nend input\n");
  EXPECT_EQ(r.result.status, 1);
  EXPECT_NE(r.result.out.find(" BOMB: input line nu.   10 was:"), std::string::npos)
      << r.result.out;
  EXPECT_NE(r.result.out.find("\n  ovflow1\n"), std::string::npos) << r.result.out;
}

}  // namespace
