// A session: the run goes on on a thread of its own whose line source
// waits for the caller's next batches. Between batches the run waits in
// its source, at the start of a batch, and the State does not change, so
// the caller reads sums from it then; when the run has ended, from what
// was read before the State went.
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "driver/driver.h"
#include "lib/lib.h"
#include "monitor/monitor.h"

namespace zyp::lib {

namespace {

// Thrown from the source to end a run that is closed while it waits.
struct Closing {};

class Core final : public detail::SessionCore {
 public:
  explicit Core(const Options& o) : name_(o.name) {
    if (std::string bad = check_options(o); !bad.empty()) throw std::invalid_argument(bad);
    RunOptions ro = run_options(o);
    caps_ = ro.caps;
    if (std::string bad = tables_fit(caps_); !bad.empty()) throw std::invalid_argument(bad);
    ro.sink = [this](std::string_view s) {
      std::lock_guard<std::mutex> g(m_);
      out_.append(s);
      return true;
    };
    ro.source = [this](std::string& line) { return next_line(line); };
    ro.on_start = [this](State& S) { S_ = &S; };
    ro.on_end = [this](State& S) {
      std::vector<Series> sums = read_sums(S);
      std::lock_guard<std::mutex> g(m_);
      final_ = std::move(sums);
      S_ = nullptr;
    };
    worker_ = std::thread([this, ro = std::move(ro), clock = clock_of(o)] {
      RunResult r;
      std::exception_ptr failure;
      try {
        r = zyp::run(std::string(), clock, ro);
      } catch (const Closing&) {
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard<std::mutex> g(m_);
      S_ = nullptr;  // gone (on_end has read its sums, or close() has)
      result_ = std::move(r);
      failure_ = failure;
      phase_ = Phase::done;
      cv_.notify_all();
    });
    std::unique_lock<std::mutex> l(m_);
    cv_.wait(l, [this] { return phase_ != Phase::running; });
    if (failure_) {
      l.unlock();
      worker_.join();
      std::rethrow_exception(failure_);
    }
  }

  ~Core() override { close(); }

  std::string run(std::string_view batches) override {
    std::lock_guard<std::mutex> api(api_);
    if (closed_) throw std::logic_error(closed_text());
    std::deque<std::string> lines = split(batches);
    size_t last = lines.size();
    while (last > 0 && blank(lines[last - 1])) --last;
    if (last == 0 || !ends_batch(lines[last - 1]))
      throw std::invalid_argument(
          "the text does not end a batch: its last line that is not blank must be a flush "
          "or end input line (nothing of it was run)");
    lines.resize(last);
    std::unique_lock<std::mutex> l(m_);
    for (auto& s : lines) pending_.push_back(std::move(s));
    phase_ = Phase::running;
    cv_.notify_all();
    cv_.wait(l, [this] { return phase_ != Phase::running; });
    std::string out = std::move(out_);
    out_.clear();
    if (phase_ != Phase::done) return out;
    closed_ = true;
    l.unlock();
    worker_.join();
    if (failure_) std::rethrow_exception(failure_);
    if (result_.status == 1) {
      report_ = report_of(result_, caps_, name_);
      throw FatalError(*report_, out);
    }
    return out;
  }

  std::optional<Series> sum(std::string_view name) const override {
    std::lock_guard<std::mutex> api(api_);
    std::lock_guard<std::mutex> g(m_);
    if (S_ != nullptr) return read_sum(*S_, name);
    for (const Series& s : final_)
      if (s.name == name) return s;
    return std::nullopt;
  }

  std::vector<Series> sums() const override {
    std::lock_guard<std::mutex> api(api_);
    std::lock_guard<std::mutex> g(m_);
    return S_ != nullptr ? read_sums(*S_) : final_;
  }

  bool closed() const override {
    std::lock_guard<std::mutex> api(api_);
    return closed_;
  }
  int status() const override {
    std::lock_guard<std::mutex> api(api_);
    return report_ ? 1 : 0;
  }
  std::optional<Report> report() const override {
    std::lock_guard<std::mutex> api(api_);
    return report_;
  }
  std::vector<ScriptWarning> warnings() const override {
    std::lock_guard<std::mutex> api(api_);
    std::lock_guard<std::mutex> g(m_);
    std::vector<ScriptWarning> w;
    const std::vector<Warning>& given = S_ != nullptr ? S_->warnings : result_.warnings;
    for (const Warning& x : given) w.push_back(warning_of(x, name_));
    return w;
  }

  void close() override {
    std::lock_guard<std::mutex> api(api_);
    if (!worker_.joinable()) {
      closed_ = true;
      return;
    }
    {
      // The run waits in its source (or has ended): the source ends it, with
      // the sums read before the State goes.
      std::lock_guard<std::mutex> g(m_);
      if (S_ != nullptr) final_ = read_sums(*S_);
      closing_ = true;
      cv_.notify_all();
    }
    worker_.join();
    closed_ = true;
  }

 private:
  enum class Phase { running, waiting, done };

  bool next_line(std::string& line) {
    {
      std::lock_guard<std::mutex> g(m_);
      if (!pending_.empty()) return take(line);
    }
    // Inside a batch the given text has ended it (run() sees to that), so
    // the source is empty only at the start of a batch: the State is at
    // rest until the next lines come. (Were it not, the script would end
    // there as a file does, with the report of a batch left open.)
    if (S_ != nullptr && S_->nlin != 0) return false;
    if (S_ != nullptr) flush_out(*S_);
    std::unique_lock<std::mutex> l(m_);
    phase_ = Phase::waiting;
    cv_.notify_all();
    cv_.wait(l, [this] { return closing_ || !pending_.empty(); });
    if (closing_) throw Closing{};
    phase_ = Phase::running;
    return take(line);
  }

  bool take(std::string& line) {
    line = std::move(pending_.front());
    pending_.pop_front();
    return true;
  }

  static std::deque<std::string> split(std::string_view text) {
    std::deque<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
      size_t j = text.find('\n', i);
      if (j == std::string_view::npos) j = text.size();
      std::string l(text.substr(i, j - i));
      if (!l.empty() && l.back() == '\r') l.pop_back();
      lines.push_back(std::move(l));
      i = j + 1;
    }
    return lines;
  }

  static bool blank(const std::string& l) {
    return l.find_first_not_of(' ') == std::string::npos;
  }

  std::string closed_text() const {
    if (report_)
      return "the session is closed: the run ended with fatal report \"" + report_->tag +
             "\" at line " + std::to_string(report_->line);
    if (result_.status == 0 && !closing_) return "the session is closed: the run has ended (end input)";
    return "the session is closed";
  }

  const std::string name_;
  Caps caps_;
  mutable std::mutex api_;  // one public call at a time
  mutable std::mutex m_;    // what the run's thread and the caller share
  std::condition_variable cv_;
  Phase phase_ = Phase::running;
  bool closing_ = false;
  std::deque<std::string> pending_;
  std::string out_;
  State* S_ = nullptr;
  std::vector<Series> final_;
  RunResult result_;
  std::exception_ptr failure_;
  bool closed_ = false;
  std::optional<Report> report_;
  std::thread worker_;
};

}  // namespace

Session open_session(const Options& o) { return Session(std::make_unique<Core>(o)); }

}  // namespace zyp::lib
