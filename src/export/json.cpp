// JSON Lines: one object per print command and one for the end of the run.
// Every object is composed whole and handed over as one line, so that a
// file cut short by a fatal report or a signal holds whole lines only.
#include <string>

#include "driver/driver.h"
#include "export/export.h"
#include "export/internal.h"

namespace zyp {

namespace {

// Length of the UTF-8 sequence at s[i] (0: not a valid sequence).
size_t utf8_length(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = b(i);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
  if (c >= 0xF5 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k)
    if ((b(i + k) & 0xC0) != 0x80) return 0;
  return n;
}

// A JSON string. A name is bytes: valid UTF-8 passes as it is, any other
// byte is written as the character of the same number (\u00XX).
std::string quoted(std::string_view s) {
  std::string r = "\"";
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == '"' || c == '\\') {
      r += '\\';
      r += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      r += b;
    } else if (c < 0x80) {
      r += static_cast<char>(c);
    } else if (const size_t n = utf8_length(s, i); n != 0) {
      r.append(s, i, n);
      i += n - 1;
    } else {
      char b[8];
      std::snprintf(b, sizeof b, "\\u%04x", c);
      r += b;
    }
  }
  return r + "\"";
}

// Exact: "n" or "n/d" as a string; zypreal: the number that reads back as
// the same double (a value that is no number as the string "Infinity",
// "-Infinity" or "NaN").
std::string coefficient(const CoefValue& c) {
  if constexpr (cfg::kReal) {
    const std::string t = shortest(c.x);
    if (t == "inf") return "\"Infinity\"";
    if (t == "-inf") return "\"-Infinity\"";
    if (t == "nan") return "\"NaN\"";
    return t;
  }
  return "\"" + std::string(c.neg ? "-" : "") + c.num + (c.den.empty() ? "" : "/" + c.den) + "\"";
}

std::string head(std::string_view key, std::string_view value) {
  return "{\"" + std::string(key) + "\":" + std::string(value) + ",\"program\":" +
         quoted(cfg::kProgram);
}

}  // namespace

void export_json(State& S, int v) {
  std::string o = "{\"program\":" + quoted(cfg::kProgram) +
                  ",\"line\":" + std::to_string(command_line(S)) +
                  ",\"name\":" + quoted(var_name(S, v)) +
                  ",\"defined\":" + (S.isb[v] != 0 ? "true" : "false") +
                  ",\"truncation\":{\"variable\":" + quoted(var_name(S, 2)) +
                  ",\"maxe\":" + std::to_string(S.maxe) + "}" +
                  ",\"nb_cut\":" + (S.isb[v] != 0 && S.nb_cut[v] != 0 ? "true" : "false") +
                  ",\"terms\":[";
  if (S.isb[v] != 0)
    for (int t = S.isb[v]; t <= S.ise[v]; ++t) {
      if (t != S.isb[v]) o += ',';
      o += "{\"coefficient\":" + coefficient(coef_value(S, t)) + ",\"powers\":{";
      bool first = true;
      for (const Factor& f : factors_of(S, t)) {
        if (!first) o += ',';
        first = false;
        o += quoted(var_name(S, f.var)) + ":" + std::to_string(f.exp);
      }
      o += "}}";
    }
  o += "]}\n";
  put(S.json_sink, o);
}

void export_end(State& S, const RunResult& r) {
  if (!S.json_sink) return;
  std::string o;
  switch (r.status) {
    case 0:
      o = head("end", "\"normal\"") + ",\"lines\":" + std::to_string(S.nlines);
      break;
    case 1: {
      std::string_view tag = r.tag;
      while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
      while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
      o = head("end", "\"fatal\"") + ",\"tag\":" + quoted(tag) +
          ",\"kind\":" + std::to_string(r.kind) + ",\"line\":" + std::to_string(r.file_line) +
          ",\"column\":" + std::to_string(r.column);
      break;
    }
    case 2: o = head("end", "\"output lost\""); break;
    default: o = head("end", "\"work limit\""); break;
  }
  put(S.json_sink, o + "}\n");
}

}  // namespace zyp
