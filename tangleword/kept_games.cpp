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

// The file read whole, never a link or a fifo that would block: a regular
// file, read to one byte past most (so a larger one is seen as such).
// False, with errno set, when it cannot be opened (ENOENT: there is none);
// a folder or a device reads as empty.
bool read_small_file(const std::string& path, size_t most, std::string& text) {
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st;
  text.assign(most + 1, '\0');
  size_t size = 0;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    ssize_t n;
    while (size < text.size() && ((n = ::read(fd, &text[size], text.size() - size)) > 0 || (n < 0 && errno == EINTR)))
      if (n > 0) size += static_cast<size_t>(n);
  }
  close(fd);
  text.resize(size);
  return true;
}

// The text written whole as the folder's file name, private to its owner:
// to a temporary file, synced, then renamed over the one before. The folder
// made first when missing. The error, or 0.
int write_whole(const std::string& dir, const std::string& name, const std::string& text) {
  if (int error = make_folders(dir); error != 0) return error;
  std::string temporary = dir + "/" + kTemporaryPrefix + "XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);  // made 0600
  if (fd < 0) return errno;
  errno = 0;
  int error = write_all(fd, text) && fsync(fd) == 0 ? 0 : errno != 0 ? errno : EIO;
  if (close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && rename(temporary.c_str(), (dir + "/" + name).c_str()) != 0) error = errno;
  if (error != 0) unlink(temporary.c_str());
  return error;
}

}  // namespace

KeptLookup look_up_kept_game(uint64_t puzzle) {
  KeptLookup lookup;
  std::string dir = folder();
  if (dir.empty()) return lookup;
  lookup.file = dir + "/" + saved_game_name(puzzle);
  std::string text;
  if (!read_small_file(lookup.file, kMostSavedGameSize, text)) {
    if (errno != ENOENT && errno != ENOTDIR) lookup.state = KeptLookup::damaged;  // there, but no file to read
    return lookup;
  }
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
  result.error = write_whole(result.folder, saved_game_name(game.puzzle), format_saved_game(game));
  if (result.error != 0) return result;
  prune(result.folder);
  result.kept = true;
  return result;
}

RecordResult record_solved_game(int64_t clock_ms, bool timed) {
  RecordResult result;
  result.folder = folder();
  if (result.folder.empty()) return result;
  result.file = result.folder + "/" + kSolvedRecordName;
  std::string text;
  if (read_small_file(result.file, kMostSolvedRecordSize, text)) {
    std::optional<SolvedRecord> read = parse_solved_record(text);
    result.damaged = !read;
    if (read) result.record = *read;
  } else {
    result.damaged = errno != ENOENT && errno != ENOTDIR;
  }
  add_solved_game(result.record, clock_ms, timed);
  result.error = write_whole(result.folder, kSolvedRecordName, format_solved_record(result.record));
  result.kept = result.error == 0;
  return result;
}

void forget_kept_game(uint64_t puzzle) {
  std::string dir = folder();
  if (!dir.empty()) unlink((dir + "/" + saved_game_name(puzzle)).c_str());
}
