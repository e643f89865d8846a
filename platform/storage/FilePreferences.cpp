/*
 * Loads the preferences file at construction, and saves by reading it again, merging this
 * session's changes onto what it finds and replacing the file by rename. ReadStored decides first
 * whether the file may be replaced and whether its old bytes need a copy. KeepBackup must then
 * succeed before WriteThrough runs, and Synced is called only after that. On POSIX systems a lock
 * is held from the re-read to the rename; elsewhere the same steps run without one. The fields
 * savingOff, trouble and readProgress carry the outcome of one read or save into the next.
 */
#include "platform/storage/FilePreferences.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <ctime>
#include <cstring>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define MG_POSIX_FILES 1
#else
#include <cstdio>
#endif

namespace fs = std::filesystem;

namespace {
// True only when the whole text is one number that fits: "12" passes, while "", "12x" and an
// overflowing run of digits fail. A minus sign is accepted, so callers that need a positive number
// check for it themselves.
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
    // Not every platform defines a quota error, hence the guard; a full quota reads as a full disk
    // to the player.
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
    // A caller may pass an Io whose read is empty, and calling an empty std::function throws. This
    // has to come before Reload(), which reads through it.
    if (!io.read) io.read = ReadRegularFile;
    Reload();
}

void FilePreferences::Report(const std::string& message) {
    lastMessage = message;
    if (report) report(message);
}

// Turns saving off until a later save can read the file. The kind is compared before it is
// replaced, so going from CannotRead to NewerFormat is reported again while a repeat of the same
// kind stays quiet.
void FilePreferences::CannotWriteOver(PreferencesTrouble::Kind kind, const std::string& message) {
    // Said once: a later save that finds the file as it was adds nothing.
    const bool news = !savingOff || trouble.kind != kind;
    savingOff = true;
    trouble = {kind, {}};
    if (news) Report(message);
}

// While saving is off, the standing trouble (unreadable, or another version's file) is kept and
// only the log hears of this failure. Otherwise SaveFailed is set, which is what lets
// RetryFailedSave try again.
void FilePreferences::Fail(const std::string& reason, const std::string& message) {
    if (!savingOff) trouble = {PreferencesTrouble::Kind::SaveFailed, reason};
    Report(message);
}

// Reads again while the call is interrupted, at most 21 times in all; the last EINTR is then
// handed back like any other error.
FileRead FilePreferences::ReadFile() {
    for (int tries = 0;; ++tries) {
        FileRead file;
        // The Read fault is asked for only when Open gave 0, so a test sees the calls in the order
        // a real read makes them.
        if (int err = Fault(FileCall::Open); err != 0 || (err = Fault(FileCall::Read)) != 0) {
            file.status = FileStatus::Unreadable;
            file.error = err;
            file.message = path.string() + ": cannot read: " + std::strerror(err);
        } else {
            file = io.read(path, MaxFileBytes);
        }
        // A signal cut the call short: nothing is wrong with the file.
        if (file.status != FileStatus::Unreadable || file.error != EINTR || tries >= 20) return file;
    }
}

// Sorts what is on disk into "may be replaced" (Ok) and "must be left alone" (Refused). The three
// outputs are cleared first, so an early return leaves no stale entries, bytes or backup request
// behind.
FilePreferences::Stored FilePreferences::ReadStored(PreferenceEntries& stored, std::string& raw, bool& needsBackup,
                                                    bool atLoad) {
    stored.clear();
    raw.clear();
    needsBackup = false;
    FileRead file = ReadFile();
    switch (file.status) {
    // Ok with empty entries, so the first save goes on to create the file.
    case FileStatus::Missing: return Stored::Ok;  // nothing stored yet
    case FileStatus::Ok: break;
    case FileStatus::Unreadable:
        // Only a file that was readable until now gets the milder treatment. At load, or with
        // saving already off, the same error falls through and keeps saving off.
        if (!atLoad && !savingOff) {
            // It was read before: a passing fault (an I/O error, a full
            // disk), not a file to leave alone for good.
            Fail(file.error ? ReasonFor(file.error) : "the saved progress can't be read",
                 "preferences: cannot read " + file.message + " to merge with it; this session's progress is " +
                     "kept and saved again next time");
            return Stored::Refused;
        }
        [[fallthrough]];
    case FileStatus::NotRegular:
    case FileStatus::TooLarge:
        CannotWriteOver(PreferencesTrouble::Kind::CannotRead,
                        "preferences: cannot read " + file.message + "; it is left as it is and this session's " +
                            "progress will not be saved until it can be read");
        return Stored::Refused;
    }
    PreferencesText text = PreferencesText::Read(file.bytes);
    // The exact bytes are kept beside the parsed entries, because a backup must hold what was on
    // disk and not what could be understood of it.
    raw = std::move(file.bytes);
    switch (text.form) {
    case PreferencesText::Form::Clean: break;
    case PreferencesText::Form::Newer:
        // Filled in even though the answer is Refused: Reload ignores the answer and still takes
        // in the lines that could be understood.
        stored = std::move(text.entries);
        CannotWriteOver(PreferencesTrouble::Kind::NewerFormat,
                        "preferences: " + path.string() + " was written by another version of the game (\"" +
                            std::string(PreferencesText::HeaderName) + " " + text.versionText +
                            "\"); it is left as it is and this session's progress will not be saved");
        return Stored::Refused;
    case PreferencesText::Form::Mended:
        needsBackup = true;
        if (atLoad && text.badLines > 0) {
            Report("preferences: " + path.string() + ": " + std::to_string(text.badLines) +
                   (text.badLines == 1 ? " bad line" : " bad lines") +
                   " dropped; the file is kept as a numbered .corrupt copy when progress is next saved");
        }
        break;
    case PreferencesText::Form::Damaged:
        // An empty file has nothing worth copying, so it is replaced without a backup.
        needsBackup = !raw.empty();
        if (atLoad) {
            Report("preferences: " + path.string() + " is damaged (nothing in it could be read); starting with " +
                   "defaults; the file is kept as a numbered .corrupt copy when progress is next saved");
        } else if (readProgress) {
            // It held progress a moment ago: a program rewriting it in place,
            // a disk fault. What this copy read then is the best account.
            Report("preferences: " + path.string() + " held progress and is now " +
                   (raw.empty() ? std::string("empty") : std::string("damaged")) +
                   "; it is saved again from what this session last read");
            // needsBackup stays as set above, so damaged bytes are still copied aside although the
            // merge starts from base and not from them.
            stored = base;
            return Stored::Ok;
        }
        break;
    }
    // Reached by clean and mended files, and by a damaged one when no progress was read from it
    // before.
    stored = std::move(text.entries);
    return Stored::Ok;
}

void FilePreferences::Reload() {
    PreferenceEntries stored;
    std::string raw;
    bool needsBackup = false;
    // A file that cannot be read now (or is another version's) keeps
    // whatever it gave: nothing, or the lines this version understands.
    ReadStored(stored, raw, needsBackup, true);
    // Decides what a later save makes of a damaged file: if entries were read here, it merges onto
    // base; if not, onto whatever the parser could still give.
    readProgress = !stored.empty();
    Absorb(stored);
}

#ifdef MG_POSIX_FILES

namespace {
// Owns one descriptor and closes it on every way out of a scope. Copying is deleted because two
// owners would close the same number twice; -1 means nothing is held.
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

// Steady time, so a change of the system clock can neither stretch a lock wait nor hold back a
// retry.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Follows a chain of symlinks to the file it names (which may not exist yet).
bool ResolveLinks(fs::path p, fs::path& out) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        // A path that does not exist ends the chain with success, since the first save has yet to
        // create it.
        if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            out = p;
            return true;
        }
        std::error_code ec;
        fs::path target = fs::read_symlink(p, ec);
        if (ec) return false;
        // A relative target counts from the folder of the link, not from the working directory:
        // /a/save pointing to ../b/save becomes /a/../b/save.
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    errno = ELOOP;
    return false;
}

// A rename is recorded in the folder, so the folder needs its own flush. Failure is ignored
// because the new file is already in place by then. An empty folder means the working directory.
void SyncFolder(const fs::path& folder) {
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.fd >= 0) ::fsync(dir.fd);
}

// The process id must stay first, followed by a dash: LeftoverOfADeadSave reads it back from
// there. The counter keeps two names made by one process apart.
std::string UniqueSuffix() {
    static std::atomic<unsigned> counter{0};
    const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
    return std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(static_cast<unsigned long long>(now) % 1000000007ull);
}

// A temporary file "<stem><pid>-..." is a leftover only when the process that
// made it is gone (or it is older than any save could take): a live copy of
// the game that saves without the lock (an older version) keeps its own.
bool LeftoverOfADeadSave(const fs::path& file, const std::string& stem) {
    const std::string name = file.filename().string();
    const std::string_view rest = std::string_view(name).substr(stem.size());
    long long pid = 0;
    const std::size_t dash = rest.find('-');
    // Zero and negative ids are kept out because kill() takes them as process groups, and the
    // upper bound keeps the cast from changing the number.
    if (dash != std::string_view::npos && ParseInt(rest.substr(0, dash), pid) && pid > 0 && pid <= INT_MAX) {
        // Signal 0 sends nothing and only asks whether the process exists. EPERM means it does, so
        // only ESRCH counts as gone; a reused id is left to the age test below.
        if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
    }
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 && std::time(nullptr) - st.st_mtime > 3600;
}

struct Backup {
    long long number;
    fs::path file;
};

// The files named "<name>.corrupt-N" beside the file, by number.
std::vector<Backup> Backups(const fs::path& file) {
    std::vector<Backup> found;
    const std::string prefix = file.filename().string() + ".corrupt-";
    std::error_code ec;
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // A listing error ends the loop with what was found so far, so the result may be short;
    // KeepBackup still cannot overwrite a copy it did not see.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        long long n = 0;
        if (name.compare(0, prefix.size(), prefix) == 0 && ParseInt(std::string_view(name).substr(prefix.size()), n) &&
            n > 0) {
            found.push_back({n, it->path()});
        }
    }
    // Sorted by value, not by name, so 10 comes after 9. KeepBackup relies on this: back() is the
    // highest number and the front is the oldest.
    std::sort(found.begin(), found.end(), [](const Backup& a, const Backup& b) { return a.number < b.number; });
    return found;
}

fs::path BackupName(const fs::path& file, long long number) {
    fs::path copy = file;
    copy += ".corrupt-" + std::to_string(number);
    return copy;
}

// Holds flock on "<target>.lock" while alive. The lock is tried for at most
// `waitMs`, never waited on: a copy that never lets go must not stop the game.
class FileLock {
public:
    enum class State { Held, Busy, Unusable };

    // Never throws for a lock it cannot get: the caller must look at Is(). State starts as
    // Unusable, so each early return reports that, with the cause in err.
    FileLock(const fs::path& target, int waitMs, const FilePreferences::Io& io) {
        lockPath = target;
        lockPath += ".lock";
        // O_NONBLOCK: a FIFO in its place must not hang the open.
        fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
        if (fd < 0) {
            err = errno;
            return;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            // A successful fstat sets no errno, so these kinds are given ENODEV here, which
            // Reason() turns into "its lock file is not a file".
            err = S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? ENODEV
                                                                                                          : errno;
            return;
        }
        // With waitMs 0 the deadline has already passed at the first check below, so a busy lock
        // is tried once and given up without sleeping.
        const long long until = NowMs() + waitMs;
        for (;;) {
            int injected = io.fault ? io.fault(FileCall::Lock) : 0;
            if (injected == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
                state = State::Held;
                return;
            }
            const int e = injected != 0 ? injected : errno;
            if (e == EINTR) continue;
            // Only a lock held elsewhere is worth waiting for; any other error would come back on
            // the next try, so it ends the wait at once.
            if (e != EWOULDBLOCK) {
                err = e;
                return;
            }
            if (NowMs() >= until) {
                state = State::Busy;
                err = EWOULDBLOCK;
                return;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(250));
        }
    }
    ~FileLock() {
        if (fd >= 0) ::close(fd);  // closing lets go of the lock
    }
    State Is() const { return state; }
    int Error() const { return err; }
    const fs::path& Path() const { return lockPath; }

    // Why a lock that could not be opened or taken stops the save, for the player.
    std::string Reason() const {
        if (state == State::Busy) return "another copy of the game is saving";
        switch (err) {
        case ELOOP: return "its lock file is a link";
        case EISDIR: return "its lock file is a folder";
        case ENODEV: return "its lock file is not a file";
        default: return FilePreferences::ReasonFor(err);
        }
    }

private:
    fs::path lockPath;
    int fd = -1;
    int err = 0;
    State state = State::Unusable;
};

// Loops because write may take only part of the data: if 60 of 100 bytes go out, the next call
// sends the remaining 40 from offset 60. On failure err holds the cause, and what was already
// written stays for the caller to remove.
bool WriteAll(const FilePreferences::Io& io, int fd, const std::string& bytes, int& err) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        long n = 0;
        if (int injected = io.fault ? io.fault(FileCall::Write) : 0; injected != 0) {
            errno = injected;
            n = -1;
        } else {
            n = io.write ? io.write(fd, bytes.data() + done, bytes.size() - done)
                         : static_cast<long>(::write(fd, bytes.data() + done, bytes.size() - done));
        }
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            return false;
        }
        // No progress and no error would loop forever, so it is treated as a full disk.
        if (n == 0) {
            err = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Leaves its error in errno for both a made and a real failure, so callers read it the same way.
int Sync(const FilePreferences::Io& io, int fd) {
    if (int injected = io.fault ? io.fault(FileCall::Fsync) : 0; injected != 0) {
        errno = injected;
        return -1;
    }
    return ::fsync(fd);
}
}  // namespace

// Writes the old bytes to the next free number and answers true only once they are flushed.
// SaveWithin stops on false, so the original is not replaced without its copy. Copies sit beside
// path itself, even when that is a link to a file elsewhere.
bool FilePreferences::KeepBackup(const std::string& raw) {
    std::vector<Backup> backups = Backups(path);
    if (!backups.empty() && backups.back().number >= MaxBackupNumber) {
        // Numbered afresh, oldest first, so the next number is in bounds
        // again and the newest still sort last; only the last ten stay.
        const std::size_t drop = backups.size() >= KeptBackups ? backups.size() - (KeptBackups - 1) : 0;
        for (std::size_t i = 0; i < drop; ++i) ::unlink(backups[i].file.c_str());
        long long n = 1;
        for (std::size_t i = drop; i < backups.size(); ++i, ++n) {
            if (backups[i].number != n) ::rename(backups[i].file.c_str(), BackupName(path, n).c_str());
        }
        backups = Backups(path);
    }
    long long next = backups.empty() ? 1 : backups.back().number + 1;
    // A taken name moves on to the next number, for at most 100 tries; O_EXCL makes the check and
    // the creation one step.
    for (int attempt = 0; attempt < 100 && next <= MaxBackupNumber; ++attempt, ++next) {
        const fs::path copy = BackupName(path, next);
        Fd out(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.fd < 0) {
            if (errno == EEXIST) continue;  // never overwrite one
            int err = errno;
            Fail(ReasonFor(err), "preferences: cannot keep a copy of " + path.string() + " as " + copy.string() +
                                     ": " + std::strerror(err) + "; it is left as it is");
            return false;
        }
        int err = 0;
        if (!WriteAll(io, out.fd, raw, err) || Sync(io, out.fd) != 0) {
            // WriteAll fills err itself, so a zero here means the flush failed. It is read before
            // unlink, which may change errno.
            if (err == 0) err = errno;
            ::unlink(copy.c_str());
            Fail(ReasonFor(err), "preferences: cannot keep a copy of " + path.string() + ": " + std::strerror(err) +
                                     "; it is left as it is");
            return false;
        }
        Report("preferences: the previous " + path.string() + " is kept as " + copy.string());
        // The last ten are kept.
        backups = Backups(path);
        // With 11 copies only index 0, the oldest, is removed; with ten or fewer the loop does
        // nothing.
        for (std::size_t i = 0; i + KeptBackups < backups.size(); ++i) ::unlink(backups[i].file.c_str());
        return true;
    }
    Fail("too many backup copies", "preferences: no free name for a copy of " + path.string());
    return false;
}

// Order matters: the data is written and flushed under a temporary name, and only then renamed
// over the target. Any failure before the rename leaves the old file as it was.
bool FilePreferences::WriteThrough(const std::string& text, int& err) {
    fs::path target;
    if (!ResolveLinks(path, target)) {
        err = errno ? errno : ELOOP;
        return false;
    }
    // The temporary file goes in the folder of the resolved target: rename cannot cross file
    // systems, and renaming over the link would replace the link itself.
    const fs::path folder = target.parent_path();
    const std::string stem = target.filename().string() + ".tmp-";

    // Leftovers of saves killed half way.
    std::error_code ec;
    for (fs::directory_iterator it(folder.empty() ? fs::path(".") : folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.compare(0, stem.size(), stem) == 0 && LeftoverOfADeadSave(it->path(), stem))
            ::unlink(it->path().c_str());
    }

    mode_t mode = 0644;
    struct stat st {};
    // The new file takes over the permissions of the one it replaces; 0644 serves only when there
    // is none yet.
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;

    fs::path tmp;
    Fd out;
    if (int injected = Fault(FileCall::Open); injected != 0) {
        err = injected;
        return false;
    }
    for (int attempt = 0; attempt < 20 && out.fd < 0; ++attempt) {
        tmp = folder / (stem + UniqueSuffix());
        // Readable by the owner alone until fchmod below gives it the final mode, after the text
        // is written.
        out.fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (out.fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (out.fd < 0) {
        err = errno;
        return false;
    }
    bool ok = WriteAll(io, out.fd, text, err);
    // Done before the flush, so that the mode is settled when the file is synced.
    if (ok && ::fchmod(out.fd, mode) != 0) {
        // Keeping the old mode is a courtesy, not a reason to fail.
    }
    if (ok && Sync(io, out.fd) != 0) {
        err = errno;
        ok = false;
    }
    const int fd = out.fd;
    // Given up before closing by hand, so the destructor does not close the number again. Closing
    // by hand is needed because close can still report a write error.
    out.fd = -1;
    if (::close(fd) != 0 && ok && errno != EINTR) {
        err = errno;
        ok = false;
    }
    if (ok) {
        if (int injected = Fault(FileCall::Rename); injected != 0) {
            err = injected;
            ok = false;
        } else if (::rename(tmp.c_str(), target.c_str()) != 0) {
            err = errno;
            ok = false;
        }
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    SyncFolder(folder);  // make the rename itself durable
    return true;
}

// Runs one whole save, trying the lock for up to lockMs. Each early return on failure comes before
// Synced, so nothing is marked as stored that did not reach the file.
bool FilePreferences::SaveWithin(int lockMs) {
    // Set before anything can fail, so failed tries count towards the pause in RetryFailedSave as
    // well.
    lastTryMs = NowMs();
    std::error_code ec;
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            Fail(ReasonFor(ec.value()), "preferences: cannot make the folder " + path.parent_path().string() + ": " +
                                            ec.message());
            return false;
        }
    }

    // The lock sits beside the file itself, so two folders linking one file
    // exclude each other.
    fs::path target;
    // If the links cannot be followed, the lock goes beside path; WriteThrough resolves them again
    // and reports the error if it persists.
    if (!ResolveLinks(path, target)) target = path;
    FileLock lock(target, lockMs, io);
    if (lock.Is() != FileLock::State::Held) {
        Fail(lock.Reason(), lock.Is() == FileLock::State::Busy
                                ? "preferences: " + path.string() + " is being saved by another copy of the game; " +
                                      "this session's progress is kept and saved again shortly"
                                : "preferences: cannot use the lock " + lock.Path().string() + ": " +
                                      std::strerror(lock.Error()) + "; nothing is saved without it");
        return false;
    }

    PreferenceEntries stored;
    std::string raw;
    bool needsBackup = false;
    // Read under the lock, so a copy that takes the same lock cannot save between this read and
    // the rename below.
    if (ReadStored(stored, raw, needsBackup, false) == Stored::Refused) return false;
    if (savingOff) {
        savingOff = false;  // readable again: merged, never overwritten
        trouble = {};
        Report("preferences: " + path.string() + " can be read again; progress is merged with it");
    }
    if (needsBackup && !KeepBackup(raw)) return false;

    const PreferenceEntries merged = MergedOnto(stored);
    int err = 0;
    if (!WriteThrough(PreferencesText::Serialize(merged), err)) {
        Fail(ReasonFor(err), "preferences: cannot save " + path.string() + ": " + std::strerror(err));
        return false;
    }
    Synced(merged);
    // Follows the file just written, so that damage found by the next save is judged against this
    // save and not the first load.
    readProgress = !merged.empty();
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed) {
        trouble = {};
        Report("preferences: saved " + path.string() + " again");
    }
    return true;
}

// Meant to be called often: it returns at once unless a save failed and changes are still pending.
// A file that must not be written over is not retried here, only by Save(). Leaving skips the 250
// ms pause and allows up to a second for the lock.
void FilePreferences::RetryFailedSave(bool leaving) {
    if (trouble.kind != PreferencesTrouble::Kind::SaveFailed || !HasPendingChanges()) return;
    if (!leaving && NowMs() - lastTryMs < RetryEveryMs) return;
    // Every frame must stay smooth: one try of the lock, no waiting.
    SaveWithin(leaving ? LeavingLockTryMs : 0);
}

#else  // no POSIX files: a plain write and rename, without a lock

bool FilePreferences::KeepBackup(const std::string& raw) {
    // Takes the first free number from 1 to 9999, filling gaps, and deletes no older copies.
    for (int n = 1; n < 10000; ++n) {
        fs::path copy = path;
        copy += ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (fs::exists(copy, ec)) continue;
        std::FILE* f = std::fopen(copy.string().c_str(), "wb");
        if (!f) break;
        bool ok = std::fwrite(raw.data(), 1, raw.size(), f) == raw.size();
        // fclose comes first in the expression so that the file is closed even after a short
        // write; it also reports data that failed to leave the buffer.
        ok = std::fclose(f) == 0 && ok;
        return ok;
    }
    Fail("cannot keep a copy", "preferences: cannot keep a copy of " + path.string());
    return false;
}

// Uses one fixed temporary name, which "wb" empties if an earlier save left it behind. The rename
// happens only after a full write and a good close.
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
        // A failed write or close is given as EIO, "disk error" to the player, while a failed
        // rename keeps its own code. It has to be stored before remove() reuses ec.
        err = ec ? ec.value() : EIO;
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

// The wait is unused because there is no lock to take; otherwise the order is the same: read, copy
// aside, merge, write, then Synced.
bool FilePreferences::SaveWithin(int) {
    PreferenceEntries stored;
    std::string raw;
    bool needsBackup = false;
    if (ReadStored(stored, raw, needsBackup, false) == Stored::Refused) return false;
    savingOff = false;
    if (needsBackup && !KeepBackup(raw)) return false;
    const PreferenceEntries merged = MergedOnto(stored);
    int err = 0;
    if (!WriteThrough(PreferencesText::Serialize(merged), err)) {
        Fail(ReasonFor(err), "preferences: cannot save " + path.string() + ": " + std::strerror(err));
        return false;
    }
    Synced(merged);
    readProgress = !merged.empty();
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed) trouble = {};
    return true;
}

void FilePreferences::RetryFailedSave(bool) {
    if (trouble.kind == PreferencesTrouble::Kind::SaveFailed && HasPendingChanges()) SaveWithin(0);
}

#endif

bool FilePreferences::Save() {
    // Runs the in-memory save first; the answer returned is then that of the file alone.
    MemoryPreferences::Save();
    return SaveWithin(LockTryMs);
}
