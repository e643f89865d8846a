#pragma once
// Reading a file the game did not write (a font, a sound clip, the saved
// progress) without trusting it: the file is opened without blocking (a FIFO
// or a device named like the file never hangs the start), must be a regular
// file, and its size is checked before a byte is read, so a huge file is
// refused rather than read whole.
//
//   FileRead r = ReadRegularFile(path, 1 << 20);
//   if (r.status == FileStatus::Ok) Parse(r.bytes);
//   else if (r.status != FileStatus::Missing) std::fprintf(stderr, "%s\n", r.message.c_str());

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

enum class FileStatus {
    Ok,
    Missing,     // no such file (or a dangling symlink)
    NotRegular,  // a directory, FIFO, socket or device
    TooLarge,    // over the caller's limit; nothing was read
    Unreadable,  // exists but cannot be opened or read (permissions, I/O error)
};

struct FileRead {
    FileStatus status = FileStatus::Missing;
    std::string bytes;    // the whole file when status is Ok
    std::string message;  // for the log when status is not Ok: names the file and the reason
    int error = 0;        // the errno behind Unreadable, when there was one
};

// At most `maxBytes` bytes are ever read. Symlinks are followed (a symlinked
// file is as good as the file itself).
FileRead ReadRegularFile(const std::filesystem::path& path, std::size_t maxBytes);

// "Ok", "Missing", ...: for messages and tests.
std::string_view ToString(FileStatus status);
