// The output files of a run: the check that no output overwrites the script
// or another output, and opening an output without cutting it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "cli/cli.h"

namespace zyp {

namespace {

// What writing to a path would overwrite: a regular file (its device and
// inode, `entry` empty) or a file still to be made (the device and inode of
// its folder and its name there). Anything else (a terminal, the null
// device, a pipe) loses nothing when written: `none`.
struct FileKey {
  bool none = true;
  dev_t dev = 0;
  ino_t ino = 0;
  std::string entry;
  bool operator==(const FileKey& o) const {
    return !none && !o.none && dev == o.dev && ino == o.ino && entry == o.entry;
  }
};

FileKey key_of_stat(const struct stat& st) {
  FileKey k;
  if (!S_ISREG(st.st_mode)) return k;
  k.none = false;
  k.dev = st.st_dev;
  k.ino = st.st_ino;
  return k;
}

// `fd` is standard input or output, used when the name is "-".
FileKey key_of(const std::string& name, int fd) {
  struct stat st {};
  if (name == "-") return fstat(fd, &st) == 0 ? key_of_stat(st) : FileKey{};
  std::string path = name;
  // A link that leads nowhere is followed to the file that writing makes.
  for (int hops = 0; hops < 40; ++hops) {
    if (stat(path.c_str(), &st) == 0) return key_of_stat(st);
    if (errno != ENOENT) return {};
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    const std::string entry = slash == std::string::npos ? path : path.substr(slash + 1);
    char target[PATH_MAX];
    const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
    if (n > 0) {
      const std::string t(target, static_cast<size_t>(n));
      path = t.front() == '/' ? t : folder + "/" + t;
      continue;
    }
    if (entry.empty() || stat(folder.c_str(), &st) != 0) return {};
    FileKey k;
    k.none = false;
    k.dev = st.st_dev;
    k.ino = st.st_ino;
    k.entry = entry;
    return k;
  }
  return {};
}

}  // namespace

std::string shown_file(const std::string& name, bool output) {
  if (name == "-") return output ? "standard output" : "standard input";
  return "\"" + name + "\"";
}

std::string check_outputs(const std::string& script, const std::vector<std::string>& outputs) {
  const FileKey in = key_of(script, STDIN_FILENO);
  std::vector<FileKey> keys;
  for (const std::string& o : outputs) {
    const FileKey k = key_of(o, STDOUT_FILENO);
    if (k == in)
      return "the output file " + shown_file(o, true) + " is the script " +
             shown_file(script, false) + "; the run would overwrite it";
    for (size_t j = 0; j < keys.size(); ++j)
      if (k == keys[j])
        return "the output files " + shown_file(outputs[j], true) + " and " + shown_file(o, true) +
               " are one file; each output needs its own";
    keys.push_back(k);
  }
  return "";
}

std::string open_output(const std::string& name, OutputFile& f, const std::string& what) {
  f = OutputFile{};
  f.name = name;
  if (name == "-") {
    f.fd = STDOUT_FILENO;
    return "";
  }
  const int flags = O_WRONLY | O_CLOEXEC | O_NOCTTY;
  f.fd = open(name.c_str(), flags | O_CREAT | O_EXCL, 0666);
  if (f.fd >= 0) {
    f.created = true;
  } else if (errno == EEXIST) {
    f.fd = open(name.c_str(), flags);
    // A link to a file not there yet: made here, but the link keeps its
    // name, so it is not removed again.
    if (f.fd < 0 && errno == ENOENT) f.fd = open(name.c_str(), flags | O_CREAT, 0666);
  }
  if (f.fd < 0) return "cannot create " + what + " " + shown_file(name, true) + ": " + std::strerror(errno);
  struct stat st {};
  f.own = fstat(f.fd, &st) == 0 && S_ISREG(st.st_mode);
  return "";
}

bool begin_output(const OutputFile& f) {
  return !f.own || ftruncate(f.fd, 0) == 0;
}

void drop_output(OutputFile& f) {
  if (f.fd < 0 || f.fd == STDOUT_FILENO) return;
  close(f.fd);
  f.fd = -1;
  if (f.created) unlink(f.name.c_str());
}

}  // namespace zyp
