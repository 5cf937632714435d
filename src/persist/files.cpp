#include "persist/files.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#if defined(_WIN32)
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <process.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace persist {
namespace {

namespace fs = std::filesystem;

// Between a file's name and its writer's process id in the name of its
// temporary file.
constexpr std::string_view kTemporaryMark = ".tmp.";

std::string Errno() { return std::strerror(errno); }

#if defined(_WIN32)
// Why the last Windows call failed, in the system's language, as UTF-8.
std::string LastError() {
    const DWORD code = GetLastError();
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length == 0 ? "error " + std::to_string(code) : Utf8Path(std::wstring(text, length));
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
        message.pop_back();
    }
    return message;
}

// MoveFileExW, tried again for up to a second while another process has the
// target open: the C library opens files without FILE_SHARE_DELETE, so a
// copy of the game reading the file at that moment makes the move fail.
bool MoveRetrying(const fs::path& from, const fs::path& to, DWORD flags) {
    for (int attempt = 0;; ++attempt) {
        if (MoveFileExW(from.c_str(), to.c_str(), flags) != 0) return true;
        const DWORD why = GetLastError();
        if ((why != ERROR_SHARING_VIOLATION && why != ERROR_ACCESS_DENIED) || attempt == 100) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
#endif

std::string FileName(const std::string& path) { return Utf8Path(FilePath(path).filename()); }

long ProcessId() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
}

std::string TemporaryOf(const std::string& path) {
    return path + std::string(kTemporaryMark) + std::to_string(ProcessId());
}

#if !defined(_WIN32)
// Writes all of `bytes`, retrying short writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// After a rename the folder's entry must reach the disk too, or a power cut
// can bring back the old file; where the folder cannot be synced the file is
// still whole, so this is best effort.
void SyncFolderOf(const std::string& path) {
    const std::string folder = fs::path(path).parent_path().string();
    const int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
}

// Where the filesystem has no hard links (FAT, exFAT): the name is claimed
// by creating it empty, and the bytes are renamed over it, so a reader may
// find it empty for that moment.
NewFile ClaimAndRename(const std::string& temporary, const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST) return NewFile::Taken;
        error = "cannot create " + path + ": " + Errno();
        return NewFile::Failed;
    }
    close(fd);
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot create " + path + ": " + Errno();
        unlink(path.c_str());
        return NewFile::Failed;
    }
    return NewFile::Written;
}
#endif

// Writes `bytes` to `temporary` and flushes them to the disk. On failure the
// file is removed and `error` says why.
bool WriteTemporary(const std::string& temporary, std::string_view bytes, std::string& error) {
#if defined(_WIN32)
    const std::filesystem::path name = FilePath(temporary);
    const HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write " + temporary + ": " + LastError();
        return false;
    }
    // WriteFile takes at most 4 GiB a call; the files are far smaller, but a
    // short write is retried all the same.
    bool ok = true;
    while (ok && !bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1U << 30));
        ok = WriteFile(file, bytes.data(), chunk, &written, nullptr) != 0 && written > 0;
        bytes.remove_prefix(written);
    }
    // FlushFileBuffers is fsync: the bytes are on the disk before the rename
    // makes them the file.
    ok = ok && FlushFileBuffers(file) != 0;
    const std::string why = ok ? std::string() : LastError();
    CloseHandle(file);
    if (!ok) {
        error = "cannot write " + temporary + ": " + why;
        DeleteFileW(name.c_str());
        return false;
    }
    return true;
#else
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + temporary + ": " + Errno();
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    ok = ok && fsync(fd) == 0;
    const std::string why = ok ? std::string() : Errno();
    ok = close(fd) == 0 && ok;
    if (!ok) {
        error = "cannot write " + temporary + ": " + (why.empty() ? Errno() : why);
        unlink(temporary.c_str());
        return false;
    }
    return true;
#endif
}

// Makes room at `bad` (<path>.bad) by moving the copies there and after it
// one older, up to the first free name; the oldest kept is renamed over. A
// copy that cannot move is written over by the next.
void ShiftBadCopies(const std::string& bad) {
    auto copy = [&](int older) { return older == 0 ? bad : bad + "." + std::to_string(older); };
    std::error_code ec;
    int free = 0;
    while (free < kOlderBadCopies && fs::symlink_status(FilePath(copy(free)), ec).type() != fs::file_type::not_found) {
        ++free;
    }
    for (int older = free; older > 0; --older) fs::rename(FilePath(copy(older - 1)), FilePath(copy(older)), ec);
}

// Renames `path` to <path>.bad after ShiftBadCopies. "" when it moved, else
// why not.
std::string MoveToBad(const std::string& path) {
    const std::string bad = path + ".bad";
    ShiftBadCopies(bad);
    std::error_code ec;
    fs::rename(FilePath(path), FilePath(bad), ec);
    return ec ? "it could not be kept as " + FileName(bad) + ": " + ec.message() : std::string();
}

// The process id ending a temporary file's name, as TemporaryOf writes it
// (decimal, no leading zero); 0 for anything else.
long WriterOf(std::string_view digits) {
    if (digits.empty() || digits[0] < '1' || digits[0] > '9') return 0;
    long pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    return ec == std::errc() && end == digits.data() + digits.size() && pid <= INT_MAX ? pid : 0;
}

// True only when no process `pid` exists. One that exists but is another
// user's, or an unclear answer, counts as running.
bool ProcessGone(long pid) {
#if defined(_WIN32)
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) return GetLastError() == ERROR_INVALID_PARAMETER;
    // A process that has ended stays known while a handle to it is open.
    DWORD code = 0;
    const bool ended = GetExitCodeProcess(process, &code) != 0 && code != STILL_ACTIVE;
    CloseHandle(process);
    return ended;
#else
    return kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

}  // namespace

ReadStatus ReadSmallFile(const std::string& path, std::string& text, std::string& error, std::size_t maxBytes) {
    text.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(FilePath(path), ec);
    if (status.type() == fs::file_type::not_found) return ReadStatus::Missing;
    if (ec) {
        error = ec.message();
        return ReadStatus::Failed;
    }
    if (status.type() != fs::file_type::regular) {
        error = "not a regular file";
        return ReadStatus::Failed;
    }
#if defined(_WIN32)
    std::FILE* file = _wfopen(FilePath(path).c_str(), L"rb");
#else
    std::FILE* file = std::fopen(path.c_str(), "rb");
#endif
    if (file == nullptr) {
        if (errno == ENOENT) return ReadStatus::Missing;
        error = Errno();
        return ReadStatus::Failed;
    }
    // Read one byte past the limit to tell a file of exactly the limit from
    // a larger one without trusting a size that may change under us.
    char buffer[4096];
    bool failed = false;
    while (text.size() <= maxBytes) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file);
        text.append(buffer, n);
        if (n < sizeof buffer) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    if (failed) {
        error = "read error";
        text.clear();
        return ReadStatus::Failed;
    }
    if (text.size() > maxBytes) {
        error = "larger than " + std::to_string(maxBytes / 1024) + " KiB";
        text.clear();
        return ReadStatus::Failed;
    }
    return ReadStatus::Read;
}

bool MakeDirectories(const std::string& dir, std::string& error) {
    std::error_code ec;
    if (fs::is_directory(FilePath(dir), ec)) return true;
    fs::create_directories(FilePath(dir), ec);
    if (ec || !fs::is_directory(FilePath(dir), ec)) {
        error = "cannot create " + dir + ": " + (ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string temporary = TemporaryOf(path);
    if (!WriteTemporary(temporary, bytes, error)) return false;
#if defined(_WIN32)
    // Replaces the file in one step, and returns only once the move is on
    // the disk (the folder's entry included, as SyncFolderOf does on POSIX).
    const fs::path from = FilePath(temporary);
    if (!MoveRetrying(from, FilePath(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        error = "cannot replace " + path + ": " + LastError();
        DeleteFileW(from.c_str());
        return false;
    }
#else
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + Errno();
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
#endif
    return true;
}

NewFile WriteNewFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string temporary = TemporaryOf(path);
    if (!WriteTemporary(temporary, bytes, error)) return NewFile::Failed;
#if defined(_WIN32)
    // Without MOVEFILE_REPLACE_EXISTING the move fails when the name is
    // taken, atomically.
    const fs::path from = FilePath(temporary);
    if (MoveRetrying(from, FilePath(path), MOVEFILE_WRITE_THROUGH)) return NewFile::Written;
    const DWORD why = GetLastError();
    if (why != ERROR_ALREADY_EXISTS && why != ERROR_FILE_EXISTS) error = "cannot create " + path + ": " + LastError();
    DeleteFileW(from.c_str());
    return why == ERROR_ALREADY_EXISTS || why == ERROR_FILE_EXISTS ? NewFile::Taken : NewFile::Failed;
#else
    NewFile status = NewFile::Written;
    if (link(temporary.c_str(), path.c_str()) != 0) {
        status = errno == EEXIST ? NewFile::Taken : ClaimAndRename(temporary, path, error);
    }
    // Gone already when ClaimAndRename renamed it.
    unlink(temporary.c_str());
    if (status == NewFile::Written) SyncFolderOf(path);
    return status;
#endif
}

void Report(const std::string& what) { std::fprintf(stderr, "shooting3d: %s\n", what.c_str()); }

bool SetAsideBroken(const std::string& path, std::string reason, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(FilePath(path), ec)) {
        Report(path + ": " + reason + "; using defaults");
        return true;
    }
    const std::string why = MoveToBad(path);
    if (!why.empty()) {
        error = reason + "; " + why;
        return false;
    }
    Report(path + ": " + reason + "; using defaults, the file is kept as " + FileName(path + ".bad"));
    return true;
}

void SetAsideRepaired(const std::string& path, std::string_view original, const std::string& note,
                      std::string_view repairedText) {
    const std::string bad = path + ".bad";
    ShiftBadCopies(bad);
    std::string error;
    if (!WriteFileAtomically(bad, original, error)) {
        // Without a copy of the original, leave the file as the user wrote
        // it; the repaired values are used all the same.
        Report(path + ": " + note + "; repaired for now (the original could not be kept: " + error + ")");
        return;
    }
    if (!WriteFileAtomically(path, repairedText, error)) {
        Report(path + ": " + note + "; repaired for now, a copy is kept as " + FileName(bad) + " (" + error + ")");
        return;
    }
    Report(path + ": " + note + "; repaired, the original is kept as " + FileName(bad));
}

bool SetAsideUnreadable(const std::string& path, std::string& error) {
    std::string text;
    std::string reason;
    std::error_code ec;
    if (ReadSmallFile(path, text, reason) != ReadStatus::Failed || !fs::is_regular_file(FilePath(path), ec)) {
        return true;
    }
    const std::string why = MoveToBad(path);
    if (!why.empty()) {
        error = reason + "; " + why;
        return false;
    }
    Report(path + ": " + reason + "; the file is kept as " + FileName(path + ".bad") + " and written anew");
    return true;
}

void RemoveOrphanedTemporaries(const std::string& folder, bool (*ours)(std::string_view name)) {
    // Collected first: removing while the folder is read may skip entries.
    std::vector<fs::path> orphans;
    std::error_code ec;
    for (fs::directory_iterator it(FilePath(folder), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = Utf8Path(it->path().filename());
        const std::size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos || !ours(std::string_view(name).substr(0, mark))) continue;
        const long pid = WriterOf(std::string_view(name).substr(mark + kTemporaryMark.size()));
        std::error_code typeError;
        if (pid != 0 && it->symlink_status(typeError).type() == fs::file_type::regular && ProcessGone(pid)) {
            orphans.push_back(it->path());
        }
    }
    for (const fs::path& orphan : orphans) fs::remove(orphan, ec);
}

FileLock::FileLock(const std::string& dir, const std::string& name) : path_(dir + "/" + name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
#if defined(_WIN32)
    const HANDLE file = CreateFileW(FilePath(path_).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error_ = "cannot open " + path_ + ": " + LastError();
        return;
    }
    handle_ = file;
    for (;;) {
        // The first byte stands for the whole file.
        OVERLAPPED at{};
        if (LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != 0) {
            held_ = true;
            return;
        }
        if (GetLastError() != ERROR_LOCK_VIOLATION) {
            error_ = "cannot lock " + path_ + ": " + LastError();
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = path_ + " stays locked";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
#else
    fd_ = open(path_.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        error_ = "cannot open " + path_ + ": " + Errno();
        return;
    }
    for (;;) {
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) {
            held_ = true;
            return;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            error_ = "cannot lock " + path_ + ": " + Errno();
            return;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = path_ + " stays locked";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
#endif
}

FileLock::~FileLock() {
    // Closing the file releases the lock.
#if defined(_WIN32)
    if (handle_ != nullptr) CloseHandle(handle_);
#else
    if (fd_ >= 0) close(fd_);
#endif
}

}  // namespace persist
