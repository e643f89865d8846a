/*
 * Converts between WAV bytes and mono float clips. Read checks the RIFF header, walks the chunks
 * to find the format and the samples, then decodes and averages the channels of each frame; Load
 * does the same for a file on disk. Encode writes a clip as 16-bit mono PCM, and Save puts those
 * bytes in place through a temporary file. Reading problems come back as a message with a null
 * clip, and Save returns an empty string on success.
 */
#include "platform/audio/WavFile.h"

#include "platform/storage/SafeFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr std::uint16_t FormatPcm = 0x0001;
constexpr std::uint16_t FormatFloat = 0x0003;
constexpr std::uint16_t FormatExtensible = 0xFFFE;
constexpr std::size_t RiffHeaderBytes = 12;
constexpr std::size_t ChunkHeaderBytes = 8;
constexpr std::size_t FmtBasicBytes = 16;
constexpr std::size_t FmtExtensibleBytes = 40;
// The tail shared by every WAVE_FORMAT_EXTENSIBLE sub-format GUID; the first
// two bytes of the GUID are the plain format tag.
constexpr std::uint8_t ExtensibleGuidTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Assembles the little-endian value byte by byte, so neither the host's byte order nor the
// alignment of p matters. The caller must have checked that the bytes are there.
std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsTag(const std::uint8_t* p, const char* tag) { return std::memcmp(p, tag, 4) == 0; }

// A chunk id as printable text for messages; binary junk shows as '?'.
std::string TagText(const std::uint8_t* p) {
    std::string s(4, '?');
    for (int i = 0; i < 4; ++i) {
        if (p[i] >= 0x20 && p[i] < 0x7F) s[static_cast<std::size_t>(i)] = static_cast<char>(p[i]);
    }
    return s;
}

// Formats into a fixed buffer; snprintf cuts a longer message at 255 characters and still
// terminates it.
template <class... Args>
std::string Text(const char* fmt, Args... args) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

WavFile::ReadResult Fail(std::string message) { return {nullptr, std::move(message)}; }

// The parts of the fmt chunk that decoding needs. After ParseFmt succeeds, tag is plain PCM or
// float, and blockAlign is the non-zero size of one frame.
struct WaveFormat {
    std::uint16_t tag = 0;
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;
    int blockAlign = 0;
};

// Validates the fmt chunk body (`size` bytes at `p`); returns "" or the error.
std::string ParseFmt(const std::uint8_t* p, std::size_t size, WaveFormat& f) {
    if (size < FmtBasicBytes) {
        return Text("fmt chunk is %zu bytes, needs at least %zu", size, FmtBasicBytes);
    }
    f.tag = U16(p);
    f.channels = U16(p + 2);
    std::uint32_t rate = U32(p + 4);
    f.blockAlign = U16(p + 12);
    f.bitsPerSample = U16(p + 14);
    if (f.tag == FormatExtensible) {
        if (size < FmtExtensibleBytes) {
            return Text("extensible fmt chunk is %zu bytes, needs %zu", size, FmtExtensibleBytes);
        }
        // The GUID starts at byte 24: 16 basic bytes, 2 for the extension size, 2 for the valid
        // bits and 4 for the channel mask.
        const std::uint8_t* guid = p + 24;
        if (std::memcmp(guid + 2, ExtensibleGuidTail, sizeof ExtensibleGuidTail) != 0) {
            return "extensible fmt chunk has an unknown sub-format GUID";
        }
        // Replacing the extensible tag with the plain one lets the checks below and DecodeSample
        // treat both kinds of header alike.
        f.tag = U16(guid);
    }
    if (f.tag != FormatPcm && f.tag != FormatFloat) {
        return Text("sample format 0x%04X is not supported (only PCM and IEEE float)",
                      static_cast<unsigned>(f.tag));
    }
    // Zero channels with a zero block size would pass the block check below, and Read would then
    // divide by zero.
    if (f.channels == 0) return "the file declares zero channels";
    if (f.channels > WavFile::MaxChannels) {
        return Text("%d channels is more than the %d supported", f.channels, WavFile::MaxChannels);
    }
    // Compared while still unsigned: a rate of 2^31 or more could turn negative in the int cast.
    if (rate < static_cast<std::uint32_t>(AudioClip::MinSampleRate) ||
        rate > static_cast<std::uint32_t>(AudioClip::MaxSampleRate)) {
        return Text("sample rate %u Hz is outside %d..%d Hz", static_cast<unsigned>(rate),
                      AudioClip::MinSampleRate, AudioClip::MaxSampleRate);
    }
    f.sampleRate = static_cast<int>(rate);
    const int b = f.bitsPerSample;
    if (f.tag == FormatPcm && b != 8 && b != 16 && b != 24 && b != 32) {
        return Text("%d-bit PCM is not supported (8, 16, 24 or 32 bits)", b);
    }
    if (f.tag == FormatFloat && b != 32 && b != 64) {
        return Text("%d-bit float samples are not supported (32 or 64 bits)", b);
    }
    // Stereo 24-bit must have blocks of 2 * 3 = 6 bytes; 24-bit samples padded to 4 bytes are
    // refused here. Read relies on this match to step from channel to channel.
    if (f.blockAlign != f.channels * (b / 8)) {
        return Text("block size %d bytes does not match %d channels of %d bits", f.blockAlign,
                      f.channels, b);
    }
    return {};
}

// Integer formats are scaled to -1 up to just below 1. Float samples pass through unchanged, so
// they may lie beyond that range or be NaN, which Read handles.
float DecodeSample(const std::uint8_t* p, const WaveFormat& f) {
    if (f.tag == FormatFloat) {
        if (f.bitsPerSample == 32) {
            std::uint32_t bits = U32(p);
            float v;
            std::memcpy(&v, &bits, sizeof v);
            return v;
        }
        std::uint64_t bits = U32(p) | (static_cast<std::uint64_t>(U32(p + 4)) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return static_cast<float>(v);
    }
    switch (f.bitsPerSample) {
    case 8:
        // 8-bit WAV samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
        // gives about 0.992.
        return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
    case 16:
        return static_cast<float>(static_cast<std::int16_t>(U16(p))) / 32768.0f;
    case 24: {
        // Sign-extend through the top of a 32-bit word.
        std::uint32_t raw = (static_cast<std::uint32_t>(p[0]) << 8) |
                            (static_cast<std::uint32_t>(p[1]) << 16) |
                            (static_cast<std::uint32_t>(p[2]) << 24);
        // The three bytes sit in the top of the word, so the divisor is 2^31 rather than 2^23:
        // bytes 00 00 C0 become 0xC0000000, which is -0.5.
        return static_cast<float>(static_cast<std::int32_t>(raw)) / 2147483648.0f;
    }
    default:
        return static_cast<float>(static_cast<std::int32_t>(U32(p))) / 2147483648.0f;
    }
}

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

}  // namespace

WavFile::ReadResult WavFile::Read(std::span<const std::uint8_t> bytes, std::string name) {
    const std::size_t size = bytes.size();
    const std::uint8_t* data = bytes.data();
    if (size < RiffHeaderBytes) {
        return Fail(Text("%zu bytes is too short to be a WAV file", size));
    }
    if (!IsTag(data, "RIFF")) {
        if (IsTag(data, "RIFX")) return Fail("big-endian (RIFX) WAV files are not supported");
        if (IsTag(data, "RF64")) return Fail("RF64 WAV files are not supported");
        return Fail("not a WAV file: it does not start with \"RIFF\"");
    }
    if (!IsTag(data + 8, "WAVE")) {
        return Fail("RIFF file of type \"" + TagText(data + 8) + "\", not \"WAVE\"");
    }
    // 64-bit arithmetic so no declared size can wrap around.
    const std::uint64_t riffEnd = 8ull + U32(data + 4);
    if (riffEnd < RiffHeaderBytes) {
        return Fail(Text("RIFF size %u is too small for a WAVE form", U32(data + 4)));
    }
    // Bytes after the declared end are allowed and ignored; a declared end past the real one is
    // not. From here on, staying below riffEnd also means staying inside the buffer.
    if (riffEnd > size) {
        return Fail(Text("truncated: the RIFF header declares %llu bytes, the file has %zu",
                           static_cast<unsigned long long>(riffEnd), size));
    }

    WaveFormat fmt;
    bool haveFmt = false;
    const std::uint8_t* pcm = nullptr;
    std::size_t pcmBytes = 0;
    std::uint64_t pos = RiffHeaderBytes;
    // The chunks may come in either order: the data chunk is only remembered here and decoded
    // after the loop, when the format is known. Chunks with other tags are skipped.
    while (pos < riffEnd) {
        if (riffEnd - pos < ChunkHeaderBytes) {
            return Fail(Text("truncated chunk header at byte %llu",
                               static_cast<unsigned long long>(pos)));
        }
        const std::uint8_t* header = data + pos;
        const std::uint64_t bodySize = U32(header + 4);
        const std::uint64_t bodyStart = pos + ChunkHeaderBytes;
        // bodyStart is at most riffEnd after the header check above, so this subtraction cannot
        // wrap. Adding bodySize first and comparing later would work only thanks to the 64-bit
        // types.
        if (bodySize > riffEnd - bodyStart) {
            return Fail(Text("chunk \"%s\" at byte %llu declares %llu bytes, only %llu remain",
                               TagText(header).c_str(), static_cast<unsigned long long>(pos),
                               static_cast<unsigned long long>(bodySize),
                               static_cast<unsigned long long>(riffEnd - bodyStart)));
        }
        const std::uint8_t* body = data + bodyStart;
        if (IsTag(header, "fmt ")) {
            if (haveFmt) return Fail("the file has more than one fmt chunk");
            std::string err = ParseFmt(body, static_cast<std::size_t>(bodySize), fmt);
            if (!err.empty()) return Fail(err);
            haveFmt = true;
        } else if (IsTag(header, "data")) {
            // pcm doubles as the "seen" flag. An empty data chunk still sets it, and so counts as
            // found with zero frames.
            if (pcm) return Fail("the file has more than one data chunk");
            pcm = body;
            pcmBytes = static_cast<std::size_t>(bodySize);
        }
        // Odd-sized chunks are followed by a pad byte; some writers leave it off
        // the last chunk, which is harmless, so stop at the end of the form.
        pos = std::min(bodyStart + bodySize + (bodySize & 1u), riffEnd);
    }
    if (!haveFmt) return Fail("the file has no fmt chunk");
    if (!pcm) return Fail("the file has no data chunk");

    // A trailing partial frame (a cut-off last sample) is dropped.
    const std::size_t frames = pcmBytes / static_cast<std::size_t>(fmt.blockAlign);
    // The length is limited before the sample buffer is allocated, so an overlong file costs no
    // memory for its decoded samples.
    const std::size_t maxFrames = static_cast<std::size_t>(fmt.sampleRate) * MaxSeconds;
    if (frames > maxFrames) {
        return Fail(Text("%zu frames at %d Hz is longer than %d seconds", frames, fmt.sampleRate,
                           MaxSeconds));
    }
    const std::size_t sampleBytes = static_cast<std::size_t>(fmt.bitsPerSample / 8);
    // Averaging rather than summing keeps full-scale channels within range: left 1 and right 1
    // give 1, left 1 and right 0 give 0.5.
    const float channelWeight = 1.0f / static_cast<float>(fmt.channels);
    std::vector<float> mono(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::uint8_t* frame = pcm + i * static_cast<std::size_t>(fmt.blockAlign);
        float sum = 0.0f;
        for (int c = 0; c < fmt.channels; ++c) {
            float v = DecodeSample(frame + static_cast<std::size_t>(c) * sampleBytes, fmt);
            // One NaN channel must not poison the others in the average.
            sum += std::isfinite(v) ? v : 0.0f;
        }
        mono[i] = sum * channelWeight;
    }
    return {std::make_shared<const AudioClip>(std::move(name), fmt.sampleRate, std::move(mono)), {}};
}

WavFile::ReadResult WavFile::Load(const std::string& path) {
    // Without blocking (a FIFO named like a clip never hangs the start),
    // regular files only, the size checked before a byte is read.
    FileRead file = ReadRegularFile(path, static_cast<std::size_t>(MaxFileBytes));
    if (file.status != FileStatus::Ok) return Fail(file.message);
    const auto* begin = reinterpret_cast<const std::uint8_t*>(file.bytes.data());
    // The clip is named after the file without folder or extension, so "sounds/hit.wav" becomes
    // "hit".
    ReadResult r = Read(std::span<const std::uint8_t>(begin, file.bytes.size()), std::filesystem::path(path).stem().string());
    // Read knows nothing of the path, so it is put in front of the error here.
    if (!r) r.error = path + ": " + r.error;
    return r;
}

std::vector<std::uint8_t> WavFile::Encode(const AudioClip& clip) {
    constexpr std::uint16_t bits = 16;
    constexpr std::uint16_t blockAlign = bits / 8;
    // One mono frame is 2 bytes, so the data size is even and the chunk needs no pad byte.
    const auto dataBytes = static_cast<std::uint32_t>(clip.FrameCount() * blockAlign);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own 8-byte header: 4 for "WAVE", 24 for the fmt chunk and 8 for
    // the data header make 36. A clip of 100 frames has 200 data bytes, a RIFF size of 236 and 244
    // bytes in all.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, FmtBasicBytes);
    PutU16(out, FormatPcm);
    PutU16(out, 1);
    PutU32(out, static_cast<std::uint32_t>(clip.SampleRate()));
    PutU32(out, static_cast<std::uint32_t>(clip.SampleRate()) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    for (float s : clip.Samples()) {
        // The same scale as the reader (1 = 32768, held to 32767), so a written
        // clip reads back within one step of what was written.
        const long v = std::clamp(std::lround(std::clamp(s, -1.0f, 1.0f) * 32768.0f), -32768L, 32767L);
        PutU16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)));
    }
    return out;
}

std::string WavFile::Save(const AudioClip& clip, const std::string& path) {
    const std::vector<std::uint8_t> bytes = Encode(clip);
    // The temporary file sits beside the target, so the rename stays within one folder and the
    // target is not touched until the new bytes are written.
    const std::string temp = path + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return temp + ": cannot create";
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Flushing first makes the check below catch errors from bytes that were still in the
        // stream's buffer. The enclosing block then closes the file before it is renamed.
        out.flush();
        if (!out) return temp + ": write failed";
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return path + ": cannot replace: " + ec.message();
    }
    return {};
}
