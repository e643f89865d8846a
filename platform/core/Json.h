#pragma once
// The pieces of JSON the game writes by hand: the simulator's trace lines and
// scene dumps, and the debug state the web page and the desktop's --stats show.
//
//   out += "{\"name\":\"" + Json::Escape(name) + "\",\"x\":" + Json::Number(x) + "}";
//
// Strings: quote and backslash escaped, \n \r \t by name, every other control
// character as \u00XX; bytes from 0x80 up pass through (the game's texts are
// UTF-8 already).
//
// Numbers: JSON has no not-a-number or infinity, and a reader that meets the
// bare `nan` or `inf` printf writes rejects the whole line. Such a value is
// written as `null`: a value that went wrong stays visible as missing instead
// of passing for a real number (a clamp would hide it).

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

namespace Json {

// The body of a JSON string (without the quotes around it).
inline std::string Escape(std::string_view s) {
    std::string out;
    out.reserve(s.size() + 2);
    for (char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(static_cast<unsigned char>(c)));
                    out += buf;
                } else {
                    out += c;
                }
        }
    }
    return out;
}

// A quoted JSON string.
inline std::string Quote(std::string_view s) { return "\"" + Escape(s) + "\""; }

// A number with enough digits to tell 0.6 from the float nearest it; null for
// a value that is not finite.
inline std::string Number(double v) {
    if (!std::isfinite(v)) return "null";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

// A number with a fixed count of decimals (positions, sizes, milliseconds);
// null for a value that is not finite.
inline std::string Fixed(double v, int decimals) {
    if (!std::isfinite(v)) return "null";
    if (std::fabs(v) >= 1e15) return Number(v);  // too many digits to be worth fixing
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

inline const char* Bool(bool b) { return b ? "true" : "false"; }

}  // namespace Json
