// The table of fatal report tags: what each report means and what to do.
#include <cctype>

#include "driver/driver.h"

namespace zyp {

// Maps a fatal report's tag to its reason and remedy by a linear scan that ignores case and outer
// blanks, so the padded "ovflow1 " finds "ovflow1".
const ReportText kReports[] = {
    {"ovflow1", "a coefficient no longer fits 32 bits", "use zypbig, which keeps coefficients of any size"},
};
const int kReportCount = static_cast<int>(sizeof kReports / sizeof kReports[0]);

// The result points into the static table, so the caller frees nothing; a tag of blanks only gives
// nullptr.
const ReportText* report_text(std::string_view tag) {
  while (!tag.empty() && tag.front() == ' ') tag.remove_prefix(1);
  while (!tag.empty() && tag.back() == ' ') tag.remove_suffix(1);
  for (int i = 0; i < kReportCount; ++i) {
    std::string_view t = kReports[i].tag;
    if (t.size() != tag.size()) continue;
    bool same = true;
    // The casts are needed because tolower is undefined for negative char values.
    for (size_t k = 0; k < t.size() && same; ++k)
      same = std::tolower(static_cast<unsigned char>(t[k])) ==
             std::tolower(static_cast<unsigned char>(tag[k]));
    if (same) return &kReports[i];
  }
  return nullptr;
}

}  // namespace zyp
