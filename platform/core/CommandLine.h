#pragma once
// Reading a command line, as the desktop game and the simulator both read
// theirs: "--flag VALUE" and "--flag=VALUE" alike, numbers whole or not with
// nothing before or after them.
//
//   CommandLine line(args);
//   while (line.Next()) {
//       std::string_view v;
//       if (line.Flag() == "--seed") {
//           if (!line.Value(v, "a number")) return Fail(line.error);
//           ...
//       }
//       if (!line.Done()) return Fail(line.error);   // "--help=3": takes no value
//   }
//
// Header only: the web build has no command line (and its C++ library no
// floating-point from_chars).

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> arguments) : args(std::move(arguments)) {}

    // Moves to the next argument; false when there is none left.
    bool Next() {
        if (++at >= args.size()) return false;
        flag = args[at];
        attached.reset();
        tookAttached = false;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            attached = flag.substr(eq + 1);
            flag.resize(eq);
        }
        return true;
    }

    // The argument, without an attached "=VALUE".
    const std::string& Flag() const { return flag; }

    // The flag's value: the attached one, else the next argument. Without
    // one, `error` says the flag needs `what` ("a path", "a value").
    bool Value(std::string_view& out, std::string_view what = "a value") {
        if (attached) {
            tookAttached = true;
            out = *attached;
            return true;
        }
        if (at + 1 >= args.size()) {
            error = flag + " needs " + std::string(what);
            return false;
        }
        out = args[++at];
        return true;
    }

    // After a flag was handled: false (and `error`) when it was given an
    // "=VALUE" it never took.
    bool Done() {
        if (attached && !tookAttached) {
            error = flag + " takes no value";
            return false;
        }
        return true;
    }

    std::string error;

    // Numbers, exactly: no spaces, no sign where none is allowed, nothing after.
    static bool Int(std::string_view s, std::int64_t& out) { return Whole(s, out); }
    static bool Unsigned(std::string_view s, std::uint64_t& out) { return !s.empty() && s[0] != '-' && Whole(s, out); }
    static bool Float(std::string_view s, float& out) { return Real(s, out); }
    static bool Double(std::string_view s, double& out) { return Real(s, out); }

private:
    template <class T>
    static bool Whole(std::string_view s, T& out) {
        if (s.empty()) return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    }
    template <class T>
    static bool Real(std::string_view s, T& out) {
        if (s.empty()) return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size() && std::isfinite(out);
    }

    std::vector<std::string> args;
    std::size_t at = static_cast<std::size_t>(-1);
    std::string flag;
    std::optional<std::string> attached;
    bool tookAttached = false;
};
