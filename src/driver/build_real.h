// Build profile of zypreal: double coefficients.
// Everything that differs between the two programs (capacities, tags,
// leading blanks, widths) is stated here and in build_rat.h only.
#pragma once

namespace zyp::cfg {

inline constexpr bool kReal = true;
inline constexpr const char* kProgram = "zypreal";
inline constexpr const char* kCoefKind = "coefficients are double-precision reals";
inline constexpr const char* kVersion = " version 85/6/21 ";
inline constexpr int kMitayWidth = 3;
inline constexpr int NINL = 300;
inline constexpr int NLAB = 20;
inline constexpr int kNameLen = 16;
inline constexpr const char* kLead = "";
inline constexpr int kSubrMult = 9999;


// ---- layout values of single areas (append below, one block per area)
// == monitor
inline constexpr int kTimeDW = 6, kTimeDD = 2;  // timing line: step time field
inline constexpr int kTimeTW = 8, kTimeTD = 1;  // timing line: total time field
// == input
inline constexpr int kAlphaDigit0 = 53;  // character table: entry of "0"
inline constexpr int kAlphaUpperA = 27;  // character table: entry of "A"
// == output
inline constexpr int kPrintField = 21;      // print: coefficient field width
inline constexpr int kPrintSplit = 127;     // print: positions on the first line
inline constexpr const char* kPrintLead = "";    // print: before the term number
inline constexpr const char* kPrintGap = "  ";   // print: after the term number
inline constexpr int kPrintContBlanks = 27; // print: indent of a continuation
inline constexpr const char* kNothing = "there is nothing to print";
inline constexpr int kDumpMaxeW = 2;        // dump: width of maxe
inline constexpr const char* kDumpIsb = "   ittb=";
inline constexpr const char* kDumpIse = "   itte=";
// == algebra
// second piece of the message refusing a denominator (reciprocal)
inline constexpr const char* kRecipDenTail =
    "  denominators should have 1 term without variable 1.";
}  // namespace zyp::cfg

namespace zyp::tag {
inline constexpr const char NTERM[] = "nterm   ";
inline constexpr const char NTOT[] = "ntot    ";
inline constexpr const char NVAR[] = "nvar    ";
inline constexpr const char NLAB[] = "nlab    ";
inline constexpr const char NINL[] = "ninl    ";
inline constexpr const char NINCH[] = "ninch   ";
inline constexpr const char NDER[] = "nder    ";
inline constexpr const char NDIND[] = "ndind   ";
inline constexpr const char MITAY[] = "mitay   ";
inline constexpr const char NTERMT[] = "ntermt  ";
inline constexpr const char NTOTT[] = "ntott   ";
inline constexpr const char maxjp[] = "max jp  ";
inline constexpr const char monitr1[] = "monitr1 ";
inline constexpr const char useorder[] = "useorder";
inline constexpr const char badcmnd[] = "bad cmnd";
inline constexpr const char monitr2[] = "monitr2 ";
inline constexpr const char monitr3[] = "monitr3 ";
inline constexpr const char monitr4[] = "monitr4 ";
inline constexpr const char monitr5[] = "monitr5 ";
inline constexpr const char monitr6[] = "monitr6 ";
inline constexpr const char monitr7[] = "monitr7 ";
inline constexpr const char monitr8[] = "monitr8 ";
inline constexpr const char monitr9[] = "monitr9 ";
inline constexpr const char monitr10[] = "monitr10";
inline constexpr const char monitr11[] = "monitr11";  // return with no call in the batch
inline constexpr const char putfirst[] = "putfirst";
inline constexpr const char returnq[] = "return? ";
inline constexpr const char call[] = "call    ";
inline constexpr const char iftest1[] = "iftest1 ";
inline constexpr const char iftest2[] = "iftest2 ";
inline constexpr const char iftest3[] = "iftest3 ";
inline constexpr const char iftest4[] = "iftest4 ";
inline constexpr const char iftest5[] = "iftest5 ";
inline constexpr const char iftest6[] = "iftest6 ";
inline constexpr const char nxtlin1[] = "nxtlin1 ";
inline constexpr const char nxt[] = "nxt     ";
inline constexpr const char nxtch[] = "nxtch   ";
inline constexpr const char nxtnb[] = "nxtnb   ";
inline constexpr const char numv[] = "numv    ";
inline constexpr const char numl[] = "numl    ";
inline constexpr const char readin1[] = "readin1 ";
inline constexpr const char readin3[] = "readin3 ";
inline constexpr const char scan1[] = "scan1   ";
inline constexpr const char name1[] = "name1   ";
inline constexpr const char copyt2[] = "cpynt2  ";
inline constexpr const char count1[] = "count1  ";
inline constexpr const char count2[] = "count2  ";
inline constexpr const char pack4[] = "pack4   ";
inline constexpr const char pack6[] = "pack6   ";
inline constexpr const char order1[] = "order1  ";
inline constexpr const char defsum1[] = "defsum1 ";
inline constexpr const char defsum2[] = "defsum2 ";
inline constexpr const char defsum3[] = "defsum3 ";
inline constexpr const char delsum1[] = "delsum1 ";
inline constexpr const char expo16[] = "expo16  ";
inline constexpr const char gcdout1[] = "gcdout1 ";
inline constexpr const char ovflow1[] = "ovflow1 ";
inline constexpr const char getint1[] = "getint1 ";
inline constexpr const char coef1[] = "coef1   ";
inline constexpr const char coef2[] = "coef2   ";
inline constexpr const char coef3[] = "coef3   ";
inline constexpr const char getexp2[] = "getexp2 ";
inline constexpr const char getexp6[] = "getexp6 ";
inline constexpr const char getexp9[] = "getexp9 ";
inline constexpr const char getexp10[] = "getexp10";
inline constexpr const char getexp11[] = "getexp11";
inline constexpr const char getexp12[] = "getexp12";
inline constexpr const char getexp13[] = "getexp13";
inline constexpr const char mult1[] = "mult1   ";
inline constexpr const char recip1[] = "recip1  ";
inline constexpr const char recip2[] = "recip2  ";
inline constexpr const char recip3[] = "recip3  ";
inline constexpr const char recip4[] = "recip4  ";
inline constexpr const char expnd1[] = "expnd1  ";
inline constexpr const char expnd2[] = "expnd2  ";
inline constexpr const char expnd3[] = "expnd3  ";
inline constexpr const char expnd4[] = "expnd4  ";
inline constexpr const char expnd5[] = "expnd5  ";
inline constexpr const char extrct1[] = "extrct1 ";
inline constexpr const char extrct2[] = "extrct2 ";
inline constexpr const char extrct5[] = "extrct5 ";
inline constexpr const char extrct6[] = "extrct6 ";
inline constexpr const char extrct7[] = "extrct7 ";
inline constexpr const char extrct8[] = "extrct8 ";
inline constexpr const char term1[] = "term1   ";
inline constexpr const char ordset1[] = "ordset1 ";
inline constexpr const char readin2[] = "readin2 ";
inline constexpr const char readin4[] = "readin4 ";
inline constexpr const char readin6[] = "readin6 ";
inline constexpr const char readin8[] = "readin8 ";
inline constexpr const char readin10[] = "readin10";
inline constexpr const char readin12[] = "readin12";
inline constexpr const char subn1[] = "subn1   ";
inline constexpr const char subn2[] = "subn2   ";
inline constexpr const char subn3[] = "subn3   ";
inline constexpr const char subr1[] = "subr1   ";
inline constexpr const char subr2[] = "subr2   ";
inline constexpr const char subr3[] = "subr3   ";
inline constexpr const char subv1[] = "subv1   ";
inline constexpr const char subv2[] = "subv2   ";
inline constexpr const char subs1[] = "subs1   ";
inline constexpr const char subs2[] = "subs2   ";
inline constexpr const char subr4[] = "subr4   ";
inline constexpr const char subsal1[] = "subsal1 ";
inline constexpr const char subsal2[] = "subsal2 ";
inline constexpr const char thderv1[] = "thderv1 ";
inline constexpr const char thderv2[] = "thderv2 ";
inline constexpr const char deriv2[] = "deriv2  ";
inline constexpr const char deriv4[] = "deriv4  ";
inline constexpr const char taylor1[] = "taylor1 ";
inline constexpr const char taylor3[] = "taylor3 ";
inline constexpr const char taylor4[] = "taylor4 ";
inline constexpr const char taylor6[] = "taylor6 ";
inline constexpr const char taylor7[] = "taylor7 ";
inline constexpr const char notsum[] = "not sum ";
inline constexpr const char comput1[] = "comput1 ";
inline constexpr const char comput2[] = "comput2 ";
inline constexpr const char comput3[] = "comput3 ";
inline constexpr const char comput4[] = "comput4 ";
inline constexpr const char comput14[] = "comput14";
inline constexpr const char comput15[] = "comput15";
inline constexpr const char comput16[] = "comput16";
inline constexpr const char print2[] = "print2  ";
inline constexpr const char print3[] = "print3  ";
inline constexpr const char print3d[] = "print3  ";
// warnings (the tags --strict raises)
inline constexpr const char nbcut[] = "nbcut   ";  // binomial series cut by nb while maxe keeps more
inline constexpr const char expsign[] = "expsign ";  // a sign between blanks read as an exponent
inline constexpr const char realfrac[] = "realfrac";  // zypreal: n/d read as n divided by the next factor
inline constexpr const char listcmd[] = "listcmd ";  // a list that runs into a command line
inline constexpr const char ctrlchar[] = "ctrlchar";  // a control character outside a comment
inline constexpr const char ignored[] = "ignored ";  // text after a command's operands that it does not read
inline constexpr const char termskip[] = "termskip";  // a sign, digit or point skipped before a factor
inline constexpr const char sciform[] = "sciform ";  // a number written as 1.5e-3 read as 1.5 e^-3
inline constexpr const char namechar[] = "namechar";  // a name that holds , ( ) [ ] { }
}  // namespace zyp::tag
