// What the export tests share: a strict reader of one JSON value, and a run
// with every export caught and the output of each command kept apart.
#pragma once

#include <cctype>
#include <cstdlib>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "monitor/monitor.h"
#include "support.h"

namespace zyptest {

// ------------------------------------------------------------ JSON

struct Json {
  enum Kind { null, boolean, number, string, array, object } kind = null;
  bool b = false;
  std::string text;  // a number as written, or a string's value
  std::vector<Json> items;
  struct Field;                 // a key and its value (defined below: Json
  std::vector<Field> fields;    // is not complete here); in the order written
  const Json& operator[](const std::string& key) const;
  bool has(const std::string& key) const;
};
struct Json::Field {
  Field(std::string k, Json v) : first(std::move(k)), second(std::move(v)) {}
  std::string first;
  Json second;
};
inline const Json& Json::operator[](const std::string& key) const {
  for (const auto& [k, v] : fields)
    if (k == key) return v;
  throw std::runtime_error("no field " + key);
}
inline bool Json::has(const std::string& key) const {
  for (const auto& f : fields)
    if (f.first == key) return true;
  return false;
}

// Reads one JSON value that fills the whole of `s` (RFC 8259; throws
// std::runtime_error at the first thing that is not JSON).
class JsonReader {
 public:
  static Json parse(const std::string& s) {
    JsonReader r(s);
    Json v = r.value();
    r.blanks();
    if (r.i_ != s.size()) r.fail("text after the value");
    return v;
  }

 private:
  explicit JsonReader(const std::string& s) : s_(s) {}
  [[noreturn]] void fail(const std::string& what) const {
    throw std::runtime_error(what + " at " + std::to_string(i_) + " in " + s_.substr(0, 200));
  }
  void blanks() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\n' || s_[i_] == '\r')) ++i_;
  }
  bool eat(char c) {
    blanks();
    if (i_ < s_.size() && s_[i_] == c) return ++i_, true;
    return false;
  }
  void need(char c) {
    if (!eat(c)) fail(std::string("expected ") + c);
  }
  bool word(const char* w) {
    const std::string t = w;
    if (s_.compare(i_, t.size(), t) != 0) return false;
    i_ += t.size();
    return true;
  }
  std::string str() {
    need('"');
    std::string r;
    while (true) {
      if (i_ >= s_.size()) fail("unterminated string");
      const unsigned char c = static_cast<unsigned char>(s_[i_++]);
      if (c == '"') return r;
      if (c < 0x20) fail("control character in a string");
      if (c != '\\') {
        r += static_cast<char>(c);
        continue;
      }
      if (i_ >= s_.size()) fail("unterminated escape");
      const char e = s_[i_++];
      const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (const size_t k = simple.find(e); k != std::string::npos) {
        r += meant[k];
      } else if (e == 'u') {
        if (i_ + 4 > s_.size()) fail("short \\u escape");
        const long u = std::strtol(s_.substr(i_, 4).c_str(), nullptr, 16);
        i_ += 4;
        if (u < 0x80) {
          r += static_cast<char>(u);
        } else {  // two bytes are enough for what the exports escape
          r += static_cast<char>(0xC0 | (u >> 6));
          r += static_cast<char>(0x80 | (u & 0x3F));
        }
      } else {
        fail("bad escape");
      }
    }
  }
  Json value() {
    blanks();
    Json v;
    if (i_ >= s_.size()) fail("no value");
    const char c = s_[i_];
    if (c == '{') {
      ++i_;
      v.kind = Json::object;
      if (eat('}')) return v;
      do {
        blanks();
        std::string k = str();
        need(':');
        v.fields.emplace_back(k, value());
      } while (eat(','));
      need('}');
    } else if (c == '[') {
      ++i_;
      v.kind = Json::array;
      if (eat(']')) return v;
      do v.items.push_back(value());
      while (eat(','));
      need(']');
    } else if (c == '"') {
      v.kind = Json::string;
      v.text = str();
    } else if (word("true") || word("false")) {
      v.kind = Json::boolean;
      v.b = s_[i_ - 1] == 'e' && s_[i_ - 2] == 'u';
    } else if (word("null")) {
      v.kind = Json::null;
    } else {
      // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
      const size_t b = i_;
      auto digits = [&] {
        const size_t d = i_;
        while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) ++i_;
        if (i_ == d) fail("digits expected");
      };
      if (s_[i_] == '-') ++i_;
      if (i_ < s_.size() && s_[i_] == '0') ++i_;
      else digits();
      if (i_ < s_.size() && s_[i_] == '.') ++i_, digits();
      if (i_ < s_.size() && (s_[i_] == 'e' || s_[i_] == 'E')) {
        ++i_;
        if (i_ < s_.size() && (s_[i_] == '+' || s_[i_] == '-')) ++i_;
        digits();
      }
      v.kind = Json::number;
      v.text = s_.substr(b, i_ - b);
    }
    return v;
  }

  const std::string& s_;
  size_t i_ = 0;
};

// ------------------------------------------------------------ runs

// A run with every export caught: the output, the export texts, and where
// each command's output lies in the output (the output since the previous
// command, its echo included). For a print command also the place in the
// output at which its JSON object was written.
struct ExportRun {
  zyp::RunResult result;
  std::string out, json, tex, expr;
  struct Command {
    std::string text;         // the command line as run
    size_t begin = 0, end = 0;
  };
  std::vector<Command> commands;
  std::vector<size_t> json_at;  // output written when each JSON line came
};

inline ExportRun run_exports(const std::string& script, zyp::StmtForm form = zyp::StmtForm::fixed,
                             zyp::CommandHook also = {}) {
  auto r = std::make_unique<ExportRun>();
  ExportRun& x = *r;
  zyp::RunOptions o;
  o.sink = [&x](std::string_view s) {
    x.out += s;
    return true;
  };
  o.json_sink = [&x](std::string_view s) {
    x.json += s;
    x.json_at.push_back(x.out.size());
    return true;
  };
  o.tex_sink = [&x](std::string_view s) { return x.tex += s, true; };
  o.expr_sink = [&x](std::string_view s) { return x.expr += s, true; };
  o.statements = form;
  o.after_command = [&x, also](zyp::State& S) {
    const size_t b = x.commands.empty() ? 0 : x.commands.back().end;
    x.commands.push_back({std::string(S.cline0 + 1, zyp::NCOL), b, x.out.size() + S.out.size()});
    if (also) also(S);
  };
  x.result = zyp::run(script, fixed_clock, o);
  return std::move(*r);
}

// The JSON Lines of an export, each read whole.
inline std::vector<Json> json_lines(const std::string& text) {
  std::vector<Json> v;
  for (const std::string& l : lines_of(text)) v.push_back(JsonReader::parse(l));
  return v;
}

}  // namespace zyptest
