// The audio layer: WAV reading and writing, the mixer, the outputs, the
// AudioSource voice, and the seven generated clips.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/RecordingAudioOutput.h"
#include "platform/audio/WavFile.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using ClipPtr = std::shared_ptr<const AudioClip>;

// One quantisation step of a 16-bit sample, used as the round-trip tolerance: a value written to
// 16 bits and read back may move by this much and no more.
constexpr float Step16 = 1.0f / 32768.0f;

// --- building WAV files by hand ------------------------------------------------

void PutU16(Bytes& b, std::uint32_t v) {
    // The low byte goes first because RIFF numbers are little-endian. Bits above the sixteenth are
    // dropped, so 0x14000 would be written as 0x4000.
    b.push_back(static_cast<std::uint8_t>(v & 0xFF));
    b.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Low byte first, like PutU16. It also carries raw bit patterns: the 32-bit pattern of a float in
// Float32, and the two halves of a double, low half first, in the 64-bit format case.
void PutU32(Bytes& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

// Copies exactly four characters without looking for a terminator, so a tag must be at least four
// long. That is why "fmt " is spelled with its trailing space.
void PutTag(Bytes& b, const char* tag) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(tag[i]));
}

// One RIFF chunk before it is laid out. There is no size field: Riff takes the size from the body,
// so a file whose declared size is a lie has to be made afterwards with Patched.
struct Chunk {
    std::string id;
    Bytes body;
    bool pad = true;  // write the pad byte after an odd-sized body
};

// Builds the 16-byte fmt body. A negative blockAlign means "work it out from channels and bits";
// zero or more is written as given, which lets the malformed cases state a block size that does
// not follow from the rest.
Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              int blockAlign = -1) {
    Bytes b;
    // Whole bytes per frame: 2 channels at 16 bits give 2 * 2 = 4, and 1 channel at 24 bits gives
    // 3. The division drops a remainder, so 12 bits would count as 1 byte; the 12-bit case
    // therefore passes 2 itself.
    const auto align = static_cast<std::uint16_t>(blockAlign >= 0 ? blockAlign : channels * (bits / 8));
    PutU16(b, tag);
    PutU16(b, channels);
    PutU32(b, rate);
    PutU32(b, rate * align);
    PutU16(b, align);
    PutU16(b, bits);
    return b;
}

// WAVE_FORMAT_EXTENSIBLE around a plain sub-format tag.
Bytes ExtensibleFmtBody(std::uint16_t subTag, std::uint16_t channels, std::uint32_t rate,
                        std::uint16_t bits) {
    // 0xFFFE says that the real format tag is further on, in the sub-format. The 16 plain bytes
    // grow by 24 to 40 in all.
    Bytes b = FmtBody(0xFFFE, channels, rate, bits);
    // Counts the bytes after this field: 2 valid bits + 4 channel mask + 2 sub-format tag + 14
    // tail = 22.
    PutU16(b, 22);    // extension size
    PutU16(b, bits);  // valid bits
    PutU32(b, 0);     // channel mask
    // The sub-format is a 16-byte GUID whose first two bytes hold the plain tag; the 14 bytes of
    // the tail complete it. The unknown-GUID case flips the last of them and expects a refusal.
    PutU16(b, subTag);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    b.insert(b.end(), tail, tail + 14);
    return b;
}

// Lays the chunks out in the given order and checks nothing, so missing, repeated or misordered
// chunks can be built as easily as a proper file. Another form tag gives a RIFF file that is not a
// WAVE.
Bytes Riff(const std::vector<Chunk>& chunks, const char* form = "WAVE") {
    Bytes body;
    PutTag(body, form);
    for (const Chunk& c : chunks) {
        PutTag(body, c.id.c_str());
        // The declared size is the body's own length, without the pad byte. A 3-byte body declares
        // 3 but takes up 4, and a reader that forgets this looks for the next chunk header one
        // byte too early.
        PutU32(body, static_cast<std::uint32_t>(c.body.size()));
        body.insert(body.end(), c.body.begin(), c.body.end());
        if (c.pad && c.body.size() % 2 == 1) body.push_back(0);
    }
    Bytes out;
    PutTag(out, "RIFF");
    // The RIFF size covers the form tag and the chunks but not the 8 bytes of "RIFF" and the size
    // itself. For SimpleWav that is 4 + 24 + 14 = 42 in a file of 50 bytes.
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

Bytes Pcm16(const std::vector<int>& samples) {
    Bytes b;
    // Going through int16_t first keeps the two's complement pattern: -16384 becomes 0xC000 and is
    // stored as 00 C0.
    for (int s : samples) PutU16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>(s)));
    return b;
}

Bytes Float32(const std::vector<float>& samples) {
    Bytes b;
    for (float f : samples) {
        std::uint32_t u;
        // Copies the bits rather than converting the value, so NaN and infinity reach the file
        // unchanged for the reader to deal with.
        std::memcpy(&u, &f, 4);
        PutU32(b, u);
    }
    return b;
}

// A valid 16-bit mono file at 22050 Hz with three samples.
Bytes SimpleWav() {
    // Format tag 1 is plain PCM. The samples start at offset 44 and read back as 0, 0.5 and -0.5.
    // The malformed-file cases patch this layout by fixed offsets, so a change here moves those
    // too.
    return Riff({{"fmt ", FmtBody(1, 1, 22050, 16)}, {"data", Pcm16({0, 16384, -16384})}});
}

ClipPtr MakeClip(std::vector<float> samples, int rate = 44100, std::string name = "clip") {
    return std::make_shared<const AudioClip>(std::move(name), rate, std::move(samples));
}

// Rises from scale / n to scale and holds no zero sample. The mixer tests rely on that:
// SoundingLength finds the end of a sound by its last non-zero frame, and distinct values show a
// voice that reads from the wrong position.
std::vector<float> Ramp(std::size_t n, float scale = 0.5f) {
    std::vector<float> s(n);
    for (std::size_t i = 0; i < n; ++i) s[i] = scale * static_cast<float>(i + 1) / static_cast<float>(n);
    return s;
}

// --- AudioClip -----------------------------------------------------------------

TEST(AudioClip, SanitisesSamplesAndRefusesAbsurdRates) {
    const AudioClip clip("c", 22050, {0.5f, 2.0f, -3.0f, NAN, INFINITY});
    // The length is kept: bad samples are replaced, not removed. Finite values are clamped to
    // -1..1, while NaN and infinity both become 0, so an infinite sample turns silent instead of
    // going to full scale.
    ASSERT_EQ(clip.FrameCount(), 5u);
    EXPECT_EQ(clip.Samples(), (std::vector<float>{0.5f, 1.0f, -1.0f, 0.0f, 0.0f}));
    EXPECT_DOUBLE_EQ(clip.DurationSeconds(), 5.0 / 22050.0);
    EXPECT_EQ(clip.Name(), "c");

    for (int badRate : {0, -44100, 999, 384001}) {
        const AudioClip bad("bad", badRate, {0.1f, 0.2f});
        EXPECT_TRUE(bad.Empty()) << badRate;
        // A refused rate still leaves a positive SampleRate on the empty clip, so code that
        // divides by the rate does not meet a zero.
        EXPECT_GT(bad.SampleRate(), 0) << badRate;
    }
}

// --- WavFile: writing and reading back -----------------------------------------

TEST(WavFile, RoundTripKeepsRateLengthAndSamples) {
    for (int rate : {8000, 22050, 44100, 48000}) {
        std::vector<float> samples;
        for (int i = 0; i < 257; ++i) samples.push_back(0.9f * std::sin(0.37f * static_cast<float>(i)));
        // Both ends of the range are added because the sine stops at 0.9. The reader divides by
        // 32768, so +1.0 can come back as 32767 / 32768 at best, which is one Step16 away and just
        // within the tolerance.
        samples.push_back(1.0f);
        samples.push_back(-1.0f);
        const AudioClip clip("tone", rate, samples);
        const Bytes bytes = WavFile::Encode(clip);
        // 44 header bytes are 12 for RIFF, its size and WAVE, 24 for the fmt chunk and 8 for the
        // data chunk's header. The 259 samples add 518, making 562.
        EXPECT_EQ(bytes.size(), 44u + 2u * samples.size());

        const WavFile::ReadResult r = WavFile::Read(bytes, "tone");
        ASSERT_TRUE(r) << r.error;
        EXPECT_TRUE(r.error.empty());
        EXPECT_EQ(r.clip->Name(), "tone");
        EXPECT_EQ(r.clip->SampleRate(), rate);
        ASSERT_EQ(r.clip->FrameCount(), samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i) {
            ASSERT_NEAR(r.clip->Samples()[i], samples[i], Step16) << "rate " << rate << " sample " << i;
        }
    }
}

TEST(WavFile, EmptyClipRoundTripsToEmptyClip) {
    // A data chunk of size 0 is a valid file: the result is a success holding an empty clip, not
    // an error.
    const WavFile::ReadResult r = WavFile::Read(WavFile::Encode(AudioClip("quiet", 44100, {})), "quiet");
    ASSERT_TRUE(r) << r.error;
    EXPECT_TRUE(r.clip->Empty());
}

TEST(WavFile, SaveAndLoadThroughTheFileSystem) {
    // A random folder name: the sanitizer and plain builds may run this at once.
    const auto dir = std::filesystem::temp_directory_path() /
                     ("mg_audio_test_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "chime.wav").string();

    const AudioClip clip("whatever", 22050, Ramp(100));
    // Save reports by text: an empty string is success, anything else is the error message.
    ASSERT_EQ(WavFile::Save(clip, path), "");
    // After a successful save no ".tmp" neighbour of the target may be left behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    const WavFile::ReadResult r = WavFile::Load(path);
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.clip->Name(), "chime");  // named after the file
    EXPECT_EQ(r.clip->FrameCount(), 100u);

    // A missing file and an unwritable place are errors naming the path.
    const std::string missing = (dir / "missing.wav").string();
    const WavFile::ReadResult none = WavFile::Load(missing);
    EXPECT_FALSE(none);
    EXPECT_NE(none.error.find(missing), std::string::npos) << none.error;
    const std::string nowhere = (dir / "no_such_folder" / "x.wav").string();
    EXPECT_NE(WavFile::Save(clip, nowhere), "");

    // A file that is not a WAV: the error names the file and the fault.
    const std::string junk = (dir / "junk.wav").string();
    { std::FILE* f = std::fopen(junk.c_str(), "wb"); std::fputs("hello, garden", f); std::fclose(f); }
    // At 13 characters the text is long enough for the 12-byte RIFF header, so the reader gets
    // past its length check and has to report the wrong magic instead.
    const WavFile::ReadResult bad = WavFile::Load(junk);
    EXPECT_FALSE(bad);
    EXPECT_NE(bad.error.find(junk), std::string::npos);
    EXPECT_NE(bad.error.find("RIFF"), std::string::npos) << bad.error;

    // A FIFO or a folder named like a clip is refused at once, never waited on.
    const std::string fifo = (dir / "fifo.wav").string();
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // here does. A loader that opened the path before looking at its type would hang the test
    // rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = (dir / "folder.wav").string();
    std::filesystem::create_directory(folder);
    for (const std::string& odd : {fifo, folder}) {
        const WavFile::ReadResult r2 = WavFile::Load(odd);
        EXPECT_FALSE(r2);
        EXPECT_NE(r2.error.find(odd), std::string::npos) << r2.error;
        EXPECT_NE(r2.error.find("not a regular file"), std::string::npos) << r2.error;
    }

    std::filesystem::remove_all(dir);
}

// --- WavFile: the formats it reads ---------------------------------------------

struct FormatCase {
    const char* name;
    Bytes file;
    int rate;
    // What the mono clip must hold. A file with several channels is averaged into one value per
    // frame, so this list counts frames, not stored samples.
    std::vector<float> expected;
};

TEST(WavFile, ReadsEverySupportedSampleFormat) {
    // 8-bit WAV samples are unsigned with 128 as the zero line, read as (v - 128) / 128: 0 gives
    // -1, 128 gives 0, 255 gives 127/128 and 64 gives -0.5.
    Bytes pcm8 = {0, 128, 255, 64};
    // Three little-endian samples: 0x400000, 0xC00000 and 0x7FFFFF. The second comes out as -0.5
    // only if the reader extends the sign from bit 23; taken as unsigned it would be 1.5.
    Bytes pcm24 = {0x00, 0x00, 0x40, /**/ 0x00, 0x00, 0xC0, /**/ 0xFF, 0xFF, 0x7F};
    Bytes pcm32;
    // 0x40000000 over 2^31 is 0.5, and 0xC0000000 taken as signed is -0.5.
    PutU32(pcm32, 0x40000000u);
    PutU32(pcm32, 0xC0000000u);
    Bytes f64;
    for (double d : {0.25, -0.75}) {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        PutU32(f64, static_cast<std::uint32_t>(u));
        PutU32(f64, static_cast<std::uint32_t>(u >> 32));
    }
    const std::vector<FormatCase> cases = {
        {"8-bit unsigned", Riff({{"fmt ", FmtBody(1, 1, 8000, 8)}, {"data", pcm8}}), 8000,
         {-1.0f, 0.0f, 127.0f / 128.0f, -0.5f}},
        {"16-bit", Riff({{"fmt ", FmtBody(1, 1, 44100, 16)}, {"data", Pcm16({-32768, 0, 16384})}}), 44100,
         {-1.0f, 0.0f, 0.5f}},
        {"16-bit stereo averaged", Riff({{"fmt ", FmtBody(1, 2, 48000, 16)}, {"data", Pcm16({16384, 0, -16384, -16384})}}),
         48000, {0.25f, -0.5f}},
        {"24-bit", Riff({{"fmt ", FmtBody(1, 1, 44100, 24)}, {"data", pcm24}}), 44100,
         {0.5f, -0.5f, 8388607.0f / 8388608.0f}},
        {"32-bit int", Riff({{"fmt ", FmtBody(1, 1, 44100, 32)}, {"data", pcm32}}), 44100, {0.5f, -0.5f}},
        {"32-bit float", Riff({{"fmt ", FmtBody(3, 1, 32000, 32)}, {"data", Float32({0.125f, -0.25f})}}), 32000,
         {0.125f, -0.25f}},
        {"32-bit float, non-finite and loud samples tamed",
         Riff({{"fmt ", FmtBody(3, 1, 32000, 32)}, {"data", Float32({NAN, INFINITY, 3.0f})}}), 32000,
         {0.0f, 0.0f, 1.0f}},
        {"64-bit float", Riff({{"fmt ", FmtBody(3, 1, 44100, 64)}, {"data", f64}}), 44100, {0.25f, -0.75f}},
        {"extensible PCM", Riff({{"fmt ", ExtensibleFmtBody(1, 1, 22050, 16)}, {"data", Pcm16({8192})}}), 22050,
         {0.25f}},
        {"4 channels averaged", Riff({{"fmt ", FmtBody(1, 4, 22050, 16)}, {"data", Pcm16({32767, -32767, 16384, 0})}}),
         22050, {0.125f}},
    };
    for (const FormatCase& c : cases) {
        const WavFile::ReadResult r = WavFile::Read(c.file, "x");
        ASSERT_TRUE(r) << c.name << ": " << r.error;
        EXPECT_EQ(r.clip->SampleRate(), c.rate) << c.name;
        ASSERT_EQ(r.clip->FrameCount(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // The tolerance is wider than one 16-bit step (about 0.00003), so rounding passes but
            // a wrong scale or channel average does not. For four channels the sum is 32767 -
            // 32767 + 16384 + 0 = 16384; a quarter of it is 4096, which is 0.125.
            EXPECT_NEAR(r.clip->Samples()[i], c.expected[i], 1e-4f) << c.name << " sample " << i;
        }
    }
}

TEST(WavFile, WalksChunksTheWayRealFilesLayThemOut) {
    const Bytes fmt = FmtBody(1, 1, 22050, 16);
    const Bytes data = Pcm16({16384, -16384});
    const Bytes odd = {'a', 'b', 'c'};
    // The layouts all carry the same two samples, so one set of expectations serves them. With
    // "data before fmt" the reader must remember where the data is until it knows the format. In
    // the partial-frame case 5 data bytes hold two whole 2-byte frames, and the fifth byte is
    // dropped.
    const std::vector<std::pair<const char*, Bytes>> cases = {
        // An odd-sized chunk is followed by a pad byte that is not part of it.
        {"odd LIST chunk with pad before fmt", Riff({{"LIST", odd}, {"fmt ", fmt}, {"data", data}})},
        {"odd chunk between fmt and data", Riff({{"fmt ", fmt}, {"junk", odd}, {"data", data}})},
        {"data before fmt", Riff({{"data", data}, {"fmt ", fmt}})},
        {"odd last chunk without its pad byte", Riff({{"fmt ", fmt}, {"data", data}, {"note", odd, false}})},
        {"longer fmt chunk (cbSize = 0)", Riff({{"fmt ", [&] { Bytes b = fmt; PutU16(b, 0); return b; }()}, {"data", data}})},
        {"partial trailing frame dropped", Riff({{"fmt ", fmt}, {"data", [&] { Bytes b = data; b.push_back(7); return b; }()}})},
        {"bytes after the RIFF form ignored", [&] { Bytes b = Riff({{"fmt ", fmt}, {"data", data}}); b.push_back(1); b.push_back(2); return b; }()},
    };
    for (const auto& [name, file] : cases) {
        const WavFile::ReadResult r = WavFile::Read(file, "x");
        ASSERT_TRUE(r) << name << ": " << r.error;
        ASSERT_EQ(r.clip->FrameCount(), 2u) << name;
        EXPECT_NEAR(r.clip->Samples()[0], 0.5f, 1e-6f) << name;
        EXPECT_NEAR(r.clip->Samples()[1], -0.5f, 1e-6f) << name;
    }
}

// --- WavFile: malformed files --------------------------------------------------

struct BadCase {
    const char* name;
    Bytes file;
    const char* messagePart;  // the error must say this
};

// Works on its own copy, so one good file can serve many cases. The value goes in low byte first
// over `width` bytes, and offset + width must lie inside the buffer because nothing checks it.
// Patching 1000 at offset 40 writes E8 03 00 00.
Bytes Patched(Bytes b, std::size_t offset, std::uint32_t value, int width) {
    for (int i = 0; i < width; ++i) b[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return b;
}

TEST(WavFile, EveryMalformedFileIsRefusedWithAClearMessage) {
    // Offsets in SimpleWav(): 4 RIFF size, 16 fmt size, 20 format tag,
    // 22 channels, 24 rate, 32 block align, 34 bits, 40 data size.
    const Bytes good = SimpleWav();
    // A well-formed fmt body and data for the cases built with Riff instead of patched from
    // `good`, where chunks are left out, repeated or given another format.
    const Bytes fmt = FmtBody(1, 1, 22050, 16);
    const Bytes data = Pcm16({1, 2});
    // Each case must reach the check it names, so the rest of the file is kept plausible. The cut
    // chunk header adds 4 bytes and then corrects the RIFF size to cover them; otherwise they
    // would lie outside the form and be ignored. In the last case 600001 one-byte frames at 1000
    // Hz last 600.001 seconds, one frame over the limit.
    const std::vector<BadCase> cases = {
        {"empty", {}, "too short"},
        {"eleven bytes", Bytes(good.begin(), good.begin() + 11), "too short"},
        {"wrong magic", [&] { Bytes b = good; b[0] = 'J'; return b; }(), "RIFF"},
        {"big-endian RIFX", [&] { Bytes b = good; b[3] = 'X'; return b; }(), "RIFX"},
        {"RIFF but not WAVE", Riff({{"fmt ", fmt}}, "AVI "), "not \"WAVE\""},
        {"truncated mid-data", Bytes(good.begin(), good.end() - 3), "truncated"},
        {"RIFF size past the end", Patched(good, 4, 0xFFFFFFF0u, 4), "truncated"},
        {"RIFF size too small for the form", Patched(good, 4, 2, 4), "too small"},
        {"data size past the end", [&] { Bytes b = Patched(good, 40, 1000, 4); return b; }(), "declares 1000 bytes"},
        {"data size 0xFFFFFFFF", Patched(good, 40, 0xFFFFFFFFu, 4), "\"data\""},
        {"fmt size past the end", Patched(good, 16, 0x7FFFFFFFu, 4), "\"fmt \""},
        {"chunk header cut short", [&] { Bytes b = Riff({{"fmt ", fmt}, {"data", data}}); for (int i = 0; i < 4; ++i) b.push_back('x'); return Patched(b, 4, static_cast<std::uint32_t>(b.size() - 8), 4); }(), "chunk header"},
        {"fmt chunk too small", Riff({{"fmt ", Bytes(fmt.begin(), fmt.begin() + 14)}, {"data", data}}), "fmt chunk is 14 bytes"},
        {"zero channels", Patched(good, 22, 0, 2), "zero channels"},
        {"nine channels", Riff({{"fmt ", FmtBody(1, 9, 22050, 16)}, {"data", Pcm16(std::vector<int>(18, 0))}}), "9 channels"},
        {"sample rate 0", Patched(good, 24, 0, 4), "sample rate 0 Hz"},
        {"absurd sample rate", Patched(good, 24, 0xFFFFFFFFu, 4), "sample rate"},
        {"12-bit PCM", Riff({{"fmt ", FmtBody(1, 1, 22050, 12, 2)}, {"data", data}}), "12-bit PCM"},
        {"16-bit float", Riff({{"fmt ", FmtBody(3, 1, 22050, 16)}, {"data", data}}), "16-bit float"},
        {"0-bit samples", Riff({{"fmt ", FmtBody(1, 1, 22050, 0, 0)}, {"data", data}}), "0-bit PCM"},
        {"block align mismatch", Patched(good, 32, 4, 2), "block size 4"},
        {"block align zero", Patched(good, 32, 0, 2), "block size 0"},
        {"ADPCM", Patched(good, 20, 2, 2), "0x0002"},
        {"extensible fmt too small", Riff({{"fmt ", [] { Bytes b = FmtBody(0xFFFE, 1, 22050, 16); PutU16(b, 0); return b; }()}, {"data", data}}), "extensible"},
        {"extensible with unknown GUID", Riff({{"fmt ", [] { Bytes b = ExtensibleFmtBody(1, 1, 22050, 16); b.back() ^= 0xFF; return b; }()}, {"data", data}}), "GUID"},
        {"extensible ADPCM", Riff({{"fmt ", ExtensibleFmtBody(2, 1, 22050, 16)}, {"data", data}}), "0x0002"},
        {"no fmt chunk", Riff({{"data", data}}), "no fmt"},
        {"no data chunk", Riff({{"fmt ", fmt}}), "no data"},
        {"two fmt chunks", Riff({{"fmt ", fmt}, {"fmt ", fmt}, {"data", data}}), "more than one fmt"},
        {"two data chunks", Riff({{"fmt ", fmt}, {"data", data}, {"data", data}}), "more than one data"},
        {"over ten minutes", Riff({{"fmt ", FmtBody(1, 1, 1000, 8)}, {"data", Bytes(600001, 128)}}), "longer than 600 seconds"},
    };
    for (const BadCase& c : cases) {
        const WavFile::ReadResult r = WavFile::Read(c.file, "bad");
        EXPECT_FALSE(r) << c.name;
        EXPECT_EQ(r.clip, nullptr) << c.name;
        // Looks for a part of the message, not the whole of it, so the wording around it may
        // change while the fault it names may not.
        EXPECT_NE(r.error.find(c.messagePart), std::string::npos)
            << c.name << ": message was \"" << r.error << "\"";
    }
}

// Damaged copies of real files, made many ways by a fixed-seed generator: the
// reader either reads a sane clip or says why not, and never reads outside the
// buffer (the sanitizer build turns any over-read into a failure here).
TEST(WavFile, RandomlyDamagedFilesNeverCrashTheReader) {
    // The starting files differ in sample width, channel count, plain or extensible fmt and the
    // presence of an odd-sized chunk, so that damage lands on different paths of the reader.
    std::vector<Bytes> seeds = {
        SimpleWav(),
        WavFile::Encode(AudioClip("ramp", 44100, Ramp(40))),
        Riff({{"LIST", {'a', 'b', 'c'}}, {"fmt ", FmtBody(1, 2, 48000, 16)}, {"data", Pcm16({1, 2, 3, 4, 5, 6})}}),
        Riff({{"fmt ", ExtensibleFmtBody(3, 1, 22050, 32)}, {"data", Float32({0.5f, -0.5f, 0.25f})}}),
        Riff({{"fmt ", FmtBody(1, 1, 8000, 24)}, {"data", {1, 2, 3, 4, 5, 6}}}),
    };
    Rng rng(0xA0D10u);
    int accepted = 0;
    int refused = 0;
    constexpr int Rounds = 20000;
    for (int round = 0; round < Rounds; ++round) {
        // Assigning a copy keeps the starting files intact; damage does not add up from one round
        // to the next.
        Bytes b = seeds[static_cast<std::size_t>(rng.Next(static_cast<int>(seeds.size())))];
        const int mutations = 1 + rng.Next(4);
        // One to four changes a round. The check for an empty buffer is needed because a cut at
        // position 0 leaves no byte for the next change to pick.
        for (int m = 0; m < mutations && !b.empty(); ++m) {
            const auto at = static_cast<std::size_t>(rng.Next(static_cast<int>(b.size())));
            switch (rng.Next(6)) {
            case 0:  // flip one bit
                b[at] ^= static_cast<std::uint8_t>(1u << rng.Next(8));
                break;
            case 1:  // cut the file short
                b.resize(at);
                break;
            case 2: {  // an extreme 32-bit value over a size or rate field
                const std::uint32_t values[] = {0u, 1u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFF8u, rng.NextUInt()};
                const std::uint32_t v = values[rng.Next(7)];
                // Near the end of the buffer only the bytes that fit are overwritten, so this
                // change keeps the file's length.
                for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
                break;
            }
            case 3:  // insert junk
                // Adds 1 to 9 bytes of one value and pushes what follows out of place, so the
                // sizes declared earlier no longer match.
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(1 + rng.Next(9)),
                         static_cast<std::uint8_t>(rng.NextUInt()));
                break;
            case 4:  // delete a stretch
                // Removes 1 to 8 bytes, fewer at the end of the buffer. The byte at `at` is always
                // among them.
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(std::min(b.size(), at + 1 + static_cast<std::size_t>(rng.Next(8)))));
                break;
            default:  // duplicate a stretch (repeats chunk headers)
                {
                    const std::size_t len = std::min(b.size() - at, static_cast<std::size_t>(1 + rng.Next(24)));
                    // Copied out first: inserting a range of a vector into that same vector is not
                    // allowed, since the insertion may move the elements being read.
                    Bytes copy(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + len));
                    b.insert(b.begin() + static_cast<std::ptrdiff_t>(rng.Next(static_cast<int>(b.size()))), copy.begin(), copy.end());
                }
                break;
            }
        }
        // The reader gets an exactly sized heap copy, so ASan sees any over-read.
        auto exact = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(b.size(), 1));
        std::copy(b.begin(), b.end(), exact.get());
        // The span has the file's true length, which may be 0. The single byte allocated for an
        // empty file gives a real pointer but is not offered to the reader.
        const WavFile::ReadResult r = WavFile::Read(std::span<const std::uint8_t>(exact.get(), b.size()), "fuzz");
        if (r) {
            ++accepted;
            ASSERT_TRUE(r.error.empty()) << "round " << round;
            // A frame takes at least one byte in the file, so more frames than bytes would mean
            // samples that did not come from the buffer.
            ASSERT_LE(r.clip->FrameCount(), b.size()) << "round " << round;
            for (float s : r.clip->Samples()) {
                ASSERT_TRUE(std::isfinite(s) && s >= -1.0f && s <= 1.0f) << "round " << round;
            }
        } else {
            ++refused;
            ASSERT_FALSE(r.error.empty()) << "round " << round;
        }
    }
    // Both outcomes must really be exercised for the test to mean anything.
    EXPECT_GT(accepted, Rounds / 50);
    // Each outcome must make up more than 2 % of the rounds: over 400 of 20000.
    EXPECT_GT(refused, Rounds / 50);
}

// --- Mixer ---------------------------------------------------------------------

class MixerTest : public ::testing::Test {
protected:
    // Mixes `frames` frames of mono float from `mixer`.
    static std::vector<float> Run(Mixer& mixer, std::size_t frames) {
        // Filled with a value no mix can give, so a frame that Mix leaves unwritten shows up as 99
        // instead of passing for silence.
        std::vector<float> out(frames, 99.0f);
        mixer.Mix(out);
        return out;
    }
    // Index one past the last non-silent frame.
    static std::size_t SoundingLength(const std::vector<float>& out) {
        // Counts back from the end, so zeros inside the sound do not matter, but a clip that ends
        // in zero samples would be measured too short. An entirely silent buffer gives 0.
        std::size_t n = out.size();
        while (n > 0 && out[n - 1] == 0.0f) --n;
        return n;
    }
};

TEST_F(MixerTest, OneVoiceAtPitchOneReproducesTheClipThenFallsSilent) {
    Mixer mixer(44100);
    const std::vector<float> samples = Ramp(700);  // longer than one mixing chunk
    mixer.Play(MakeClip(samples), 1.0f, 1.0f);
    const std::vector<float> out = Run(mixer, 1000);
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_FLOAT_EQ(out[i], samples[i]) << i;
    for (std::size_t i = samples.size(); i < out.size(); ++i) ASSERT_EQ(out[i], 0.0f) << i;
    // The voice ended within this buffer and must already be gone after the same Mix, not one call
    // later.
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
}

TEST_F(MixerTest, AVoiceContinuesAcrossBuffers) {
    Mixer mixer(44100);
    const std::vector<float> samples = Ramp(300);
    mixer.Play(MakeClip(samples), 0.5f, 1.0f);
    std::vector<float> joined;
    for (int i = 0; i < 5; ++i) {
        // Five buffers of 64 make 320 frames for a clip of 300, so the voice crosses four buffer
        // edges and ends inside the fifth, leaving 20 frames of silence. A sample lost or repeated
        // at an edge would shift everything after it.
        const std::vector<float> part = Run(mixer, 64);
        joined.insert(joined.end(), part.begin(), part.end());
        if (i == 0) {
            EXPECT_EQ(mixer.ActiveVoiceCount(), 1);
        }
    }
    ASSERT_EQ(SoundingLength(joined), samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_FLOAT_EQ(joined[i], 0.5f * samples[i]) << i;
}

TEST_F(MixerTest, TheMasterGainScalesTheWholeMixAndZeroIsSilence) {
    const std::vector<float> samples = Ramp(300);
    struct Case {
        float set;
        float expected;  // the gain the mixer then holds
    };
    // A negative gain is held to 0, but NaN falls back to 1. AudioOutput::SetMasterGain differs
    // here: it takes a negative value as full volume.
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.0f, 0.0f}, Case{-1.0f, 0.0f},
                         Case{std::numeric_limits<float>::quiet_NaN(), 1.0f}}) {
        SCOPED_TRACE(c.set);
        Mixer mixer(44100);
        mixer.SetGain(c.set);
        EXPECT_FLOAT_EQ(mixer.Gain(), c.expected);
        mixer.Play(MakeClip(samples), 1.0f, 1.0f);
        const std::vector<float> out = Run(mixer, 400);
        for (std::size_t i = 0; i < samples.size(); ++i) ASSERT_FLOAT_EQ(out[i], c.expected * samples[i]) << i;
    }
    // Turned down mid-sound: the voice goes on, silently, and comes back.
    Mixer mixer(44100);
    mixer.Play(MakeClip(samples), 1.0f, 1.0f);
    // The result is thrown away; the call is there to move the voice on by 100 frames.
    Run(mixer, 100);
    mixer.SetGain(0.0f);
    const std::vector<float> quiet = Run(mixer, 100);
    EXPECT_EQ(SoundingLength(quiet), 0u);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 1);
    mixer.SetGain(1.0f);
    const std::vector<float> back = Run(mixer, 50);
    // 100 frames were heard and 100 were muted, so the voice is now at sample 200. It would be at
    // 100 if a zero gain had paused it.
    EXPECT_FLOAT_EQ(back[0], samples[200]);
}

struct RateCase {
    float pitch;
    int clipRate;
    int deviceRate;
    // Output frames until silence: the clip's 1000 samples divided by pitch * clipRate /
    // deviceRate.
    std::size_t expectedLength;
};

TEST_F(MixerTest, PitchAndDeviceRateSetThePlaybackSpeed) {
    const std::vector<float> samples = Ramp(1000);
    const std::vector<RateCase> cases = {
        {1.0f, 44100, 44100, 1000},
        {2.0f, 44100, 44100, 500},     // an octave up, half as long
        {0.5f, 44100, 44100, 2000},    // an octave down, twice as long
        {1.0f, 22050, 44100, 2000},    // a 22 kHz clip on a 44 kHz device
        {1.0f, 48000, 24000, 500},
        {2.0f, 22050, 44100, 1000},    // both at once cancel out
    };
    for (const RateCase& c : cases) {
        Mixer mixer(c.deviceRate);
        mixer.Play(MakeClip(samples, c.clipRate), 1.0f, c.pitch);
        // Longer than the longest case of 2000 frames, so the end of each sound lies inside the
        // buffer and can be measured.
        const std::vector<float> out = Run(mixer, 4096);
        // How far the voice moves through the clip per output frame. A 22050 Hz clip on a 44100 Hz
        // device gives 0.5, so 1000 samples last 2000 frames; pitch 2 at equal rates gives 2.0 and
        // 500 frames.
        const double step = c.pitch * c.clipRate / static_cast<double>(c.deviceRate);
        EXPECT_EQ(SoundingLength(out), c.expectedLength) << "pitch " << c.pitch << " " << c.clipRate << "->" << c.deviceRate;
        // Every output frame reads the clip at position i * step, interpolated.
        for (std::size_t i = 0; i + 1 < c.expectedLength; ++i) {
            const double pos = static_cast<double>(i) * step;
            const auto k = static_cast<std::size_t>(pos);
            const float frac = static_cast<float>(pos - static_cast<double>(k));
            // After its last sample the clip is taken to go on at 0. At step 0.5, frame 1998
            // stands on sample 999, and without this check the test would read samples[1000], past
            // the end.
            const float next = k + 1 < samples.size() ? samples[k + 1] : 0.0f;
            ASSERT_NEAR(out[i], samples[k] + (next - samples[k]) * frac, 1e-6f)
                << "pitch " << c.pitch << " frame " << i;
        }
    }
}

TEST_F(MixerTest, OverlappingVoicesSumEachAtItsOwnVolumeAndPitch) {
    Mixer mixer(44100);
    const std::vector<float> a = Ramp(400, 0.3f);
    // 300 samples at pitch 2 last 150 frames, at volume 0.5 and so at level 0.1. The first and
    // third voices play the same ramp at 1.0 and 0.25, which makes the factor 1.25 below.
    const std::vector<float> b(300, 0.2f);
    mixer.Play(MakeClip(a), 1.0f, 1.0f);
    mixer.Play(MakeClip(b), 0.5f, 2.0f);
    mixer.Play(MakeClip(a), 0.25f, 1.0f);
    const std::vector<float> out = Run(mixer, 512);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
    for (std::size_t i = 0; i < 400; ++i) {
        const float second = i < 150 ? 0.5f * 0.2f : 0.0f;
        // The sum peaks at 1.25 * 0.3 = 0.375. Limit returns a level of 0.5 unchanged, so the
        // plain sum can be expected here.
        ASSERT_NEAR(out[i], 1.25f * a[i] + second, 1e-6f) << i;
    }
    EXPECT_EQ(SoundingLength(out), 400u);

    // A play queued later starts at the next buffer, over what is sounding.
    Mixer later(44100);
    later.Play(MakeClip(std::vector<float>(200, 0.1f)), 1.0f, 1.0f);
    // Uses up 100 of the 200 frames. In the next buffer the remaining 0.1 runs under the new 0.2
    // for 50 frames, giving 0.3, and then alone.
    Run(later, 100);
    later.Play(MakeClip(std::vector<float>(50, 0.2f)), 1.0f, 1.0f);
    const std::vector<float> next = Run(later, 100);
    EXPECT_NEAR(next[0], 0.3f, 1e-6f);
    EXPECT_NEAR(next[49], 0.3f, 1e-6f);
    EXPECT_NEAR(next[50], 0.1f, 1e-6f);
}

TEST_F(MixerTest, LimiterIsTransparentWhenQuietAndNeverLetsAPileUpWrap) {
    // Exact equality, up to and including the knee: below it the limiter must hand back the same
    // value, or quiet mixes would be altered.
    for (float x : {0.0f, 0.3f, -0.5f, Mixer::LimitKnee, -Mixer::LimitKnee}) EXPECT_EQ(Mixer::Limit(x), x);
    float previous = 0.0f;
    for (float x = 0.0f; x < 50.0f; x += 0.01f) {
        const float y = Mixer::Limit(x);
        ASSERT_GE(y, previous) << x;  // monotonic: louder never comes out quieter
        // The input rises by 0.01 a step and the extra 0.0001 allows for float rounding. A jump
        // where the curve leaves the straight line at the knee would fail here.
        ASSERT_LE(y - previous, 0.0101f) << x;  // continuous, slope at most 1
        ASSERT_LE(y, 1.0f) << x;
        ASSERT_EQ(Mixer::Limit(-x), -y) << x;
        previous = y;
    }
    // NaN becomes silence, so one bad value cannot spread into the output; infinity is simply the
    // loudest level.
    EXPECT_EQ(Mixer::Limit(NAN), 0.0f);
    EXPECT_EQ(Mixer::Limit(INFINITY), 1.0f);

    // Every voice at full scale at once: saturates near the top, never beyond.
    Mixer mixer(44100);
    const ClipPtr loud = MakeClip(std::vector<float>(256, 1.0f));
    const ClipPtr low = MakeClip(std::vector<float>(256, -1.0f));
    for (int i = 0; i < Mixer::DefaultMaxVoices; ++i) mixer.Play(loud, Mixer::MaxVolume, 1.0f);
    std::vector<std::int16_t> pcm(256, 0);
    mixer.Mix(pcm);
    for (std::int16_t s : pcm) ASSERT_GT(s, 32000);
    // The loud clips are 256 frames long and the mix above took 256 frames, so they have ended.
    // Without that they would cancel against these negative ones.
    for (int i = 0; i < Mixer::DefaultMaxVoices; ++i) mixer.Play(low, Mixer::MaxVolume, 1.0f);
    std::vector<float> f(256, 0.0f);
    mixer.Mix(f);
    // Checked on the float mix this time: the negative side must press close to -1 without passing
    // it.
    for (float s : f) ASSERT_TRUE(s < -0.98f && s >= -1.0f) << s;
}

TEST_F(MixerTest, BeyondTheVoiceCapTheOldestVoiceGivesWay) {
    constexpr int Cap = 4;
    Mixer mixer(44100, Cap);
    EXPECT_EQ(mixer.MaxVoices(), Cap);
    // Six constant clips with distinct levels, 0.01 .. 0.06, started together:
    // the first two are dropped.
    for (int i = 1; i <= 6; ++i) mixer.Play(MakeClip(std::vector<float>(1000, 0.01f * static_cast<float>(i))), 1.0f, 1.0f);
    std::vector<float> out = Run(mixer, 10);
    // Clips 1 and 2 gave way, leaving 0.18. Because the six levels differ, the sum tells which
    // voices survived and not just how many.
    EXPECT_NEAR(out[0], 0.03f + 0.04f + 0.05f + 0.06f, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoiceCount(), Cap);

    // A seventh, one buffer later, replaces the oldest still sounding (0.03).
    mixer.Play(MakeClip(std::vector<float>(1000, 0.1f)), 1.0f, 1.0f);
    out = Run(mixer, 10);
    EXPECT_NEAR(out[0], 0.04f + 0.05f + 0.06f + 0.1f, 1e-6f);
    EXPECT_EQ(mixer.ActiveVoiceCount(), Cap);

    // A voice that has finished frees its place: the next play takes it and
    // every older voice keeps sounding.
    Mixer freed(44100, 2);
    freed.Play(MakeClip(std::vector<float>(5, 0.2f)), 1.0f, 1.0f);
    freed.Play(MakeClip(std::vector<float>(1000, 0.1f)), 1.0f, 1.0f);
    Run(freed, 10);
    freed.Play(MakeClip(std::vector<float>(1000, 0.3f)), 1.0f, 1.0f);
    out = Run(freed, 10);
    // 0.1 + 0.3: the 5-frame voice had ended inside the 10-frame buffer. If it still held its
    // place, the 0.1 voice would have been dropped and 0.3 alone would remain.
    EXPECT_NEAR(out[0], 0.4f, 1e-6f);
}

TEST_F(MixerTest, MissingClipsAndBadSettingsAreSilenceOrSafeDefaults) {
    Mixer mixer(44100);
    // A null clip and an empty one are accepted and make no sound, so a caller need not check
    // before playing.
    mixer.Play(nullptr, 1.0f, 1.0f);
    mixer.Play(MakeClip({}), 1.0f, 1.0f);
    mixer.Play(MakeClip(std::vector<float>(10, 0.5f)), NAN, 1.0f);   // no volume: silent
    mixer.Play(MakeClip(std::vector<float>(10, 0.5f)), -1.0f, 1.0f);  // negative: silent
    std::vector<float> out = Run(mixer, 64);
    for (float s : out) ASSERT_EQ(s, 0.0f);

    // A broken pitch plays as recorded; an absurd one is held to 16x.
    mixer.Play(MakeClip(std::vector<float>(32, 0.25f)), 1.0f, NAN);
    out = Run(mixer, 64);
    EXPECT_EQ(SoundingLength(out), 32u);
    mixer.Play(MakeClip(std::vector<float>(320, 0.25f)), 1.0f, 1e9f);
    out = Run(mixer, 64);
    // 320 samples at 16 times the speed last 20 frames.
    EXPECT_EQ(SoundingLength(out), 20u);
    mixer.Play(MakeClip(std::vector<float>(2, 0.25f)), 1.0f, 0.0f);  // zero: held to 1/16x
    out = Run(mixer, 64);
    // Two samples at a sixteenth of the speed last 32 frames. The last frame stands at 31/16,
    // still on its way from the second sample down to 0, so it is not yet silent.
    EXPECT_EQ(SoundingLength(out), 32u);

    // A device rate of 0 is taken as the lowest supported rate, not a division by zero.
    Mixer odd(0);
    EXPECT_EQ(odd.DeviceRate(), AudioClip::MinSampleRate);
}

TEST_F(MixerTest, ChannelsAndSampleFormats) {
    const std::vector<float> samples = Ramp(100);
    Mixer stereo(44100);
    stereo.Play(MakeClip(samples), 1.0f, 1.0f);
    // 150 frames of two interleaved channels: left and right of frame i are at 2i and 2i + 1, and
    // both carry the mono clip.
    std::vector<float> out(2 * 150, 9.0f);
    stereo.Mix(out, 2);
    for (std::size_t i = 0; i < 100; ++i) {
        ASSERT_FLOAT_EQ(out[2 * i], samples[i]);
        ASSERT_FLOAT_EQ(out[2 * i + 1], samples[i]);
    }
    EXPECT_EQ(out[2 * 100], 0.0f);

    // A buffer that is not a whole number of frames ends in silence.
    Mixer ragged(44100);
    ragged.Play(MakeClip(std::vector<float>(10, 0.5f)), 1.0f, 1.0f);
    std::vector<float> three(3, 9.0f);
    ragged.Mix(three, 2);
    // Three floats hold one stereo frame and a half. The whole frame is mixed, and the leftover
    // slot is cleared so that its old content is not heard.
    EXPECT_EQ(three, (std::vector<float>{0.5f, 0.5f, 0.0f}));

    Mixer none(44100);
    none.Play(MakeClip(samples), 1.0f, 1.0f);
    std::vector<float> zero(16, 9.0f);
    // With no channels there is no frame to mix, but the buffer must still be cleared.
    none.Mix(zero, 0);
    for (float s : zero) EXPECT_EQ(s, 0.0f);

    // 16-bit output is the float mix scaled to the full range, across many
    // internal blocks and with an odd channel count.
    Mixer asFloat(48000);
    // Two mixers with the same play are needed because mixing moves a voice on: a second Mix on
    // one mixer would give the next stretch of sound.
    Mixer asInt(48000);
    const std::vector<float> longer = Ramp(1500);
    // The step is 1.3 * 44100 / 48000, about 1.194, so the 1500 samples last about 1256 frames and
    // sound through all 1200 compared.
    asFloat.Play(MakeClip(longer, 44100), 1.0f, 1.3f);
    asInt.Play(MakeClip(longer, 44100), 1.0f, 1.3f);
    std::vector<float> f(3 * 1200);
    std::vector<std::int16_t> pcm(3 * 1200, 123);
    asFloat.Mix(f, 3);
    asInt.Mix(pcm, 3);
    for (std::size_t i = 0; i < f.size(); ++i) {
        // Scaled by 32767, so that +1.0 still fits an int16_t; 32768 would not. The value is
        // rounded, not cut off, and both mixes must agree to the exact integer.
        ASSERT_EQ(pcm[i], static_cast<std::int16_t>(std::lround(f[i] * 32767.0f))) << i;
    }
}

TEST_F(MixerTest, StopAllSilencesVoicesAndQueuedPlays) {
    Mixer mixer(44100);
    mixer.Play(MakeClip(std::vector<float>(1000, 0.5f)), 1.0f, 1.0f);
    // Turns the first play into a sounding voice. The second is still waiting for a mix when
    // StopAll comes, so both kinds are covered.
    Run(mixer, 10);
    mixer.Play(MakeClip(std::vector<float>(1000, 0.5f)), 1.0f, 1.0f);
    mixer.StopAll();
    std::vector<float> out = Run(mixer, 10);
    for (float s : out) ASSERT_EQ(s, 0.0f);
    EXPECT_EQ(mixer.ActiveVoiceCount(), 0);
    // Plays after the stop sound again.
    mixer.Play(MakeClip(std::vector<float>(1000, 0.25f)), 1.0f, 1.0f);
    out = Run(mixer, 10);
    // Only the new level may be heard; a survivor of the stop would add 0.5.
    EXPECT_EQ(out[0], 0.25f);
}

// The game thread queues plays while the audio thread mixes. Run under the
// sanitizer build this catches unsynchronised use of the voices or queue.
TEST_F(MixerTest, PlaysFromTheGameThreadWhileTheAudioThreadMixes) {
    Mixer mixer(48000, 8);
    const ClipPtr clip = MakeClip(std::vector<float>(300, 0.4f), 22050);
    std::atomic<bool> done{false};
    std::atomic<int> badSamples{0};
    std::thread audio([&] {
        std::vector<float> out(2 * 128);
        // Mixes without a pause until told to stop, to make it meet Play and StopAll at as many
        // different moments as possible.
        while (!done.load()) {
            mixer.Mix(out, 2);
            for (float s : out) {
                // Written as "not in range" so that NaN, which fails both comparisons, counts as
                // bad too. The count is kept in an atomic and judged on the main thread after the
                // join.
                if (!(s >= -1.0f && s <= 1.0f)) badSamples.fetch_add(1);
            }
        }
    });
    for (int i = 0; i < 20000; ++i) {
        // The pitch runs through 0.5 to 2.0 in seven steps, so voices end at different times and
        // the cap of 8 is reached in different states.
        mixer.Play(clip, 1.0f, 0.5f + static_cast<float>(i % 7) * 0.25f);
        if (i % 5000 == 0) mixer.StopAll();
    }
    done.store(true);
    // The audio thread uses the mixer, the clip and the flags of this function, so it must have
    // ended before they are read for the last time or destroyed.
    audio.join();
    EXPECT_EQ(badSamples.load(), 0);
    EXPECT_LE(mixer.ActiveVoiceCount(), 8);
}

// --- outputs and the AudioSource voice -----------------------------------------

class AudioOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The current output is shared by the whole process. Setting null installs a new recorder,
        // so plays from an earlier test are not counted here.
        AudioOutput::SetCurrent(nullptr);
        recorder = std::dynamic_pointer_cast<RecordingAudioOutput>(AudioOutput::CurrentShared());
        ASSERT_NE(recorder, nullptr) << "the default output records";
    }
    void TearDown() override { AudioOutput::SetCurrent(nullptr); }
    std::shared_ptr<RecordingAudioOutput> recorder;
};

TEST_F(AudioOutputTest, RecordingOutputKeepsEveryPlayInOrderAndIgnoresNull) {
    const ClipPtr shoot = MakeClip({0.1f}, 44100, "shoot");
    // An empty clip is still a play and is recorded under its name; a null clip is not.
    const ClipPtr hit = MakeClip({}, 44100, "hit");
    AudioOutput::Current().Play(shoot, 1.0f, 0.95f);
    AudioOutput::Current().Play(nullptr, 1.0f, 1.0f);
    AudioOutput::Current().Play(hit, 0.5f, 1.05f);
    ASSERT_EQ(recorder->Plays().size(), 2u);
    EXPECT_EQ(recorder->Plays()[0].clipName, "shoot");
    EXPECT_FLOAT_EQ(recorder->Plays()[0].pitch, 0.95f);
    EXPECT_EQ(recorder->Plays()[0].clip, shoot);
    EXPECT_EQ(recorder->Plays()[1].clipName, "hit");
    EXPECT_FLOAT_EQ(recorder->Plays()[1].volume, 0.5f);
    EXPECT_FLOAT_EQ(recorder->Plays()[1].pitch, 1.05f);

    // A long session keeps the latest plays only, but counts them all.
    for (std::size_t i = 0; i < RecordingAudioOutput::MaxRecords + 10; ++i) {
        recorder->Play(shoot, 1.0f, static_cast<float>(i));
    }
    EXPECT_LE(recorder->Plays().size(), RecordingAudioOutput::MaxRecords);
    // The two plays from above plus MaxRecords + 10 from the loop. The null play is not in the
    // count.
    EXPECT_EQ(recorder->TotalPlays(), RecordingAudioOutput::MaxRecords + 12);
    // The loop's last index went in as the pitch, so this shows that the oldest records were
    // dropped and the newest kept.
    EXPECT_FLOAT_EQ(recorder->Plays().back().pitch, static_cast<float>(RecordingAudioOutput::MaxRecords + 9));
    recorder->Clear();
    EXPECT_TRUE(recorder->Plays().empty());
    EXPECT_EQ(recorder->TotalPlays(), 0u);

    // Installing another output routes plays there; null restores a fresh default.
    auto mixer = std::make_shared<Mixer>(44100);
    AudioOutput::SetCurrent(mixer);
    EXPECT_EQ(&AudioOutput::Current(), mixer.get());
    AudioOutput::SetCurrent(nullptr);
    EXPECT_NE(dynamic_cast<RecordingAudioOutput*>(&AudioOutput::Current()), nullptr);
    // `recorder` still holds the first recorder, so its address cannot have been reused and a
    // different pointer means a new object.
    EXPECT_NE(AudioOutput::CurrentShared(), recorder);
}

TEST_F(AudioOutputTest, TheMasterGainHoldsForEveryOutputInstalledAfterIt) {
    AudioOutput::SetMasterGain(0.0f);
    EXPECT_FLOAT_EQ(recorder->Gain(), 0.0f) << "the current output at once";
    auto mixer = std::make_shared<Mixer>(48000);
    AudioOutput::SetCurrent(mixer);  // the desktop opens its device after the first frame
    EXPECT_FLOAT_EQ(mixer->Gain(), 0.0f);
    AudioOutput::SetCurrent(nullptr);
    EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 0.0f);
    // The gain outlives a change of output, which is all TearDown does. It has to be back at 1 by
    // the end, or later tests would run muted.
    AudioOutput::SetMasterGain(1.0f);
    EXPECT_FLOAT_EQ(AudioOutput::Current().Gain(), 1.0f);
    // Nonsense reads as full volume rather than something odd.
    for (float bad : {-0.5f, 2.0f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
        AudioOutput::SetMasterGain(bad);
        EXPECT_FLOAT_EQ(AudioOutput::MasterGain(), 1.0f) << bad;
    }
}

TEST_F(AudioOutputTest, AudioSourcePlaysOneShotsAtItsCurrentPitchAndVolume) {
    Scene scene;
    SceneObject* object = scene.CreateObject("voice");
    AudioSource* voice = object->AddBehaviour<AudioSource>();
    EXPECT_FLOAT_EQ(voice->pitch, 1.0f);
    EXPECT_FLOAT_EQ(voice->volume, 1.0f);
    EXPECT_TRUE(voice->playOnAwake);
    // On by default, so it is switched off before the first step; otherwise the voice would go
    // through its start step with it on.
    voice->playOnAwake = false;
    scene.Step(1.0f / 60.0f);
    EXPECT_TRUE(recorder->Plays().empty()) << "nothing plays by itself";

    const ClipPtr shoot = MakeClip({0.1f}, 44100, "shoot");
    const ClipPtr down = MakeClip({0.1f}, 44100, "enemy_down");
    voice->pitch = 1.07f;
    // Pitch and volume are read at the moment of the call. The changes on the next lines must not
    // reach this play, which keeps 1.07 and 1.0.
    voice->PlayOneShot(shoot);
    voice->pitch = 1.0f;
    voice->volume = 0.8f;
    voice->PlayOneShot(down, 0.5f);
    voice->PlayOneShot(nullptr);
    ASSERT_EQ(recorder->Plays().size(), 2u);
    EXPECT_EQ(recorder->Plays()[0].clipName, "shoot");
    EXPECT_FLOAT_EQ(recorder->Plays()[0].pitch, 1.07f);
    EXPECT_FLOAT_EQ(recorder->Plays()[0].volume, 1.0f);
    EXPECT_EQ(recorder->Plays()[1].clipName, "enemy_down");
    EXPECT_FLOAT_EQ(recorder->Plays()[1].pitch, 1.0f);
    // The voice's volume times the call's own: 0.8 * 0.5.
    EXPECT_FLOAT_EQ(recorder->Plays()[1].volume, 0.4f);
}

TEST_F(AudioOutputTest, PlayOnAwakePlaysTheClipOnceInTheStartStep) {
    Scene scene;
    AudioSource* voice = scene.CreateObject("jingle")->AddBehaviour<AudioSource>();
    // The clip and pitch are set after the behaviour is added but before the first step, and that
    // is early enough: the play happens in that step with these values.
    voice->clip = MakeClip({0.1f}, 44100, "win");
    voice->pitch = 0.9f;
    EXPECT_TRUE(recorder->Plays().empty()) << "not in the creation step";
    scene.Step(1.0f / 60.0f);
    // The second step shows that the clip does not start again.
    scene.Step(1.0f / 60.0f);
    ASSERT_EQ(recorder->Plays().size(), 1u);
    EXPECT_EQ(recorder->Plays()[0].clipName, "win");
    EXPECT_FLOAT_EQ(recorder->Plays()[0].pitch, 0.9f);

    // No clip: the start step plays nothing.
    scene.CreateObject("empty")->AddBehaviour<AudioSource>();
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(recorder->Plays().size(), 1u);
}

// Through the real mixer, a pitch change after a one-shot has started leaves
// that one-shot alone: each cue keeps the pitch it started with.
TEST_F(AudioOutputTest, PitchChangesNeverBendOneShotsAlreadySounding) {
    auto mixer = std::make_shared<Mixer>(44100);
    AudioOutput::SetCurrent(mixer);
    Scene scene;
    AudioSource* voice = scene.CreateObject("voice")->AddBehaviour<AudioSource>();
    voice->playOnAwake = false;
    const std::vector<float> samples = Ramp(400, 0.4f);
    voice->PlayOneShot(MakeClip(samples));
    std::vector<float> first(100);
    // Moves the first one-shot 100 samples on, so that it is already sounding when the pitch
    // changes.
    mixer->Mix(first);
    voice->pitch = 2.0f;
    voice->PlayOneShot(MakeClip(std::vector<float>(10, 0.1f)));
    std::vector<float> second(400);
    mixer->Mix(second);
    for (std::size_t i = 0; i < 300; ++i) {
        // 10 samples at the new pitch of 2 last 5 frames. If the first one-shot had taken on the
        // new pitch, it would read samples 100, 102, 104 and drift away from the expected ramp at
        // once.
        const float other = i < 5 ? 0.1f : 0.0f;
        ASSERT_NEAR(second[i], samples[100 + i] + other, 1e-6f) << i;
    }
    // The 400-sample clip had 300 left after the first buffer, so it ends exactly here.
    EXPECT_EQ(second[300], 0.0f);
}

// --- the seven generated clips -------------------------------------------------

struct CueExpectation {
    const char* name;
    double minSeconds;
    double maxSeconds;
};

TEST(GeneratedSounds, EveryCueIsAShortCleanClipOfItsOwn) {
    // Shoot and hit repeat several times a second, so they must be very short;
    // the jingles last about a second.
    const CueExpectation cues[] = {
        {"shoot", 0.05, 0.2}, {"hit", 0.04, 0.15}, {"enemy_down", 0.15, 0.5}, {"hurt", 0.1, 0.5},
        {"draft", 0.3, 1.0},  {"win", 0.8, 1.6},   {"lose", 0.8, 1.6},
    };
    std::vector<ClipPtr> clips;
    for (const CueExpectation& cue : cues) {
        // The clips are build products, read from the build folder, so they must have been
        // generated before this test runs.
        const std::string path = std::string(MG_BINARY_DIR) + "/assets/sounds/" + cue.name + ".wav";
        const WavFile::ReadResult r = WavFile::Load(path);
        ASSERT_TRUE(r) << r.error << " (the sounds target makes the clips)";
        const AudioClip& clip = *r.clip;
        EXPECT_EQ(clip.Name(), cue.name);
        EXPECT_EQ(clip.SampleRate(), 44100) << cue.name;
        EXPECT_GE(clip.DurationSeconds(), cue.minSeconds) << cue.name;
        EXPECT_LE(clip.DurationSeconds(), cue.maxSeconds) << cue.name;

        // Summed in double, since a float total over tens of thousands of samples would lose
        // accuracy next to a limit of 0.005.
        double sum = 0.0;
        float peak = 0.0f;
        for (float s : clip.Samples()) {
            sum += s;
            peak = std::max(peak, std::fabs(s));
        }
        // Loud enough to hear, with headroom for the mixer to add cues together.
        EXPECT_GT(peak, 0.3f) << cue.name;
        EXPECT_LT(peak, 0.8f) << cue.name;
        // The mean should be near 0. An offset would eat into the headroom and add up when several
        // cues sound together.
        EXPECT_LT(std::fabs(sum / static_cast<double>(clip.FrameCount())), 0.005) << cue.name << " has a DC offset";
        // Starts and ends at rest: no click at either edge.
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LT(std::fabs(clip.Samples()[i]), 0.01f) << cue.name;
            EXPECT_LT(std::fabs(clip.Samples()[clip.FrameCount() - 1 - i]), 0.01f) << cue.name;
        }
        // Reached only when the clip has loaded, as a failed load ends the test, so clips[i]
        // belongs to cues[i] in the comparison below.
        clips.push_back(r.clip);
    }
    for (std::size_t i = 0; i < clips.size(); ++i) {
        for (std::size_t j = i + 1; j < clips.size(); ++j) {
            // Compares each pair once, 21 in all for seven clips, to catch two cues made from the
            // same sound.
            EXPECT_NE(clips[i]->Samples(), clips[j]->Samples()) << cues[i].name << " and " << cues[j].name;
        }
    }
}

}  // namespace
