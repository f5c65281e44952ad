/*
 * Replaces, reads, removes and sets aside whole files through POSIX calls and std::filesystem. A
 * write passes through open, write, fsync, close and rename, asking Allowed before each of them
 * and deleting its temporary file if a later one fails. Changes that succeed end in Committed,
 * which hands the path to the installed hook. Both callbacks are process-wide state guarded by
 * gInjectMutex.
 */
#include "platform/core/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>

namespace rov::files {
namespace {
std::mutex gInjectMutex;
std::function<bool(WriteStep, const std::string&)> gInjector;
std::function<void(const std::string&)> gCommitHook;

// Copies the hook under the lock but calls it after the lock is released, so a hook may itself
// write files or install another hook without deadlocking on gInjectMutex.
void Committed(const std::string& path) {
    std::function<void(const std::string&)> hook;
    {
        std::lock_guard lock(gInjectMutex);
        hook = gCommitHook;
    }
    if (hook) hook(path);
}

// The injector runs with gInjectMutex held, and std::mutex is not recursive, so an injector must
// not call WriteAtomic or either setter.
bool Allowed(WriteStep step, const std::string& path) {
    std::lock_guard lock(gInjectMutex);
    return !gInjector || gInjector(step, path);
}

// The process id keeps processes apart and the atomic counter keeps threads apart: "a.sav" in
// process 812 gives "a.sav.tmp812_0", then "a.sav.tmp812_1".
std::string TempName(const std::string& path) {
    static std::atomic<unsigned> counter{0};
    return path + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// An err of 0 marks a step the injector turned down and reads as "refused". Returning false lets
// callers fail in a single return statement.
bool Fail(std::string* error, const std::string& what, const std::string& path, int err) {
    if (error) *error = what + " " + path + ": " + (err ? std::strerror(err) : "refused");
    return false;
}
}  // namespace

void SetCommitHook(std::function<void(const std::string&)> hook) {
    std::lock_guard lock(gInjectMutex);
    gCommitHook = std::move(hook);
}

void SetFaultInjector(std::function<bool(WriteStep, const std::string&)> injector) {
    std::lock_guard lock(gInjectMutex);
    gInjector = std::move(injector);
}

bool WriteAtomic(const std::string& path, const Bytes& data, std::string* error, unsigned mode) {
    const std::string tmp = TempName(path);
    if (!Allowed(WriteStep::Open, path)) return Fail(error, "cannot create", tmp, 0);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return Fail(error, "cannot create", tmp, errno);
    // Exactly `mode`, whatever the umask or a stale temporary file had.
    ::fchmod(fd, static_cast<mode_t>(mode));
    // Callers pass errno by value, so the reason survives the close and unlink made here. Usable
    // only while fd is still open.
    auto abandon = [&](const char* what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return Fail(error, what, path, err);
    };
    if (!Allowed(WriteStep::Write, path)) return abandon("cannot write", 0);
    size_t off = 0;
    // write may take fewer bytes than asked: with 10 bytes and 4 accepted, off becomes 4 and the
    // next call offers the last 6. A signal (EINTR) just retries.
    while (off < data.size()) {
        ssize_t n = ::write(fd, data.data() + off, data.size() - off);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon("cannot write", errno);
        }
        off += static_cast<size_t>(n);
    }
    if (!Allowed(WriteStep::Sync, path)) return abandon("cannot flush", 0);
    // Must come before the rename; otherwise a crash could leave the new name pointing at content
    // that had not reached the disk.
    if (::fsync(fd) != 0) return abandon("cannot flush", errno);
    if (!Allowed(WriteStep::Close, path)) return abandon("cannot close", 0);
    // Not abandon() here, because that would close the descriptor a second time.
    if (::close(fd) != 0) {
        ::unlink(tmp.c_str());
        return Fail(error, "cannot close", path, errno);
    }
    if (!Allowed(WriteStep::Rename, path) || ::rename(tmp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(tmp.c_str());
        return Fail(error, "cannot replace", path, err);
    }
    // Make the rename itself durable.
    std::string dir = std::filesystem::path(path).parent_path().string();
    // A bare name such as "a.sav" has an empty parent, hence ".". The target is already replaced
    // by now, so a failure to open or flush the folder does not fail the write.
    int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    Committed(path);
    return true;
}

bool WriteAtomic(const std::string& path, const std::string& text, std::string* error, unsigned mode) {
    return WriteAtomic(path, Bytes(text.begin(), text.end()), error, mode);
}

std::optional<Bytes> Read(const std::string& path, size_t maxBytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    auto size = std::filesystem::file_size(path, ec);
    if (ec || size > maxBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    Bytes out(static_cast<size_t>(size));
    // An empty file skips the read and yields an empty vector, not none. A file that shrank since
    // file_size gives a short read, and so none.
    if (size && !in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)))
        return std::nullopt;
    return out;
}

std::optional<std::string> ReadText(const std::string& path, size_t maxBytes) {
    auto b = Read(path, maxBytes);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

bool Remove(const std::string& path) {
    std::error_code ec;
    bool removed = std::filesystem::remove(path, ec);
    if (removed) Committed(path);
    return removed;
}

std::string MoveAside(const std::string& path) {
    // PATH.corrupt, then PATH.corrupt2, PATH.corrupt3...: an earlier copy is never replaced. The
    // hard link fails when the name is taken, so two processes cannot pick the same one. A folder
    // in the way is no damaged file: it stays where it is.
    std::error_code dirCheck;
    if (std::filesystem::is_directory(path, dirCheck)) return {};
    // Tries at most 1000 names, the last being PATH.corrupt1000, then gives up with an empty
    // result.
    for (int n = 1; n <= 1000; ++n) {
        std::string aside = path + ".corrupt" + (n == 1 ? std::string() : std::to_string(n));
        // The file briefly has both names; dropping the old one completes the move without a
        // moment in which the content has no name.
        if (::link(path.c_str(), aside.c_str()) == 0) {
            ::unlink(path.c_str());
            Committed(aside);
            return aside;
        }
        if (errno == EEXIST) continue;
        // A file system without hard links: the same order, checked by name.
        std::error_code ec;
        if (std::filesystem::exists(aside, ec)) continue;
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            Committed(aside);
            return aside;
        }
        return {};
    }
    return {};
}

bool EnsureWritableDirectory(const std::string& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    // The non-throwing check: a folder below one we may not enter cannot even be looked at.
    std::error_code statError;
    // An error from create_directories counts only if the folder is not there afterwards.
    if (ec && !std::filesystem::is_directory(dir, statError)) {
        if (error) *error = "cannot create data directory " + dir + ": " + ec.message();
        return false;
    }
    // Creating files in a folder takes both write and search permission.
    if (::access(dir.c_str(), W_OK | X_OK) != 0) {
        if (error) *error = "data directory " + dir + " is not writable: " + std::strerror(errno);
        return false;
    }
    return true;
}

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    if (dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

}  // namespace rov::files
