#include "persist/files.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace persist {
namespace {

namespace fs = std::filesystem;

std::string Errno() { return std::strerror(errno); }

std::string FileName(const std::string& path) { return fs::path(path).filename().string(); }

long ProcessId() {
#if defined(_WIN32)
    return static_cast<long>(_getpid());
#else
    return static_cast<long>(getpid());
#endif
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
#endif

}  // namespace

ReadStatus ReadSmallFile(const std::string& path, std::string& text, std::string& error, std::size_t maxBytes) {
    text.clear();
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) return ReadStatus::Missing;
    if (ec) {
        error = ec.message();
        return ReadStatus::Failed;
    }
    if (status.type() != fs::file_type::regular) {
        error = "not a regular file";
        return ReadStatus::Failed;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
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
    if (fs::is_directory(dir, ec)) return true;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        error = "cannot create " + dir + ": " + (ec ? ec.message() : std::string("not a folder"));
        return false;
    }
    return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
    const std::string temporary = path + ".tmp." + std::to_string(ProcessId());
#if defined(_WIN32)
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot write " + temporary + ": " + Errno();
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fflush(file) == 0 && ok;
    ok = _commit(_fileno(file)) == 0 && ok;
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        error = "cannot write " + temporary + ": " + Errno();
        std::remove(temporary.c_str());
        return false;
    }
    // std::filesystem::rename replaces an existing file on Windows too.
    std::error_code ec;
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "cannot replace " + path + ": " + ec.message();
        std::remove(temporary.c_str());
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
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + Errno();
        unlink(temporary.c_str());
        return false;
    }
    SyncFolderOf(path);
    return true;
#endif
}

void Report(const std::string& what) { std::fprintf(stderr, "shooting3d: %s\n", what.c_str()); }

void SetAsideBroken(const std::string& path, const std::string& reason) {
    const std::string bad = path + ".bad";
    std::error_code ec;
    fs::rename(path, bad, ec);
    if (ec) {
        Report(path + ": " + reason + "; using defaults (it could not be kept as " + FileName(bad) + ": " +
               ec.message() + ")");
        return;
    }
    Report(path + ": " + reason + "; using defaults, the file is kept as " + FileName(bad));
}

void SetAsideRepaired(const std::string& path, std::string_view original, const std::string& note,
                      std::string_view repairedText) {
    const std::string bad = path + ".bad";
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

FileLock::FileLock(const std::string& dir, const std::string& name) : path_(dir + "/" + name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kLockWaitSeconds);
#if defined(_WIN32)
    for (;;) {
        // "x": fails when the file exists, atomically.
        if (std::FILE* file = std::fopen(path_.c_str(), "wx")) {
            std::fclose(file);
            held_ = true;
            return;
        }
        std::error_code ec;
        const auto written = fs::last_write_time(path_, ec);
        if (!ec && fs::file_time_type::clock::now() - written > std::chrono::seconds(kStaleLockSeconds)) {
            fs::remove(path_, ec);
            continue;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = path_ + " stays locked";
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
#if defined(_WIN32)
    if (held_) std::remove(path_.c_str());
#else
    // Closing the descriptor releases the flock.
    if (fd_ >= 0) close(fd_);
#endif
}

}  // namespace persist
