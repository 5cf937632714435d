#pragma once

// The file handling under settings, records and replays: small whole-file
// reads, atomic replacement and creation, setting a broken file aside, the
// lock that makes a read-modify-write safe against another running copy of
// the game, and the sweep of what killed writers leave.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace persist {

// Paths in the game are UTF-8 strings (its folders come from SDL through the
// kit). Every file is named to the system through FilePath: on Windows a
// std::filesystem::path made from a plain std::string is read in the ANSI
// code page, which cannot name a folder such as C:\Users\山田.
inline std::filesystem::path FilePath(std::string_view utf8) { return std::u8string(utf8.begin(), utf8.end()); }
inline std::string Utf8Path(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

// Files the game keeps are a few kilobytes; anything over this is not one of
// them, and is never read into memory.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;

enum class ReadStatus { Read, Missing, Failed };

// The whole file into `text`. Missing: no file at `path`. Failed: `error`
// says why (unreadable, a folder, over `maxBytes`).
ReadStatus ReadSmallFile(const std::string& path, std::string& text, std::string& error,
                         std::size_t maxBytes = kMaxFileBytes);

// Creates `dir` and its parents when missing; false with `error` set.
bool MakeDirectories(const std::string& dir, std::string& error);

// Replaces `path` with `bytes` so that a reader, or a crash at any moment,
// sees either the old file whole or the new one whole: the bytes go to
// <path>.tmp.<pid>, are flushed to the disk, and that file is renamed over
// `path`. On failure `path` is untouched, the temporary file removed, and
// `error` says why. Creates no folders. One writer of a path per process at
// a time: the temporary file's name is the process's.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

enum class NewFile { Written, Taken, Failed };

// Creates `path` holding `bytes`, whole or not at all, unless something has
// that name already (Taken: it is left alone), even when other processes
// create the same name at the same moment: the bytes go to <path>.tmp.<pid>
// and are flushed as above, then the name is claimed atomically (POSIX: a
// hard link, which fails when the name exists; where the filesystem has no
// hard links, an exclusive create claims it and the bytes are renamed over
// that; Windows: a move that does not replace, written through to the disk). Failed: `error` says why.
// One writer of a path per process at a time, as above.
NewFile WriteNewFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// One line on stderr: "shooting3d: <what>".
void Report(const std::string& what);

// Copies set aside before the newest: <path>.bad.1 (the one before
// <path>.bad) to <path>.bad.4; the next goes over the oldest.
inline constexpr int kOlderBadCopies = 4;

// The policy for a file that is there but not usable as written. Broken (it
// cannot be read, or no value could be read from it): it is renamed to
// <path>.bad, the copies before it moving one older, and one line says so;
// true. Something other than a file there (a folder) is left alone after
// one line; true too, since no write can replace it. False, with nothing
// said: it could not be moved, so it must not be written over either;
// `error` is `reason` and why it could not be moved.
bool SetAsideBroken(const std::string& path, std::string reason, std::string& error);
// Repaired (read, but some values had to be clamped or reset): the original
// bytes are kept as <path>.bad (the copies before it moving one older), the
// repaired text replaces the file, and one line says so.
void SetAsideRepaired(const std::string& path, std::string_view original, const std::string& note,
                      std::string_view repairedText);
// Before `path` is replaced without being read: a file there that cannot be
// read may hold what nobody else has, so it is set aside as by
// SetAsideBroken first. False when it could not be: `path` must not be
// replaced, and `error` says why.
bool SetAsideUnreadable(const std::string& path, std::string& error);

// Loads the file at `path` through `parse` (text, error -> optional value,
// with `error` naming the first repair when the value came back repaired)
// and `print` (value -> text), applying the policies above. Missing: the
// fallback, silently. nullopt only when the file is there, not usable, and
// could not be set aside: then nothing has been said, `error` says why, and
// the file must not be written over.
template <typename T, typename Parse, typename Print>
std::optional<T> LoadOrSetAside(const std::string& path, const T& fallback, Parse parse, Print print,
                                std::string& error) {
    std::string text;
    switch (ReadSmallFile(path, text, error)) {
        case ReadStatus::Missing:
            return fallback;
        case ReadStatus::Failed:
            if (!SetAsideBroken(path, error, error)) return std::nullopt;
            return fallback;
        case ReadStatus::Read:
            break;
    }
    std::optional<T> value = parse(std::string_view(text), error);
    if (!value) {
        if (!SetAsideBroken(path, error, error)) return std::nullopt;
        return fallback;
    }
    if (!error.empty()) SetAsideRepaired(path, text, error, print(*value));
    return *value;
}

// Removes from `folder` the temporary files writers killed mid-write left:
// <name>.tmp.<pid> where `ours` accepts <name> and no process <pid> runs.
// A running process's, any other name, and anything not a plain file stay,
// so a folder shared with other programs is safe. For the start.
void RemoveOrphanedTemporaries(const std::string& folder, bool (*ours)(std::string_view name));

// An exclusive lock on <dir>/<name>, held while the object lives: flock on
// that file (POSIX), LockFileEx on its first byte (Windows), which the
// system releases if the holder dies; the file itself stays. Waits up to
// kLockWaitSeconds; `held()` is false when the lock could not be had, and
// the caller may go on without it.
class FileLock {
public:
    static constexpr int kLockWaitSeconds = 5;

    FileLock(const std::string& dir, const std::string& name);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool held() const { return held_; }
    // Why the lock is not held; empty when it is.
    const std::string& error() const { return error_; }

private:
    std::string path_;
    std::string error_;
#if defined(_WIN32)
    void* handle_ = nullptr;  // the file's HANDLE
#else
    int fd_ = -1;
#endif
    bool held_ = false;
};

}  // namespace persist
