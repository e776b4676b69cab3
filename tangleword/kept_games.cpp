#include "tangleword/kept_games.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The folder's path, or empty when there is no home to hold it.
std::string folder() {
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') return std::string(state) + "/tangleword";
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return std::string(home) + "/.local/state/tangleword";
  return {};
}

// Every missing folder of the path made, private to its owner; the error, or 0.
int make_folders(const std::string& path) {
  for (size_t at = 1; at <= path.size(); ++at) {
    if (at < path.size() && path[at] != '/') continue;
    std::string part = path.substr(0, at);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

constexpr char kTemporaryPrefix[] = ".game-";  // mkostemp's pattern, before its six letters

// The games beyond the newest kMostKeptGames removed, and the temporary
// files of saves cut short a day or more ago.
void prune(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  std::vector<std::pair<timespec, std::string>> games;
  time_t day_ago = time(nullptr) - 24 * 3600;
  while (dirent* e = readdir(d)) {
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    std::string_view name = e->d_name;
    if (name.substr(0, sizeof kTemporaryPrefix - 1) == kTemporaryPrefix && st.st_mtim.tv_sec < day_ago)
      unlinkat(dirfd(d), e->d_name, 0);
    else if (is_saved_game_name(name))
      games.push_back({st.st_mtim, e->d_name});
  }
  closedir(d);
  if (games.size() <= kMostKeptGames) return;
  auto newer = [](const auto& a, const auto& b) {
    return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec : a.first.tv_nsec > b.first.tv_nsec;
  };
  std::sort(games.begin(), games.end(), newer);
  for (size_t i = kMostKeptGames; i < games.size(); ++i) unlink((dir + "/" + games[i].second).c_str());
}

}  // namespace

KeptLookup look_up_kept_game(uint64_t puzzle) {
  KeptLookup lookup;
  std::string dir = folder();
  if (dir.empty()) return lookup;
  lookup.file = dir + "/" + saved_game_name(puzzle);
  // Never a link or a fifo that would block: a regular file, read to a small size.
  int fd = open(lookup.file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR) lookup.state = KeptLookup::damaged;  // there, but no file to read
    return lookup;
  }
  struct stat st;
  std::string text(kMostSavedGameSize + 1, '\0');
  size_t size = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ssize_t n;
    while (size < text.size() && ((n = ::read(fd, &text[size], text.size() - size)) > 0 || (n < 0 && errno == EINTR)))
      if (n > 0) size += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(size);
  std::optional<SavedGame> game = parse_saved_game(text);
  if (!game || game->puzzle != puzzle) {
    lookup.state = KeptLookup::damaged;
    return lookup;
  }
  lookup.state = KeptLookup::found;
  lookup.game = *game;
  return lookup;
}

KeepResult keep_game(const SavedGame& game) {
  KeepResult result;
  result.folder = folder();
  if (result.folder.empty()) return result;
  const std::string& dir = result.folder;
  if ((result.error = make_folders(dir)) != 0) return result;
  std::string temporary = dir + "/" + kTemporaryPrefix + "XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) {
    result.error = errno;
    return result;
  }
  bool written = write_all(fd, format_saved_game(game)) && fsync(fd) == 0;
  if (!written) result.error = errno;
  if (close(fd) != 0 && written) {
    written = false;
    result.error = errno;
  }
  std::string file = dir + "/" + saved_game_name(game.puzzle);
  if (written && rename(temporary.c_str(), file.c_str()) != 0) {
    written = false;
    result.error = errno;
  }
  if (!written) {
    unlink(temporary.c_str());
    if (result.error == 0) result.error = EIO;
    return result;
  }
  prune(dir);
  result.kept = true;
  return result;
}

void forget_kept_game(uint64_t puzzle) {
  std::string dir = folder();
  if (!dir.empty()) unlink((dir + "/" + saved_game_name(puzzle)).c_str());
}
