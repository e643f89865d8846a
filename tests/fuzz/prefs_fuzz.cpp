// libFuzzer target for the preferences file parser: any bytes must parse or be
// refused, never crash, and whatever parses must survive a save and re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/core/Preferences.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int, std::less<>> entries;
    if (!FilePreferences::Parse(text, entries)) return 0;
    std::map<std::string, int, std::less<>> again;
    if (!FilePreferences::Parse(FilePreferences::Serialize(entries), again) || again != entries) std::abort();
    return 0;
}
