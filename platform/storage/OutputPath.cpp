#include "platform/storage/OutputPath.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {
const char* KindOf(fs::file_type type) {
    switch (type) {
    case fs::file_type::directory: return "a folder";
    case fs::file_type::fifo: return "a FIFO";
    case fs::file_type::socket: return "a socket";
    case fs::file_type::block: return "a disk device";
    default: return "not a regular file";
    }
}
}  // namespace

std::string OutputPathProblem(const fs::path& path) {
    if (path.empty()) return "an empty path names no file";
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (!ec && fs::exists(st)) {
        // A character device (/dev/null, /dev/full, a terminal) takes bytes
        // without waiting for anyone: written as asked.
        if (fs::is_regular_file(st) || fs::is_character_file(st)) return "";
        const std::string kind = KindOf(st.type());
        return path.string() + " is " + (kind == "not a regular file" ? kind : kind + ", not a regular file");
    }
    // A dangling link or a file not made yet: its folder must be there.
    if (fs::is_symlink(fs::symlink_status(path, ec))) return path.string() + " is a link to nothing";
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    const fs::file_status fst = fs::status(folder, ec);
    if (ec || !fs::exists(fst)) return path.string() + ": no folder " + folder.string() + " to write it in";
    if (!fs::is_directory(fst)) return path.string() + ": " + folder.string() + " is not a folder";
    return "";
}
