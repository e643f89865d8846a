/*
 * Keeps one encoded run, either in memory or in a locked file. FileRunStore::Open walks the
 * numbered places, locks one, reads its file and has Judge decode it; a file with a bad verdict
 * goes to PutAside. Open leaves the chosen file in path and its lock in lockFd, and Write and
 * Clear act on that path, so Open has to come first. Write reports its outcome through its return
 * value and trouble.
 */
#include "platform/storage/RunStore.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>

#include "platform/storage/SafeFile.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#define MG_RUN_POSIX 1
#endif

namespace fs = std::filesystem;

namespace {

std::span<const std::uint8_t> BytesOf(const std::string& s) {
    return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

std::string ReasonFor(int err) {
    switch (err) {
        case ENOSPC: return "the disk is full";
        case EDQUOT: return "the disk quota is used up";
        case EROFS: return "the folder is read-only";
        case EACCES:
        case EPERM: return "the folder may not be written";
        default: return std::strerror(err);
    }
}

// Why a run read from a place is not offered, or "" when it is.
RunStore::Opened Judge(const FileRead& read, std::optional<KeptRun::Problem>& badProblem) {
    // badProblem is set just for a file that is to be put aside. A file that could not be read
    // gets a notice but stays where it is, since its contents were never judged.
    RunStore::Opened out;
    if (read.status == FileStatus::Missing) return out;
    if (read.status == FileStatus::TooLarge) {
        badProblem = KeptRun::Problem::TooLarge;
    } else if (read.status != FileStatus::Ok) {
        out.notice = "The kept run could not be read, so Continue is not offered.";
        return out;
    } else {
        KeptRun::Problem problem = KeptRun::Problem::None;
        out.run = KeptRun::Decode(BytesOf(read.bytes), &problem);
        if (!out.run) badProblem = problem;
    }
    if (badProblem) out.notice = std::string(KeptRun::Explain(*badProblem));
    return out;
}

}  // namespace

RunStore::Opened MemoryRunStore::Open() {
    Opened out;
    if (!kept) return out;
    KeptRun::Problem problem = KeptRun::Problem::None;
    out.run = KeptRun::Decode(*kept, &problem);
    if (!out.run) {
        out.notice = std::string(KeptRun::Explain(problem));
        kept.reset();
    }
    return out;
}

bool MemoryRunStore::Write(const std::vector<std::uint8_t>& bytes) {
    ++writes;
    if (failing) return false;
    kept = bytes;
    return true;
}

FileRunStore::FileRunStore(std::string dir) : folder(std::move(dir)) {}

FileRunStore::~FileRunStore() {
#ifdef MG_RUN_POSIX
    if (lockFd >= 0) ::close(lockFd);  // closing lets go of the lock
#endif
}

#ifdef MG_RUN_POSIX

namespace {

// Puts `file` aside as "<file>.bad-K": linked to the next free name (a link
// never replaces a file that is there), then unlinked, so nothing is lost.
bool PutAside(const fs::path& file) {
    const std::string prefix = file.filename().string() + ".bad-";
    std::vector<long> numbers;
    std::error_code ec;
    for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.rfind(prefix, 0) != 0) continue;
        char* endp = nullptr;
        const long n = std::strtol(name.c_str() + prefix.size(), &endp, 10);
        if (endp && *endp == '\0' && n > 0) numbers.push_back(n);
    }
    std::sort(numbers.begin(), numbers.end());
    // One past the highest number, not the first gap, so a larger number means a later backup:
    // with 1 and 3 present the next is 4.
    long next = numbers.empty() ? 1 : numbers.back() + 1;
    for (int attempt = 0; attempt < 100; ++attempt, ++next) {
        const fs::path copy = file.string() + ".bad-" + std::to_string(next);
        if (::link(file.c_str(), copy.c_str()) != 0) {
            if (errno == EEXIST) continue;
            return false;
        }
        ::unlink(file.c_str());
        numbers.push_back(next);
        // The numbers are in ascending order, so the lowest go first: with 1 to 11 in the list, i
        // = 0 passes the test and bad-1 is removed.
        for (std::size_t i = 0; i + static_cast<std::size_t>(FileRunStore::KeptBackups) < numbers.size(); ++i)
            ::unlink((file.string() + ".bad-" + std::to_string(numbers[i])).c_str());
        return true;
    }
    return false;
}

}  // namespace

#endif

RunStore::Opened FileRunStore::Open() {
    Opened best;
#ifdef MG_RUN_POSIX
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Every place this copy can lock; the first that holds a run wins, else the
    // first free one. The others are let go again.
    int chosen = 0;
    std::string notice;
    for (int place = 1; place <= Places && !best.run; ++place) {
        const std::string file = (fs::path(folder) / ("run-" + std::to_string(place) + ".bin")).string();
        // With a place taken, only a place holding a run is worth a look.
        if (chosen != 0 && !fs::exists(fs::symlink_status(file))) continue;
        // The lock sits on a file of its own because Write renames a new file over the run; a lock
        // on the run file would stay with the replaced one.
        const int fd = ::open((file + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);  // another copy plays from this place
            continue;
        }
        std::optional<KeptRun::Problem> bad;
        // Read after the lock is held, so the file judged and perhaps put aside is not one another
        // copy is playing from.
        Opened here = Judge(ReadRegularFile(file, KeptRun::MaxBytes), bad);
        if (bad) PutAside(file);
        if (notice.empty()) notice = here.notice;
        if (chosen != 0 && !here.run) {
            ::close(fd);
            continue;
        }
        // A place taken earlier without a run is given up once one with a run is locked: place 1
        // empty and place 2 holding a run ends with place 2.
        if (lockFd >= 0) ::close(lockFd);
        lockFd = fd;
        path = file;
        chosen = place;
        best.run = std::move(here.run);
    }
    best.notice = best.run ? "" : notice;
    if (chosen == 0) trouble = "no place to keep the run could be taken";
#endif
    return best;
}

bool FileRunStore::Write(const std::vector<std::uint8_t>& bytes) {
#ifdef MG_RUN_POSIX
    if (path.empty()) {
        if (trouble.empty()) trouble = "no place to keep the run";
        return false;
    }
    // In the same folder as the run, so the rename stays within one file system and replaces the
    // file in one step.
    const std::string tmp = path + ".tmp-" + std::to_string(::getpid());
    int err = 0;
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) err = errno;
    std::size_t done = 0;
    while (fd >= 0 && err == 0 && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A short write goes round again with the rest. A write of 0 bytes counts as a full disk,
        // or the loop might never end.
        if (n <= 0) err = n < 0 ? errno : ENOSPC;
        else done += static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a crash could leave the new name on
    // incomplete contents.
    if (fd >= 0 && err == 0 && ::fsync(fd) != 0) err = errno;
    if (fd >= 0 && ::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        trouble = ReasonFor(err);
        return false;
    }
    // The rename itself made durable.
    const int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    trouble.clear();
    return true;
#else
    (void)bytes;
    trouble = "this system keeps no files";
    return false;
#endif
}

void FileRunStore::Clear() {
#ifdef MG_RUN_POSIX
    // path and the lock stay as they are, so a later Write keeps the next run in the same place.
    if (path.empty()) return;
    ::unlink(path.c_str());
    // Flushes the folder so the removed run does not return after a power loss.
    const int dir = ::open(fs::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}
