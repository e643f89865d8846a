/*
 * Reads a whole file into memory within a byte limit and reports the outcome as a status, with
 * Fail building the unsuccessful ones. The POSIX version opens first and then checks the open
 * descriptor, so the file checked is the file read even if the path is replaced meanwhile. The
 * other version checks by path and then opens a stream.
 */
#include "platform/storage/SafeFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <fstream>
#endif

std::string_view ToString(FileStatus status) {
    switch (status) {
    case FileStatus::Ok: return "Ok";
    case FileStatus::Missing: return "Missing";
    case FileStatus::NotRegular: return "NotRegular";
    case FileStatus::TooLarge: return "TooLarge";
    case FileStatus::Unreadable: return "Unreadable";
    }
    return "Unknown";
}

namespace {
FileRead Fail(FileStatus status, const std::filesystem::path& path, std::string_view why, int error = 0) {
    FileRead r;
    r.status = status;
    r.message = path.string() + ": " + std::string(why);
    r.error = error;
    return r;
}
}  // namespace

#if defined(__unix__) || defined(__APPLE__)

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    // A signal may cut an open short on network and FUSE folders; a few tries.
    int fd = -1;
    for (int tries = 0; tries < 100; ++tries) {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0 || errno != EINTR) break;
    }
    if (fd < 0) {
        // errno is copied at once because building the message may change it.
        int err = errno;
        // ENOTDIR means a part of the path before the last is not a folder, so the file cannot be
        // there either.
        if (err == ENOENT || err == ENOTDIR) return Fail(FileStatus::Missing, path, "no such file");
        return Fail(FileStatus::Unreadable, path, std::string("cannot open: ") + std::strerror(err), err);
    }
    // Closes the descriptor on every return below, early failures included.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        return Fail(FileStatus::Unreadable, path, std::string("cannot stat: ") + std::strerror(err), err);
    }
    if (!S_ISREG(st.st_mode)) return Fail(FileStatus::NotRegular, path, "not a regular file");
    if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > maxBytes) {
        return Fail(FileStatus::TooLarge, path,
                    "too large (" + std::to_string(static_cast<long long>(st.st_size)) + " bytes, at most " +
                        std::to_string(maxBytes) + ")");
    }
    // A regular file never blocks, but clear the flag so reads behave plainly.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

    // Read to the end, never past one byte over the limit: a file that grew
    // since fstat is judged by what is really there.
    FileRead r;
    // One byte more than the expected size: an unchanged file leaves that byte free, so the next
    // read returns 0 and ends the loop without growing the buffer.
    r.bytes.resize(std::min<std::size_t>(maxBytes, static_cast<std::size_t>(st.st_size)) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            // With a limit of 100 the buffer stops at 101 bytes; filling it proves the file is
            // over the limit, and a file of exactly 100 still passes.
            if (got > maxBytes) return Fail(FileStatus::TooLarge, path, "grew past " + std::to_string(maxBytes) + " bytes while read");
            // Doubles up to the limit plus one: a file measured at 10 bytes starts with 11, then
            // 22.
            r.bytes.resize(std::min(maxBytes + 1, r.bytes.size() * 2));
        }
        ssize_t n = ::read(fd, r.bytes.data() + got, r.bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            return Fail(FileStatus::Unreadable, path, std::string("read failed: ") + std::strerror(err), err);
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // Cuts off the spare room; a file that shrank since fstat gives fewer bytes and still counts
    // as Ok.
    r.bytes.resize(got);
    r.status = FileStatus::Ok;
    return r;
}

#else

FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes) {
    std::error_code ec;
    auto st = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(st)) return Fail(FileStatus::Missing, path, "no such file");
    if (!std::filesystem::is_regular_file(st)) return Fail(FileStatus::NotRegular, path, "not a regular file");
    auto size = std::filesystem::file_size(path, ec);
    if (ec) return Fail(FileStatus::Unreadable, path, "cannot read its size");
    if (size > maxBytes) return Fail(FileStatus::TooLarge, path, "too large");
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(FileStatus::Unreadable, path, "cannot open");
    FileRead r;
    r.bytes.resize(static_cast<std::size_t>(size));
    in.read(r.bytes.data(), static_cast<std::streamsize>(size));
    // gcount is what was really read, so a file shorter than measured leaves no zero bytes at the
    // end.
    r.bytes.resize(static_cast<std::size_t>(in.gcount()));
    r.status = FileStatus::Ok;
    return r;
}

#endif
