// The whole of a file as bytes ("" when it cannot be read): the one file
// reader of the tests, header-only so that tests without the libraries can
// use it too.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace zyptest {

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zyptest
