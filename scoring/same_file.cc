#include "scoring/same_file.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace scoring {

namespace {

// The symlinks followed at most to where a new file would be made, as the
// system's own bound on a path's links.
constexpr int kMostLinks = 40;

// What a name is, to tell whether two names are the same file.
struct Identity {
  enum class Kind { none, file, future, stream };
  Kind kind = Kind::none;
  dev_t device = 0;  // file: a regular file's device and inode
  ino_t inode = 0;
  std::string path;  // future: where the file would be made
  int fd = -1;       // stream: a standard stream that is not a regular file
};

bool same(const Identity& a, const Identity& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Identity::Kind::none:
      return false;
    case Identity::Kind::file:
      return a.device == b.device && a.inode == b.inode;
    case Identity::Kind::future:
      return a.path == b.path;
    case Identity::Kind::stream:
      return a.fd == b.fd;
  }
  return false;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Where a file at path that does not exist yet would be made: the end of
// its symlinks (a dangling one is made at its target), in its folder as
// the system resolves it; the path as it stands when the folder does not
// resolve (the output cannot be made then, and says so when opened).
std::string futurePath(std::string path) {
  for (int hop = 0; hop < kMostLinks; ++hop) {
    char target[PATH_MAX];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) break;
    const std::string next(target, static_cast<std::size_t>(length));
    path = next[0] == '/' ? next : folderOf(path) + "/" + next;
  }
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  char* folder = realpath(folderOf(path).c_str(), nullptr);
  if (folder == nullptr) return path;
  std::string resolved = folder;
  std::free(folder);
  return resolved + (resolved.back() == '/' ? "" : "/") + name;
}

Identity fromStatus(const struct stat& status) {
  Identity identity;
  if (!S_ISREG(status.st_mode)) return identity;
  identity.kind = Identity::Kind::file;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

Identity identityOf(const NamedFile& file) {
  struct stat status {};
  if (file.fd >= 0) {
    if (fstat(file.fd, &status) != 0) return {};
    Identity identity = fromStatus(status);
    if (identity.kind == Identity::Kind::none && !file.writer.empty()) {
      identity.kind = Identity::Kind::stream;
      identity.fd = file.fd;
    }
    return identity;
  }
  if (stat(file.path.c_str(), &status) == 0) return fromStatus(status);
  Identity identity;
  if (errno == ENOENT && !file.writer.empty()) {
    identity.kind = Identity::Kind::future;
    identity.path = futurePath(file.path);
  }
  return identity;
}

}  // namespace

NamedFile inputFile(const std::string& label, const std::string& path, int fd) {
  return path == "-" ? NamedFile{label, "", fd, ""} : NamedFile{label, path, -1, ""};
}

NamedFile outputFile(const std::string& label, const std::string& path, const std::string& writer,
                     int fd) {
  return path == "-" ? NamedFile{label, "", fd, writer} : NamedFile{label, path, -1, writer};
}

std::string sameFileProblem(const std::vector<NamedFile>& files) {
  std::vector<Identity> identities;
  identities.reserve(files.size());
  for (const NamedFile& file : files) identities.push_back(identityOf(file));
  for (std::size_t o = 0; o < files.size(); ++o) {
    if (files[o].writer.empty()) continue;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (i == o || !files[i].writer.empty() || !same(identities[o], identities[i])) continue;
      return files[o].label + ": is also " + files[i].label + ", which " + files[o].writer +
             " would overwrite";
    }
    for (std::size_t e = 0; e < o; ++e) {
      if (files[e].writer.empty() || !same(identities[o], identities[e])) continue;
      return files[o].label + ": is also " + files[e].label +
             "; give each output a file of its own";
    }
  }
  return "";
}

}  // namespace scoring
