#include "platform/storage/FilePreferences.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define MG_POSIX_FILES 1
#else
#include <cstdio>
#endif

namespace fs = std::filesystem;

namespace {
bool ParseInt(std::string_view text, long long& out) {
    if (text.empty()) return false;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && ptr == text.data() + text.size();
}
}  // namespace

std::string FilePreferences::ReasonFor(int err) {
    switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
        return "disk full";
    case EROFS:
    case EACCES:
    case EPERM: return "the folder is read-only";
    case ENOTDIR:
    case EEXIST: return "the save folder is a file";
    case EIO: return "disk error";
    case EWOULDBLOCK: return "another copy of the game is saving";
    default: return std::strerror(err);
    }
}

// --- the file ----------------------------------------------------------------------

FilePreferences::FilePreferences(fs::path file, Reporter reporter, Io fileIo)
    : path(std::move(file)), report(std::move(reporter)), io(std::move(fileIo)) {
    if (!io.read) io.read = ReadRegularFile;
    Reload();
}

void FilePreferences::Report(const std::string& message) {
    lastMessage = message;
    if (report) report(message);
}

void FilePreferences::TurnSavingOff(PreferencesTrouble::Kind kind, const std::string& message) {
    savingOff = true;
    trouble = {kind, {}};
    Report(message);
}

void FilePreferences::Fail(const std::string& reason, const std::string& message) {
    if (!savingOff) trouble = {PreferencesTrouble::Kind::SaveFailed, reason};
    Report(message);
}

bool FilePreferences::ReadStored(PreferenceEntries& stored, std::string& raw, bool& needsBackup, bool atLoad) {
    stored.clear();
    raw.clear();
    needsBackup = false;
    FileRead file = io.read(path, MaxFileBytes);
    switch (file.status) {
    case FileStatus::Missing: return true;  // nothing stored yet
    case FileStatus::Ok: break;
    case FileStatus::NotRegular:
    case FileStatus::TooLarge:
    case FileStatus::Unreadable:
        TurnSavingOff(PreferencesTrouble::Kind::CannotRead,
                      "preferences: cannot read " + file.message + "; it is left as it is and this session's " +
                          "progress will not be saved");
        return false;
    }
    PreferencesText text = PreferencesText::Read(file.bytes);
    raw = std::move(file.bytes);
    switch (text.form) {
    case PreferencesText::Form::Clean: break;
    case PreferencesText::Form::Newer:
        stored = std::move(text.entries);
        TurnSavingOff(PreferencesTrouble::Kind::NewerFormat,
                      "preferences: " + path.string() + " was written by a newer version of the game (format " +
                          std::to_string(text.version) + "); it is left as it is and this session's progress " +
                          "will not be saved");
        return false;
    case PreferencesText::Form::Mended:
        needsBackup = true;
        if (atLoad && text.badLines > 0) {
            Report("preferences: " + path.string() + ": " + std::to_string(text.badLines) +
                   (text.badLines == 1 ? " bad line" : " bad lines") +
                   " dropped; the file is kept as a numbered .corrupt copy when progress is next saved");
        }
        break;
    case PreferencesText::Form::Damaged:
        needsBackup = !raw.empty();
        if (atLoad) {
            Report("preferences: " + path.string() + " is damaged (nothing in it could be read); starting with " +
                   "defaults; the file is kept as a numbered .corrupt copy when progress is next saved");
        }
        break;
    }
    stored = std::move(text.entries);
    return true;
}

void FilePreferences::Reload() {
    PreferenceEntries stored;
    std::string raw;
    bool needsBackup = false;
    // A file that cannot be read now (or is from a newer version) keeps
    // whatever it gave: nothing, or the lines this version understands.
    ReadStored(stored, raw, needsBackup, true);
    Absorb(stored);
}

#ifdef MG_POSIX_FILES

namespace {
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Follows a chain of symlinks to the file it names (which may not exist yet).
bool ResolveLinks(fs::path p, fs::path& out) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        std::error_code ec;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) return false;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    errno = ELOOP;
    return false;
}

void SyncFolder(const fs::path& folder) {
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(static_cast<unsigned long long>(now) % 1000000007ull);
}

// Numbers N of the files named "<name>.corrupt-N" in the file's folder.
std::vector<long long> BackupNumbers(const fs::path& file) {
    std::vector<long long> numbers;
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::error_code ec;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long long n = 0;
        if (name.compare(0, prefix.size(), prefix) == 0 && ParseInt(std::string_view(name).substr(prefix.size()), n) &&
            n > 0) {
            numbers.push_back(n);
        }
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// Holds flock on "<file>.lock" while alive; gives up after a while rather than
// hang the game on a copy that never lets go.
class FileLock {
public:
    explicit FileLock(const fs::path& file) {
        fs::path lockPath = file;
        lockPath += ".lock";
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            err = errno;
            return;
        }
        for (int tries = 0; tries < 2000; ++tries) {
            if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                held = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        err = EWOULDBLOCK;
    }
    ~FileLock() {
        if (fd >= 0) ::close(fd);  // closing lets go of the lock
    }
    bool Held() const { return held; }
    // True when there is no lock to take (no lock file could be made) rather
    // than a lock someone else holds.
    bool Unavailable() const { return fd < 0; }
    int Error() const { return err; }

private:
    int fd = -1;
    int err = 0;
    bool held = false;
};

bool WriteAll(const FilePreferences::Io& io, int fd, const std::string& bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = io.write ? io.write(fd, bytes.data() + done, bytes.size() - done)
                          : static_cast<long>(::write(fd, bytes.data() + done, bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}
}  // namespace

bool FilePreferences::KeepBackup(const std::string& raw) {
    std::vector<long long> numbers = BackupNumbers(path);
    long long next = numbers.empty() ? 1 : numbers.back() + 1;
    for (int attempt = 0; attempt < 100; ++attempt, ++next) {
        fs::path copy = path;
        copy += ".corrupt-" + std::to_string(next);
        Fd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0) {
            if (errno == EEXIST) continue;  // never overwrite one
            int err = errno;
            Fail(ReasonFor(err), "preferences: cannot keep a copy of " + path.string() + " as " + copy.string() +
                                     ": " + std::strerror(err) + "; it is left as it is");
            return false;
        }
        int err = 0;
        if (!WriteAll(io, out.fd, raw, err) || ::fsync(out.fd) != 0) {
            if (err == 0) err = errno;
            ::unlink(copy.c_str());
            Fail(ReasonFor(err), "preferences: cannot keep a copy of " + path.string() + ": " + std::strerror(err) +
                                     "; it is left as it is");
            return false;
        }
        Report("preferences: the previous " + path.string() + " is kept as " + copy.string());
        // The last ten are kept.
        numbers = BackupNumbers(path);
        for (std::size_t i = 0; i + KeptBackups < numbers.size(); ++i) {
            fs::path old = path;
            old += ".corrupt-" + std::to_string(numbers[i]);
            ::unlink(old.c_str());
        }
        return true;
    }
    Fail("too many backup copies", "preferences: no free name for a copy of " + path.string());
    return false;
}

bool FilePreferences::WriteThrough(const std::string& text, int& err) {
    fs::path target;
    if (!ResolveLinks(path, target)) {
        err = errno ? errno : ELOOP;
        return false;
    }
    const fs::path folder = target.parent_path();
    const std::string stem = target.filename().string() + ".tmp-";

    // Leftovers of saves killed half way: the lock is held, so no live save owns them.
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, stem.size(), stem) == 0) ::unlink(it->path().c_str());
    }

    mode_t mode = 0644;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

    fs::path tmp;
    Fd out;
    for (int attempt = 0; attempt < 20 && out.fd < 0; ++attempt) {
        tmp = folder / (stem + UniqueSuffix());
        out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0 && errno != EEXIST) break;
    }
    if (out.fd < 0) {
        err = errno;
        return false;
    }
    bool ok = WriteAll(io, out.fd, text, err);
    if (ok && ::fchmod(out.fd, mode) != 0) {
        // Keeping the old mode is a courtesy, not a reason to fail.
    }
    if (ok && ::fsync(out.fd) != 0) {
        err = errno;
        ok = false;
    }
    const int fd = out.fd;
    out.fd = -1;
    if (::close(fd) != 0 && ok) {
        err = errno;
        ok = false;
    }
    if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
        err = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);  // make the rename itself durable
    return true;
}

#else  // no POSIX files: a plain write and rename, without a lock

bool FilePreferences::KeepBackup(const std::string& raw) {
    for (int n = 1; n < 10000; ++n) {
        fs::path copy = path;
        copy += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(copy, ec)) continue;
        std::FILE* f = std::fopen(copy.string().c_str(), "wb");
        if (!f) break;
        bool ok = std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
        ok = std::fclose(f) == 0 && ok;
        return ok;
    }
    Fail("cannot keep a copy", "preferences: cannot keep a copy of " + path.string());
    return false;
}

bool FilePreferences::WriteThrough(const std::string& text, int& err) {
    fs::path tmp = path;
    tmp += ".tmp";
    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) {
        err = errno;
        return false;
    }
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    std::error_code ec;
    if (ok) fs::rename(tmp, path, ec);
    if (!ok || ec) {
        err = ec ? ec.value() : EIO;
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

#endif

bool FilePreferences::Save() {
    MemoryPreferences::Save();
    if (savingOff) return false;

    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            Fail(ReasonFor(ec.value()), "preferences: cannot make the folder " + path.parent_path().string() + ": " +
                                            ec.message());
            return false;
        }
    }

#ifdef MG_POSIX_FILES
    FileLock lock(path);
    if (!lock.Held() && !lock.Unavailable()) {
        Fail(ReasonFor(lock.Error()), "preferences: " + path.string() + " is locked by another copy of the game");
        return false;
    }
#endif

    PreferenceEntries stored;
    std::string raw;
    bool needsBackup = false;
    if (!ReadStored(stored, raw, needsBackup, false)) return false;
    if (needsBackup && !KeepBackup(raw)) return false;

    const PreferenceEntries merged = MergedOnto(stored);
    int err = 0;
    if (!WriteThrough(PreferencesText::Serialize(merged), err)) {
        Fail(ReasonFor(err), "preferences: cannot save " + path.string() + ": " + std::strerror(err));
        return false;
    }
    Synced(merged);
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed) {
        trouble = {};
        Report("preferences: saved " + path.string() + " again");
    }
    return true;
}

