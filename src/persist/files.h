#pragma once

// The file handling under settings and records: small whole-file reads,
// atomic replacement, setting a broken file aside, and the lock that makes a
// read-modify-write safe against another running copy of the game.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace persist {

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
// `error` says why. Creates no folders.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error);

// One line on stderr: "shooting3d: <what>".
void Report(const std::string& what);

// The policy for a file that is there but not usable as written. Broken (no
// value could be read): it is renamed to <path>.bad and one line says so.
void SetAsideBroken(const std::string& path, const std::string& reason);
// Repaired (read, but some values had to be clamped or reset): the original
// bytes are kept as <path>.bad, the repaired text replaces the file, and one
// line says so.
void SetAsideRepaired(const std::string& path, std::string_view original, const std::string& note,
                      std::string_view repairedText);

// Loads the file at `path` through `parse` (text, error -> optional value,
// with `error` naming the first repair when the value came back repaired)
// and `print` (value -> text), applying the policies above. Missing: the
// fallback, silently. Unreadable: the fallback after one line, the file left
// alone.
template <typename T, typename Parse, typename Print>
T LoadOrSetAside(const std::string& path, const T& fallback, Parse parse, Print print) {
    std::string text;
    std::string error;
    switch (ReadSmallFile(path, text, error)) {
        case ReadStatus::Missing:
            return fallback;
        case ReadStatus::Failed:
            Report(path + ": " + error + "; using defaults");
            return fallback;
        case ReadStatus::Read:
            break;
    }
    std::optional<T> value = parse(std::string_view(text), error);
    if (!value) {
        SetAsideBroken(path, error);
        return fallback;
    }
    if (!error.empty()) SetAsideRepaired(path, text, error, print(*value));
    return *value;
}

// An exclusive lock on <dir>/<name>, held while the object lives. POSIX:
// flock on that file, which the system releases if the holder dies; the
// file itself stays. Elsewhere: the file is created exclusively and removed
// on release, and one older than kStaleLockSeconds is taken to be left by a
// copy that died. Waits up to kLockWaitSeconds; `held()` is false when the
// lock could not be had, and the caller may go on without it.
class FileLock {
public:
    static constexpr int kLockWaitSeconds = 5;
    static constexpr int kStaleLockSeconds = 10;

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
    int fd_ = -1;
    bool held_ = false;
};

}  // namespace persist
