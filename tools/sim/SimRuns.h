#pragma once
// The simulator's side of kept runs: --save-run writes the last run a bot
// played as a .mossglade-run (and --link prints its link and length),
// --verify checks one the way the game does before it plays it.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <span>
#include <string>
#include <vector>

#include "platform/compose/RunPacking.h"
#include "platform/compose/RunRecord.h"
#include "platform/compose/RunReplay.h"
#include "platform/core/Terminal.h"
#include "platform/storage/SafeFile.h"

namespace sim {

inline void PrintLink(FILE* out, const std::vector<std::uint8_t>& bytes, int dailyDate) {
    const std::string fragment = RunPacking::LinkFragment(bytes, dailyDate);
    std::fprintf(out, "link: #%s\n", fragment.c_str());
    std::fprintf(out, "record %zu bytes, packed %zu bytes, fragment %zu characters\n", bytes.size(),
                 RunPacking::Pack(bytes).size(), fragment.size() + 1);
}

// 0 written, 1 not (no run ended, or the file could not be written).
inline int SaveRun(const std::vector<std::uint8_t>& sessionBytes, const std::string& path, bool link, FILE* report) {
    std::string why;
    const std::optional<SessionRecording> session = SessionRecording::Decode(sessionBytes, &why);
    std::optional<RunRecord> run = session ? KeepLastRun(*session) : std::nullopt;
    if (!run) {
        Terminal::Say("no run ended, so there is none to save" + (why.empty() ? std::string() : ": " + why));
        return 1;
    }
    const std::vector<std::uint8_t> bytes = run->Encode();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        Terminal::Say("could not write the run to " + path);
        return 1;
    }
    std::fprintf(report, "saved the last run (%s, room %d, %d coins, %s) to %s\n", run->claim.won ? "won" : "lost",
                 run->claim.room, run->claim.coins, RunTime(run->claim.milliseconds).c_str(), path.c_str());
    if (link) PrintLink(report, bytes, run->dailyDate);
    return 0;
}

// A file holding a record, or a link ("...#run=..."): prints the verdict.
// 0 verified, 1 not, 2 unreadable.
inline int VerifyFile(const std::string& path, bool anyBuild, bool link) {
    const FileRead file = ReadRegularFile(path, RunRecord::MaxBytes * 2);
    if (file.status != FileStatus::Ok) {
        Terminal::Say("cannot read the run " + file.message);
        return 2;
    }
    std::vector<std::uint8_t> bytes(file.bytes.begin(), file.bytes.end());
    bool fromLink = false;
    if (!file.bytes.starts_with("MGRUN")) {
        // Not a record: perhaps a link someone pasted into a file.
        std::string text = file.bytes;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
        if (std::optional<std::vector<std::uint8_t>> fromText = RunPacking::RecordFromLink(text)) {
            bytes = std::move(*fromText);
            fromLink = true;
        } else if (text.find("run=") != std::string::npos) {
            fromLink = true;
        }
    }
    const VerifyResult result = VerifyRun(bytes, anyBuild);
    std::string line = VerdictLine(result, fromLink);
    if (std::optional<RunRecord> record = RunRecord::Decode(bytes); record && record->Daily())
        line += " \u00b7 daily garden of " + RunText::IsoDate(record->dailyDate);
    std::printf("%s\n", line.c_str());
    std::printf("checked in %.1f ms%s%s\n", result.milliseconds, result.why.empty() ? "" : "; ", result.why.c_str());
    if (link) PrintLink(stdout, bytes, 0);
    return result.Verified() ? 0 : 1;
}

}  // namespace sim
