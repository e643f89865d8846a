// libFuzzer target for the preferences file parser: any bytes must parse or be
// refused, never crash, and whatever parses must survive a save and re-read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/storage/PreferencesText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::map<std::string, int, std::less<>> entries;
    if (!PreferencesText::Parse(text, entries)) return 0;
    std::map<std::string, int, std::less<>> again;
    if (!PreferencesText::Parse(PreferencesText::Serialize(entries), again) || again != entries) std::abort();
    return 0;
}
