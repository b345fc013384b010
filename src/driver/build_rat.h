// Build profile of zyprat: exact rational coefficients.
// Everything that differs between the two programs (capacities, tags,
// leading blanks, widths) is stated here and in build_real.h only.
#pragma once

namespace zyp::cfg {

inline constexpr bool kReal = false;
// zypbig takes this profile whole (build_big.h) with its own name.
inline constexpr const char* kProgram = kBig ? "zypbig" : "zyprat";
inline constexpr const char* kCoefKind =
    kBig ? "coefficients are exact fractions of any size"
         : "coefficients are exact fractions of 32-bit integers";
inline constexpr const char* kVersion = " version 85/6/20 ";
inline constexpr int kMitayWidth = 2;   // banner field width of MITAY
inline constexpr int NINL = 180;
inline constexpr int NLAB = 10;
inline constexpr int kNameLen = 15;     // characters of a name slot
inline constexpr const char* kLead = " ";  // leading blank of most lines
inline constexpr int kSubrMult = 30000; // start value of the pattern multiplicity


// ---- layout values of single areas (append below, one block per area)
// == monitor
inline constexpr int kTimeDW = 7, kTimeDD = 2;  // timing line: step time field
inline constexpr int kTimeTW = 9, kTimeTD = 1;  // timing line: total time field
// == input
inline constexpr int kAlphaDigit0 = 27;  // character table: entry of "0"
inline constexpr int kAlphaUpperA = 37;  // character table: entry of "A"
// == output
inline constexpr int kPrintField = 23;      // print: coefficient field width
inline constexpr int kPrintSplit = 126;     // print: positions on the first line
inline constexpr const char* kPrintLead = " ";   // print: before the term number
inline constexpr const char* kPrintGap = "";     // print: after the term number
inline constexpr int kPrintContBlanks = 26; // print: indent of a continuation
inline constexpr const char* kNothing = " there is nothing to print";
inline constexpr int kDumpMaxeW = 4;        // dump: width of maxe
inline constexpr const char* kDumpIsb = "   isb=";
inline constexpr const char* kDumpIse = "   ise=";
// == algebra
// second piece of the message refusing a denominator (reciprocal)
inline constexpr const char* kRecipDenTail =
    "  denominators should have 1 term without variable 1";
}  // namespace zyp::cfg

namespace zyp::tag {
// capacities
inline constexpr const char NTERM[] = "NTERM   ";
inline constexpr const char NTOT[] = "NTOT    ";
inline constexpr const char NVAR[] = "NVAR    ";
inline constexpr const char NLAB[] = "NLAB    ";
inline constexpr const char NINL[] = "NINL    ";
inline constexpr const char NINCH[] = "NINCH   ";
inline constexpr const char NDER[] = "NDER    ";
inline constexpr const char NDIND[] = "NDIND   ";
inline constexpr const char MITAY[] = "MITAY   ";
inline constexpr const char NTERMT[] = "NTERMT  ";
inline constexpr const char NTOTT[] = "NTOTT   ";
inline constexpr const char maxjp[] = "  max jp";
inline constexpr const char COEFMEM[] = "COEFMEM ";   // zypbig: the coefficient pool
// monitor
inline constexpr const char monitr1[] = "monitr1 ";
inline constexpr const char useorder[] = "useorder";
inline constexpr const char badcmnd[] = "bad cmnd";
inline constexpr const char monitr2[] = " monitr2";
inline constexpr const char monitr3[] = " monitr3";
inline constexpr const char monitr4[] = " monitr4";
inline constexpr const char monitr5[] = " monitr5";
inline constexpr const char monitr6[] = " monitr6";
inline constexpr const char monitr7[] = " monitr7";
inline constexpr const char monitr8[] = " monitr8";
inline constexpr const char monitr9[] = " monitr9";
inline constexpr const char monitr10[] = "monitr10";
inline constexpr const char monitr11[] = "monitr11";  // return with no call in the batch
inline constexpr const char putfirst[] = "putfirst";
inline constexpr const char returnq[] = " return?";
inline constexpr const char call[] = "call    ";
inline constexpr const char iftest1[] = " iftest1";
inline constexpr const char iftest2[] = " iftest2";
inline constexpr const char iftest3[] = " iftest3";
inline constexpr const char iftest4[] = " iftest4";
inline constexpr const char iftest5[] = " iftest5";
inline constexpr const char iftest6[] = " iftest6";   // operand without a sum
inline constexpr const char nxtlin1[] = " nxtlin1";   // fetch past the last stored line
// input
inline constexpr const char nxt[] = "     nxt";
inline constexpr const char nxtch[] = "   nxtch";
inline constexpr const char nxtnb[] = "   nxtnb";
inline constexpr const char numv[] = "    numv";
inline constexpr const char numl[] = "    numl";
inline constexpr const char readin1[] = " readin1";
inline constexpr const char readin3[] = " readin3";   // end of file inside a batch
inline constexpr const char scan1[] = "   scan1";    // column outside 1..127
inline constexpr const char name1[] = "   name1";    // name longer than its slot
// store
inline constexpr const char copyt2[] = "copyt2  ";
inline constexpr const char count1[] = "count1  ";
inline constexpr const char count2[] = "count2  ";
inline constexpr const char pack4[] = "   pack4";
inline constexpr const char pack6[] = "   pack6";
inline constexpr const char order1[] = "  order1";
inline constexpr const char defsum1[] = "defsum1 ";
inline constexpr const char defsum2[] = "defsum2 ";
inline constexpr const char defsum3[] = "defsum3 ";
inline constexpr const char delsum1[] = "delsum1 ";
inline constexpr const char expo16[] = "  expo16";    // exponent outside 16 bits
// coefficients and readers
inline constexpr const char gcdout1[] = "gcdout1 ";
inline constexpr const char ovflow1[] = " ovflow1";   // coefficient outside 32 bits
inline constexpr const char getint1[] = " getint1";
inline constexpr const char coef1[] = "coef1   ";    // real build only
inline constexpr const char coef2[] = "coef2   ";    // real build only
inline constexpr const char coef3[] = "   coef3";    // more than 7 decimals
inline constexpr const char getexp2[] = " getexp2";
inline constexpr const char getexp6[] = " getexp6";
inline constexpr const char getexp9[] = " getexp9";
inline constexpr const char getexp10[] = "getexp10";
inline constexpr const char getexp11[] = "getexp11";
inline constexpr const char getexp12[] = "getexp12";  // non-digit in exponent digits
inline constexpr const char getexp13[] = "getexp13";  // named exponent outside 16 bits
// algebra
inline constexpr const char mult1[] = "   mult1";
inline constexpr const char recip1[] = "  recip1";
inline constexpr const char recip2[] = "  recip2";
inline constexpr const char recip3[] = "  recip3";
inline constexpr const char recip4[] = "  recip4";   // reciprocal of zero
inline constexpr const char expnd1[] = "expnd1  ";
inline constexpr const char expnd2[] = "expnd2  ";
inline constexpr const char expnd3[] = "expnd3  ";
inline constexpr const char expnd4[] = "expnd4  ";   // exponent variable without a sum
inline constexpr const char expnd5[] = "expnd5  ";   // nb beyond the power table
inline constexpr const char extrct1[] = "extrct1 ";
inline constexpr const char extrct2[] = "extrct2 ";
inline constexpr const char extrct5[] = "extrct5 ";
inline constexpr const char extrct6[] = "extrct6 ";
inline constexpr const char extrct7[] = "extrct7 ";
inline constexpr const char extrct8[] = "extrct8 ";  // lower bound below 1
inline constexpr const char term1[] = "   term1";
inline constexpr const char ordset1[] = "ordset1 ";
// substitution
inline constexpr const char readin2[] = " readin2";
inline constexpr const char readin4[] = " readin4";
inline constexpr const char readin6[] = " readin6";
inline constexpr const char readin8[] = " readin8";
inline constexpr const char readin10[] = "readin10";
inline constexpr const char readin12[] = "readin12";
inline constexpr const char subn1[] = "   subn1";
inline constexpr const char subn2[] = "   subn2";
inline constexpr const char subn3[] = "   subn3";   // 0 to a negative power
inline constexpr const char subr1[] = "   subr1";
inline constexpr const char subr2[] = "   subr2";
inline constexpr const char subr3[] = "   subr3";   // constant pattern factor
inline constexpr const char subv1[] = "   subv1";
inline constexpr const char subv2[] = "   subv2";
inline constexpr const char subs1[] = "   subs1";
inline constexpr const char subs2[] = "   subs2";   // one-term sum 0 to a negative power
inline constexpr const char subr4[] = "   subr4";   // pattern substitution into a variable without a sum
inline constexpr const char subsal1[] = " subsal1";  // non-positive power of a many-term sum in an expansion
inline constexpr const char subsal2[] = " subsal2";  // expansion that leaves the sum unchanged (a sum holding its own variable)
// calculus
inline constexpr const char thderv1[] = "thderv1 ";
inline constexpr const char thderv2[] = "thderv2 ";
inline constexpr const char deriv2[] = "deriv2  ";
inline constexpr const char deriv4[] = "deriv4  ";
inline constexpr const char taylor1[] = " taylor1";
inline constexpr const char taylor3[] = " taylor3";
inline constexpr const char taylor4[] = " taylor4";
inline constexpr const char taylor6[] = " taylor6";
inline constexpr const char taylor7[] = " taylor7";  // factorial outside 32 bits
inline constexpr const char notsum[] = "not sum ";
inline constexpr const char comput1[] = "comput1 ";
inline constexpr const char comput2[] = "comput2 ";
inline constexpr const char comput3[] = "comput3 ";
inline constexpr const char comput4[] = "comput4 ";
inline constexpr const char comput14[] = "comput14";
inline constexpr const char comput15[] = "comput15";
inline constexpr const char comput16[] = "comput16";
// output
inline constexpr const char print2[] = "  print2";
inline constexpr const char print3[] = "  print3";
inline constexpr const char print3d[] = "print3  ";  // denominator too wide
// warnings (the tags --strict raises)
inline constexpr const char nbcut[] = "   nbcut";  // binomial series cut by nb while maxe keeps more
inline constexpr const char expsign[] = " expsign";  // a sign between blanks read as an exponent
inline constexpr const char realfrac[] = "realfrac";  // zypreal: n/d read as n divided by the next factor
inline constexpr const char listcmd[] = " listcmd";  // a list that runs into a command line
inline constexpr const char ctrlchar[] = "ctrlchar";  // a control character outside a comment
inline constexpr const char ignored[] = " ignored";  // text after a command's operands that it does not read
inline constexpr const char termskip[] = "termskip";  // a sign, digit or point skipped before a factor
inline constexpr const char sciform[] = " sciform";  // a number written as 1.5e-3 read as 1.5 e^-3
inline constexpr const char namechar[] = "namechar";  // a name that holds , ( ) [ ] { }
}  // namespace zyp::tag
