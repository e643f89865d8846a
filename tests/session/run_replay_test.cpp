// Kept runs checked and played again: a bot's run verifies, any change to what
// it claims or to its inputs does not, another build's is refused unplayed, a
// replay jumps to a moment and lands where playing there would, and a second
// game in the process leaves the player's game exactly as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Scripts/DailyGarden.h"
#include "Scripts/GameManager.h"
#include "Scripts/HUD.h"
#include "Scripts/ReplayBar.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/Projectile.h"
#include "Scripts/EnemyBase.h"
#include "Scripts/PauseMenu.h"
#include "platform/ui/UIDrawList.h"
#include "platform/ui/UIRoot.h"
#include "platform/compose/DailyPar.h"
#include "platform/compose/GameSession.h"
#include "platform/compose/ReplayKeeper.h"
#include "platform/compose/RunReplay.h"
#include "platform/core/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "Scripts/AbilityDraft.h"
#include "tests/support/BotToTheEnd.h"
#include "tools/sim/ScreenPoints.h"
#include "tools/sim/SimBot.h"
#include "tools/sim/SimGame.h"
#include "tools/sim/SimRunner.h"

namespace {

// The bot plays one whole run of `seed`; the run as the game keeps it.
RunRecord BotRun(std::uint64_t seed) {
    SessionRecorder recorder;
    {
        sim::SimGame game(seed, sim::SimGame::DefaultFrameTime, &recorder);
        sim::Bot bot;
        sim::SimRunner runner(game, bot);
        runner.PlayRun(1);
    }
    std::optional<SessionRecording> session = SessionRecording::Decode(recorder.Bytes());
    EXPECT_TRUE(session);
    std::optional<RunRecord> run = KeepLastRun(*session);
    EXPECT_TRUE(run);
    return run ? *run : RunRecord{};
}

// Seed 1's bot run, made once: it wins in 1:19.
const RunRecord& WonRun() {
    static const RunRecord run = BotRun(1);
    return run;
}

std::string HeroAt(GameSession& session) {
    const PlayerController* hero = session.Game().hero.Get();
    if (!hero) return "none";
    const Vec3 p = hero->Object().Position();
    return std::to_string(p.x) + "," + std::to_string(p.y);
}

}  // namespace

TEST(RunVerify, ABotsRunVerifiesAndSaysWhatItCameTo) {
    const RunRecord& run = WonRun();
    EXPECT_TRUE(run.claim.won);
    EXPECT_EQ(run.claim.room, 10);
    EXPECT_EQ(run.buildId, RunBuildId());
    const VerifyResult result = VerifyRun(run.Encode());
    ASSERT_TRUE(result.Verified()) << result.why;
    EXPECT_EQ(result.found, run.claim);
    EXPECT_EQ(VerdictLine(result, true), "Verified: garden saved \u00b7 " + std::to_string(run.claim.coins) +
                                             " coins \u00b7 " + RunTime(run.claim.milliseconds));
}

TEST(RunVerify, AnyChangeToTheClaimOrTheInputsDoesNotVerify) {
    struct Case {
        const char* what;
        std::function<void(RunRecord&)> change;
        VerifyResult::Verdict verdict;
    };
    using V = VerifyResult::Verdict;
    const std::vector<Case> cases = {
        {"one coin more", [](RunRecord& r) { r.claim.coins += 1; }, V::DoesNotVerify},
        {"a room less", [](RunRecord& r) { r.claim.room -= 1; }, V::DoesNotVerify},
        {"lost, not won", [](RunRecord& r) { r.claim.won = false; }, V::DoesNotVerify},
        {"a second faster", [](RunRecord& r) { r.claim.milliseconds -= 1000; }, V::DoesNotVerify},
        {"begun a feed later", [](RunRecord& r) { r.feedsBefore += 1; }, V::DoesNotVerify},
        {"another seed", [](RunRecord& r) { r.session[5] ^= 1; }, V::DoesNotVerify},
        {"another build", [](RunRecord& r) { r.buildId = "0.9.0+0000000000/x86_64"; }, V::OtherBuild},
        {"a cut session", [](RunRecord& r) { r.session.resize(r.session.size() / 2); }, V::Damaged},
    };
    for (const Case& c : cases) {
        RunRecord run = WonRun();
        c.change(run);
        const VerifyResult result = VerifyRun(run.Encode());
        EXPECT_EQ(static_cast<int>(result.verdict), static_cast<int>(c.verdict)) << c.what << ": " << result.why;
    }
}

TEST(RunVerify, TheVerdictLines) {
    VerifyResult r;
    r.verdict = VerifyResult::Verdict::Verified;
    r.found = {false, 7, 41, 192'400};
    EXPECT_EQ(VerdictLine(r, true), "Verified: Room 7 \u00b7 41 coins \u00b7 3:12");
    r.verdict = VerifyResult::Verdict::OtherBuild;
    EXPECT_EQ(VerdictLine(r, true), "This run was recorded by another version of the game");
    r.verdict = VerifyResult::Verdict::DoesNotVerify;
    EXPECT_EQ(VerdictLine(r, false), "This run does not verify");
    r.verdict = VerifyResult::Verdict::Damaged;
    EXPECT_EQ(VerdictLine(r, true), "This link is damaged");
    EXPECT_EQ(VerdictLine(r, false), "This file is damaged");
    EXPECT_EQ(RunTime(0), "0:00");
    EXPECT_EQ(RunTime(59'999), "0:59");
    EXPECT_EQ(RunTime(3'725'000), "1:02:05");
}

TEST(RunVerify, ALaterRunOfASessionVerifiesFromTheSessionsStart) {
    // Two runs in one session: the second is kept, fast-forwarding the first.
    SessionRecorder recorder;
    {
        sim::SimGame game(5, sim::SimGame::DefaultFrameTime, &recorder);
        sim::Bot bot;
        sim::SimRunner runner(game, bot);
        runner.PlayRun(1);
        runner.PlayRun(2);
    }
    std::optional<RunRecord> run = KeepLastRun(*SessionRecording::Decode(recorder.Bytes()));
    ASSERT_TRUE(run);
    EXPECT_GT(run->feedsBefore, 1000u);
    EXPECT_TRUE(VerifyRun(run->Encode()).Verified());
}

TEST(RunPlayback, AJumpLandsWhereWatchingThereWould) {
    std::optional<LoadedRun> loaded = LoadRun(WonRun().Encode());
    ASSERT_TRUE(loaded);
    RunPlayback watched(*loaded);
    EXPECT_NEAR(watched.Length(), WonRun().claim.milliseconds / 1000.0, 0.5);
    // Watch 20 s at 4x in 1/60 s frames.
    watched.SetSpeed(4.0);
    while (watched.Position() < 20.0) ASSERT_TRUE(watched.Advance(1.0 / 60.0));
    const double at = watched.Position();
    const std::string seen = HeroAt(watched.Session());

    RunPlayback jumped(*loaded);
    jumped.Seek(50.0);
    jumped.Seek(at);  // back: from the start again
    EXPECT_DOUBLE_EQ(jumped.Position(), at);
    EXPECT_EQ(HeroAt(jumped.Session()), seen);
    // Paused, nothing moves; to the end, the run ends as it did.
    jumped.SetPaused(true);
    jumped.Advance(1.0);
    EXPECT_DOUBLE_EQ(jumped.Position(), at);
    jumped.Seek(1e9);
    EXPECT_TRUE(jumped.Finished());
    const GameManager* gm = jumped.Session().Game().gameManager.Get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->State(), GameState::Win);
    EXPECT_EQ(gm->RunCoins(), WonRun().claim.coins);
}

// At its start (made, or jumped back to) a replay shows the run begun, not the
// title screen nor the end panel of the session's run before it, and its
// clock is the run's: 0 where the run begins, the verdict's time at its end.
TEST(RunPlayback, ItsStartIsTheRunNotTheScreenBeforeIt) {
    SessionRecorder recorder;
    {
        sim::SimGame game(5, sim::SimGame::DefaultFrameTime, &recorder);
        sim::Bot bot;
        sim::SimRunner runner(game, bot);
        runner.PlayRun(1);
        runner.PlayRun(2);
    }
    const std::optional<RunRecord> second = KeepLastRun(*SessionRecording::Decode(recorder.Bytes()));
    ASSERT_TRUE(second);
    for (const RunRecord& record : {WonRun(), *second}) {
        const std::string which = std::to_string(record.feedsBefore) + " feeds before the run";
        RunPlayback playback(*LoadRun(record.Encode()));
        GameSession& made = playback.Session();
        ASSERT_TRUE(made.Game().gameManager.Get());
        EXPECT_EQ(made.Game().gameManager->State(), GameState::Playing) << "made, " << which;
        EXPECT_EQ(playback.Position(), 0.0) << which;
        EXPECT_NEAR(playback.Length(), record.claim.milliseconds / 1000.0, 0.002) << which;
        const double begun = made.GetScene().GetClock().TimeDouble();
        playback.Seek(12.0);
        EXPECT_NEAR(playback.Session().GetScene().GetClock().TimeDouble() - begun, playback.Position(), 1e-4) << which;
        playback.Seek(0.0);
        GameSession& back = playback.Session();
        ASSERT_TRUE(back.Game().gameManager.Get());
        EXPECT_EQ(back.Game().gameManager->State(), GameState::Playing) << "jumped back, " << which;
        EXPECT_EQ(playback.Position(), 0.0) << which;
        EXPECT_NEAR(back.GetScene().GetClock().TimeDouble(), begun, 1e-6) << which;
    }
}

// What draws the replay and what the host lays over it stay through a jump
// back, which makes the game again.
TEST(RunPlayback, AJumpBackKeepsTheRendererAndWhatTheHostAdded) {
    struct Counting final : FrameRenderer {
        void Render(DrawList&, int, int) override {}
        int LastDrawCalls() const override { return 0; }
        std::vector<std::uint8_t> ReadPixels(int, int) const override { return {}; }
    };
    int dressed = 0;
    GameSession* last = nullptr;
    RunPlayback playback(*LoadRun(WonRun().Encode()), nullptr, {}, nullptr, [&](GameSession& s) {
        ++dressed;
        last = &s;
        s.GetScene().CreateObject("HostsStrip");
    });
    EXPECT_EQ(dressed, 1);
    auto owned = std::make_unique<Counting>();
    const FrameRenderer* renderer = owned.get();
    playback.Session().SetRenderer(std::move(owned));
    playback.Seek(40.0);
    EXPECT_EQ(dressed, 1);  // forward: the same game
    playback.Seek(10.0);    // back: a new game
    EXPECT_EQ(dressed, 2);
    EXPECT_EQ(last, &playback.Session());
    EXPECT_EQ(playback.Session().Renderer(), renderer);
    int strips = 0;
    for (const SceneObject* o : playback.Session().GetScene().Objects()) strips += o->Name() == "HostsStrip";
    EXPECT_EQ(strips, 1);
}

// Seed 45's bot falls in room 6 to a flower's spit while a weed presses on
// him: the last moments ring the spit (and its flower before it flies), not
// the weed, though the weed is the enemy nearest him as he falls.
TEST(RunPlayback, TheLastMomentsRingWhatDealtTheBlowNotWhatIsNearest) {
    const RunRecord run = BotRun(45);
    ASSERT_FALSE(run.claim.won);
    std::optional<LoadedRun> loaded = LoadRun(run.Encode());
    ASSERT_TRUE(loaded);
    RunPlayback playback(*loaded);
    playback.Seek(playback.Length() - ReplayKeeper::LastMomentsSeconds);
    const PlayerHealth::Blow blow = playback.LastBlow();
    ASSERT_EQ(blow.by, PlayerHealth::Blow::By::Shot);
    EXPECT_EQ(blow.enemy, GameFeedback::Enemy::Spitter);
    EXPECT_NEAR(playback.Position(), playback.Length() - ReplayKeeper::LastMomentsSeconds, 0.05);
    playback.SetSpeed(0.5);
    int onShooter = 0, onShot = 0;
    std::optional<Vec3> ringed;
    for (bool more = true; more;) {
        more = playback.Advance(1.0 / 60.0);
        GameSession& game = playback.Session();
        const PlayerHealth::Blow named = playback.LastBlow();
        ringed = WhereTheBlowIs(named, game.GetScene().GetClock().TimeDouble());
        if (!ringed) continue;
        for (const Ref<EnemyBase>& e : EnemyBase::All)
            if (e.Get() && e->Object().Id() == named.shooter && *ringed == e->Object().Position()) ++onShooter;
        for (const Ref<Projectile>& p : Projectile::Pool())
            if (p.Get() && p->Object().Id() == named.source && p->Object().ActiveSelf() && *ringed == p->Object().Position())
                ++onShot;
    }
    EXPECT_GT(onShooter, 0);
    EXPECT_GT(onShot, 0);
    ASSERT_TRUE(ringed);
    EXPECT_TRUE(*ringed == blow.at);
    // The enemy nearest the fallen hero is a weed, elsewhere.
    const Vec3 hero = playback.Session().Game().hero->Object().Position();
    const EnemyBase* nearest = nullptr;
    float best = 1e9f;
    for (const Ref<EnemyBase>& e : EnemyBase::All)
        if (e.Get() && e->IsAlive()) {
            const float d = (e->Object().Position() - hero).Magnitude() - e->HitRadius;
            if (d < best) best = d, nearest = e.Get();
        }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->FeedbackKind(), GameFeedback::Enemy::Weed);
    EXPECT_GT((nearest->Object().Position() - *ringed).Magnitude(), 0.3f);
}

TEST(SideGame, ThePlayersGameGoesOnAsIfNothingHadHappened) {
    // Two copies of seed 3's bot session, one interrupted half-way by a
    // verification and a replay in the same process: they end the same.
    const std::vector<std::uint8_t> record = WonRun().Encode();  // made first: a bot run is a game of its own
    auto play = [&record](bool interrupt) {
        sim::SimGame game(3, sim::SimGame::DefaultFrameTime);
        sim::Bot bot;
        sim::SimRunner runner(game, bot);
        runner.StartRun();
        for (int i = 0; i < 3000; ++i) runner.StepOnce();
        if (interrupt) {
            EXPECT_TRUE(VerifyRun(record).Verified());
            RunPlayback replay(*LoadRun(record));
            replay.Seek(30.0);
            EXPECT_GE(PlayDailyPar(DailyGarden::SeedFor(20261225)).room, 1);
        }
        for (int i = 0; i < 3000; ++i) runner.StepOnce();
        return game.Session().DebugJson() + " " + std::to_string(MetaSave::TotalCoins());
    };
    EXPECT_EQ(play(true), play(false));
}

TEST(DailyGarden, TheBotsParIsTheSameEveryTime) {
    const std::uint64_t seed = DailyGarden::SeedFor(20261225);
    const DailyPar first = PlayDailyPar(seed);
    const DailyPar again = PlayDailyPar(seed);
    EXPECT_GE(first.room, 1);
    EXPECT_EQ(first.room, again.room);
    EXPECT_EQ(first.won, again.won);
    EXPECT_EQ(first.coins, again.coins);
}

TEST(ReplayKeeper, TheBotsParIsPlayedOnceTheTitleIsUpAndItsLineIsThereFromTheSecondFrame) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    ResetGameStatics();
    const int day = DailyGarden::Today();
    int played = 0;
    ReplayKeeper::HostActions actions;
    actions.daily = [](std::uint64_t, int) {};
    actions.par = [&played](std::uint64_t) {
        ++played;
        DailyPar par;
        par.room = 4;
        return par;
    };
    ReplayKeeper keeper(actions, {}, nullptr);
    {
        GameSession session({}, nullptr, 7);
        keeper.Attach(session);
        auto botLine = [&session] {
            bool found = false;
            session.GetScene().ForEachBehaviour<Text>([&found](Text& t) {
                found = found || t.text.find("Bot reached Room 4") != std::string::npos;
            });
            return found;
        };
        InputSnapshot input;
        input.screenWidth = 1280;
        input.screenHeight = 720;
        // The first frame is the title's alone.
        EXPECT_TRUE(keeper.DailyParDue());
        session.StepExactly(1.0f / 60.0f, input);
        keeper.AfterStep();
        EXPECT_EQ(played, 0);
        EXPECT_FALSE(botLine());
        // By the second frame's draw the par is played, kept and on the title.
        session.StepExactly(1.0f / 60.0f, input);
        keeper.AfterStep();
        EXPECT_EQ(played, 1);
        EXPECT_FALSE(keeper.DailyParDue());
        EXPECT_EQ(DailyGarden::BotRoom(day), 4);
        EXPECT_TRUE(botLine());
        // Once only, and kept for the day: a later title plays no other.
        for (int i = 0; i < 5; ++i) {
            session.StepExactly(1.0f / 60.0f, input);
            keeper.AfterStep();
        }
        keeper.Detach();
        GameSession again({}, nullptr, 8);
        keeper.Attach(again);
        for (int i = 0; i < 3; ++i) {
            again.StepExactly(1.0f / 60.0f, input);
            keeper.AfterStep();
        }
        EXPECT_EQ(played, 1);
        keeper.Detach();
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}

TEST(ReplayKeeper, ADailyGardensRunIsKeptVerifiesAndCountsForTheDay) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    ResetGameStatics();
    const int day = DailyGarden::Today();
    std::string kept;
    ReplayKeeper::HostActions actions;
    actions.daily = [](std::uint64_t, int) {};
    actions.par = [](std::uint64_t seed) -> std::optional<DailyPar> { return PlayDailyPar(seed); };
    actions.keep = [&kept](const RunRecord& r, const std::vector<std::uint8_t>&) {
        kept = r.Daily() ? RunText::IsoDate(r.dailyDate) : "not daily";
        return "Saved";
    };
    ReplayKeeper keeper(actions, {}, nullptr);
    {
        GameSession session({}, nullptr, DailyGarden::SeedFor(day));
        keeper.AttachDaily(session, day);
        GameManager* gm = session.Game().gameManager.Get();
        ASSERT_TRUE(gm);
        EXPECT_EQ(gm->State(), GameState::Playing);
        PlayToTheEnd(session, keeper);
        ASSERT_TRUE(gm->State() == GameState::GameOver || gm->State() == GameState::Win);
        ASSERT_TRUE(keeper.LastRun());
        const RunRecord& run = *keeper.LastRun();
        EXPECT_EQ(run.dailyDate, day);
        EXPECT_EQ(run.feedsBefore, 0u);
        const VerifyResult result = VerifyRun(run.Encode());
        EXPECT_TRUE(result.Verified()) << result.why;
        EXPECT_EQ(DailyGarden::BestRoom(day), run.claim.won ? DailyGarden::SavedGarden : run.claim.room);
        EXPECT_GT(DailyGarden::BotRoom(day), 0);
        // Watching it again leaves the ended run on its end panel.
        EXPECT_TRUE(keeper.WatchLast(false));
        EXPECT_TRUE(keeper.Watching());
        EXPECT_NE(&keeper.Shown(session), &session);
        InputSnapshot back;
        back.navigation.back = true;
        keeper.Step(1.0f / 60.0f, back);
        EXPECT_FALSE(keeper.Watching());
        EXPECT_EQ(gm->State(), run.claim.won ? GameState::Win : GameState::GameOver);
        keeper.Detach();
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}

TEST(DailyGarden, TheBotsRecordedRunsVerifyOnlyOnTheirOwnGarden) {
    const int day = 20261225;
    struct Case {
        const char* what;
        std::uint64_t seed;
        int dailyDate;     // as played
        int claimedDate;   // as the record says
        bool verifies;
    };
    const std::vector<Case> cases = {
        {"the day's garden", DailyGarden::SeedFor(day), day, day, true},
        {"an ordinary run begun with PLAY", 5, 0, 0, true},
        {"the day's garden said to be the next day's", DailyGarden::SeedFor(day), day, day + 1, false},
        {"a daily garden's run on another seed", 5, day, day, false},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> bytes;
        const DailyPar par = PlayBotRun(c.seed, c.dailyDate, bytes);
        std::optional<RunRecord> record = RunRecord::Decode(bytes);
        ASSERT_TRUE(record) << c.what;
        EXPECT_EQ(record->claim.room, par.room) << c.what;
        EXPECT_EQ(record->claim.coins, par.coins) << c.what;
        record->dailyDate = c.claimedDate;
        const VerifyResult result = VerifyRun(record->Encode());
        EXPECT_EQ(result.Verified(), c.verifies) << c.what << ": " << result.why;
    }
    // The par is the recorded run's end.
    std::vector<std::uint8_t> bytes;
    const DailyPar recorded = PlayBotRun(DailyGarden::SeedFor(day), day, bytes);
    const DailyPar par = PlayDailyPar(DailyGarden::SeedFor(day));
    EXPECT_EQ(recorded.room, par.room);
    EXPECT_EQ(recorded.coins, par.coins);
}

TEST(ReplayKeeper, TheDailyGardenTakesTheHostsSessionsPlace) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    ResetGameStatics();
    const int day = DailyGarden::Today();
    bool parReady = false;
    int parsPlayed = 0;
    ReplayKeeper::HostActions actions;
    actions.par = [&](std::uint64_t seed) -> std::optional<DailyPar> {
        if (!parReady) return std::nullopt;
        ++parsPlayed;
        return PlayDailyPar(seed);
    };
    std::unique_ptr<GameSession> slot = std::make_unique<GameSession>(SoundClips{}, nullptr, 7);
    ReplayKeeper* keeperAt = nullptr;
    actions.daily = [&](std::uint64_t seed, int date) { keeperAt->StartDaily(slot, seed, date, nullptr); };
    ReplayKeeper keeper(actions, {}, nullptr);
    keeperAt = &keeper;
    keeper.Attach(*slot);
    // A host that would rather play the par later sees no bot on the title
    // yet, past the frames after which the par is due.
    InputSnapshot idle;
    for (int i = 0; i < 4; ++i) {
        slot->StepExactly(1.0f / 60.0f, idle);
        keeper.AfterStep();
    }
    EXPECT_EQ(DailyGarden::BotRoom(day), 0);
    EXPECT_EQ(parsPlayed, 0);
    parReady = true;
    keeper.RefreshDaily();
    const int bot = DailyGarden::BotRoom(day);
    EXPECT_GT(bot, 0);

    std::vector<std::string> calls;
    const GameSession* old = slot.get();
    keeper.StartDaily(slot, DailyGarden::SeedFor(day), day, [&](bool before) {
        calls.push_back(before ? (slot.get() == old ? "before, old" : "before, other")
                               : (slot && slot.get() != nullptr ? "after, made" : "after, none"));
    });
    EXPECT_EQ(calls, (std::vector<std::string>{"before, old", "after, made"}));
    ASSERT_TRUE(slot);
    GameManager* gm = slot->Game().gameManager.Get();
    ASSERT_TRUE(gm);
    EXPECT_EQ(gm->State(), GameState::Playing);  // the run begins at once
    // The new session is recorded: its run, ended, is the day's and verifies.
    PlayToTheEnd(*slot, keeper);
    ASSERT_TRUE(keeper.LastRun());
    EXPECT_EQ(keeper.LastRun()->dailyDate, day);
    const VerifyResult result = VerifyRun(keeper.LastRun()->Encode());
    EXPECT_TRUE(result.Verified()) << result.why;
    EXPECT_GE(DailyGarden::BestRoom(day), 1);
    // The par was played once for the day, and kept.
    EXPECT_EQ(parsPlayed, 1);
    EXPECT_EQ(DailyGarden::BotRoom(day), bot);
    keeper.Detach();
    slot.reset();
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}

// The end panel's "See the last moments" after two of the daily garden bot's
// losses where the enemy nearest the fallen hero is a weed that did not strike:
// the ring the player sees is on what did, all through the moments.
TEST(ReplayKeeper, TheLastMomentsRingWhatStruckTheHeroNotTheNearestEnemy) {
    struct Case {
        int day;
        PlayerHealth::Blow::By by;
        GameFeedback::Enemy dealer;
    };
    using By = PlayerHealth::Blow::By;
    using Kind = GameFeedback::Enemy;
    for (const Case c : {Case{20261215, By::Shot, Kind::Spitter}, Case{20261209, By::Contact, Kind::Beetle}}) {
        MemoryPreferences store;
        Preferences::SetCurrent(&store);
        ResetGameStatics();
        ReplayKeeper keeper({}, {}, nullptr);
        GameSession session({}, nullptr, DailyGarden::SeedFor(c.day));
        keeper.AttachDaily(session, c.day);
        PlayToTheEnd(session, keeper);
        ASSERT_TRUE(keeper.LastRun()) << c.day;
        ASSERT_FALSE(keeper.LastRun()->claim.won) << c.day;
        ASSERT_TRUE(keeper.WatchLast(true)) << c.day;
        RunPlayback& playback = *keeper.Playback();
        const PlayerHealth::Blow first = playback.LastBlow();
        EXPECT_EQ(first.by, c.by) << c.day;
        EXPECT_EQ(first.enemy, c.dealer) << c.day;
        int onSource = 0, frames = 0;
        InputSnapshot none;
        none.screenWidth = 1280;
        none.screenHeight = 720;
        while (!playback.Finished() && frames < 60 * 20) {
            keeper.Step(1.0f / 60.0f, none);
            ++frames;
            const PlayerHealth::Blow named = playback.LastBlow();
            const double now = playback.Session().GetScene().GetClock().TimeDouble();
            ASSERT_EQ(keeper.Ringed().has_value(), WhereTheBlowIs(named, now).has_value()) << c.day;
            if (!keeper.Ringed()) continue;
            for (const Ref<EnemyBase>& e : EnemyBase::All)
                if (e.Get() && e->IsAlive() && (e->Object().Id() == named.source || e->Object().Id() == named.shooter) &&
                    *keeper.Ringed() == e->Object().Position())
                    ++onSource;
            for (const Ref<Projectile>& p : Projectile::Pool())
                if (p.Get() && p->Object().ActiveSelf() && p->Object().Id() == named.source &&
                    *keeper.Ringed() == p->Object().Position())
                    ++onSource;
        }
        EXPECT_TRUE(playback.Finished()) << c.day;
        EXPECT_GT(onSource, frames / 2) << c.day;
        // At the end the ring is off the weed nearest the hero.
        ASSERT_TRUE(keeper.Ringed()) << c.day;
        const Vec3 hero = playback.Session().Game().hero->Object().Position();
        const EnemyBase* nearest = nullptr;
        float best = 1e9f;
        for (const Ref<EnemyBase>& e : EnemyBase::All)
            if (e.Get() && e->IsAlive()) {
                const float d = (e->Object().Position() - hero).Magnitude() - e->HitRadius;
                if (d < best) best = d, nearest = e.Get();
            }
        ASSERT_NE(nearest, nullptr) << c.day;
        EXPECT_EQ(nearest->FeedbackKind(), Kind::Weed) << c.day;
        EXPECT_GT((nearest->Object().Position() - *keeper.Ringed()).Magnitude(), 0.3f) << c.day;
        if (c.by == By::Shot) EXPECT_TRUE(*keeper.Ringed() == playback.LastBlow().at) << c.day;
        keeper.StopWatching();
        keeper.Detach();
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}

namespace {

// The end panel as it shows: the ribbon, the figures and which buttons are up.
struct EndPanelSeen {
    bool ribbon = false;
    std::string figures;
    std::vector<std::string> buttons;
};

EndPanelSeen EndPanelOf(GameSession& session) {
    EndPanelSeen seen;
    const HUD* hud = session.Game().hud.Get();
    const SceneObject* end = hud ? hud->EndPanel() : nullptr;
    if (end == nullptr || !end->ActiveInHierarchy()) return seen;
    seen.ribbon = hud->NewBestRibbon() && hud->NewBestRibbon()->ActiveInHierarchy();
    seen.figures = hud->EndStats() ? hud->EndStats()->text : "";
    for (const SceneObject* child : end->Children())
        if (child->ActiveInHierarchy() && child->GetBehaviour<Button>())
            for (const SceneObject* part : child->Children())
                if (const Text* label = part->GetBehaviour<Text>()) seen.buttons.push_back(label->text);
    return seen;
}

}  // namespace

// A lost daily run of a fresh store: the player's own end panel is the
// designed one (a record, the lifetime figures, Play Again and Main Menu); the
// same panel inside its replay claims nothing for the watcher and offers no
// press the replay cannot take, and the player's panel is as it was after.
// The last moments play at half speed and the strip says so, lighting no key.
TEST(ReplayKeeper, AReplaysEndPanelClaimsNoProgressAndItsStripShowsTheRealSpeed) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    ResetGameStatics();
    {
        ReplayKeeper keeper({}, {}, nullptr);
        const int day = 20261209;
        GameSession session({}, nullptr, DailyGarden::SeedFor(day));
        keeper.AttachDaily(session, day);
        PlayToTheEnd(session, keeper);
        ASSERT_TRUE(keeper.LastRun());
        ASSERT_FALSE(keeper.LastRun()->claim.won);
        const EndPanelSeen live = EndPanelOf(session);
        EXPECT_TRUE(live.ribbon);
        EXPECT_NE(live.figures.find("Best room ever: "), std::string::npos) << live.figures;
        EXPECT_NE(live.figures.find("Lifetime coins: "), std::string::npos) << live.figures;
        EXPECT_EQ(live.buttons, (std::vector<std::string>{"Play Again", "Main Menu"}));

        InputSnapshot frame;
        frame.screenWidth = 1280;
        frame.screenHeight = 720;
        for (const bool moments : {false, true}) {
            ASSERT_TRUE(keeper.WatchLast(moments));
            RunPlayback& playback = *keeper.Playback();
            ASSERT_TRUE(keeper.Bar());
            struct Speed {
                int upPresses;
                int lit;
                const char* says;
            };
            const std::vector<Speed> speeds = moments ? std::vector<Speed>{{0, 0, " \u00b7 0.5\u00d7"}, {1, 2, ""}}
                                                      : std::vector<Speed>{{0, 1, ""}, {1, 2, ""}, {2, 4, ""}};
            for (const Speed& s : speeds) {
                for (int i = 0; i < s.upPresses; ++i) {
                    InputSnapshot up = frame;
                    up.navigation.up = true;
                    keeper.Step(0.0f, up);
                }
                keeper.Step(0.0f, frame);
                const std::string line = keeper.Bar()->TimeText();
                EXPECT_EQ(keeper.Bar()->LitSpeed(), s.lit) << moments << " " << line;
                const auto clock = [](double seconds) { return RunTime(static_cast<std::int64_t>(seconds * 1000.0)); };
                EXPECT_EQ(line, clock(playback.Position()) + " / " + clock(playback.Length()) + s.says) << moments;
                playback.SetSpeed(moments ? 0.5 : 1.0);
            }
            // The end, as watching there shows it.
            while (!playback.Finished()) keeper.Step(1.0f / 15.0f, frame);
            keeper.Step(1.0f / 15.0f, frame);
            const EndPanelSeen watched = EndPanelOf(playback.Session());
            EXPECT_FALSE(watched.ribbon) << moments;
            EXPECT_EQ(watched.figures, live.figures.substr(0, live.figures.find("\nBest room ever"))) << moments;
            const std::vector<std::string> watchersOwn{"Watch again", "Back"};
            EXPECT_EQ(watched.buttons, watchersOwn) << moments;
            // Jumped back and to the end again, the same.
            playback.Seek(0.0);
            playback.Seek(playback.Length());
            keeper.Step(0.0f, frame);
            const EndPanelSeen again = EndPanelOf(playback.Session());
            EXPECT_FALSE(again.ribbon) << moments;
            EXPECT_EQ(again.figures, watched.figures) << moments;
            EXPECT_EQ(again.buttons, watchersOwn) << moments;
            keeper.StopWatching();
            const EndPanelSeen after = EndPanelOf(session);
            EXPECT_EQ(after.ribbon, live.ribbon);
            EXPECT_EQ(after.figures, live.figures);
            EXPECT_EQ(after.buttons, live.buttons);
        }
        keeper.Detach();
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}

namespace {

bool Below(const SceneObject* o, const SceneObject* top) {
    for (; o; o = o->Parent())
        if (o == top) return true;
    return false;
}

// The strip's focus ring as the watcher's screen draws it: the box round its
// outer band's drawn items, or nothing when none is drawn.
std::optional<ScreenRect> FocusRingDrawn(RunPlayback& playback, int width, int height) {
    const UIDrawList list = playback.Session().Game().uiRoot->BuildDrawList(width, height);
    std::optional<ScreenRect> ring;
    for (const UIDrawItem& item : list.Items()) {
        if (item.object == nullptr || item.object->Name() != "RingOuter" || !(item.color == UIRoot::FocusRingColor))
            continue;
        const ScreenRect& r = item.rect;
        ring = ring ? ScreenRect{std::min(ring->x0, r.x0), std::min(ring->y0, r.y0), std::max(ring->x1, r.x1),
                                 std::max(ring->y1, r.y1)}
                    : r;
    }
    return ring;
}

// A ring round `key`, close to it.
void ExpectRingRound(const std::optional<ScreenRect>& ring, const ScreenRect& key, const std::string& what) {
    ASSERT_TRUE(ring.has_value()) << what;
    ASSERT_GT(key.Width(), 0.0f) << what;
    EXPECT_LT(ring->x0, key.x0) << what;
    EXPECT_LT(ring->y0, key.y0) << what;
    EXPECT_GT(ring->x1, key.x1) << what;
    EXPECT_GT(ring->y1, key.y1) << what;
    EXPECT_LT(ring->Width(), key.Width() + 20.0f) << what;
    EXPECT_LT(ring->Height(), key.Height() + 20.0f) << what;
}

InputSnapshot ClickAt(InputSnapshot frame, Vec2 at, bool down) {
    frame.mousePresent = true;
    frame.mousePosition = at;
    frame.mouseDown = frame.mouseHeld = down;
    frame.mouseUp = !down;
    return frame;
}

}  // namespace

// While a run is watched the player sees only controls that work: the
// replayed game's pause button is not drawn (its presses are the recorded
// ones), the ring of the last moments never covers the end panel, and the
// panel offers "Watch again" and "Back", which work by click and by key. Keys
// and a pad show a focus ring on what confirm presses, as everywhere else,
// until a touch or a click.
TEST(ReplayKeeper, AWatcherSeesOnlyControlsThatWorkAndTheKeysShowWhereTheyAre) {
    MemoryPreferences store;
    Preferences::SetCurrent(&store);
    ResetGameStatics();
    {
        ReplayKeeper keeper({}, {}, nullptr);
        const int day = 20261209;
        GameSession session({}, nullptr, DailyGarden::SeedFor(day));
        keeper.AttachDaily(session, day);
        PlayToTheEnd(session, keeper);
        ASSERT_TRUE(keeper.LastRun());
        ASSERT_FALSE(keeper.LastRun()->claim.won);
        constexpr int W = 1280, H = 720;
        InputSnapshot frame;
        frame.screenWidth = W;
        frame.screenHeight = H;
        const auto toTheEnd = [&](RunPlayback& playback, int* pauseFrames, int* ringFrames) {
            for (int i = 0; i < 60 * 120 && !playback.Finished(); ++i) {
                keeper.Step(1.0f / 30.0f, frame);
                const UIDrawList list = playback.Session().Game().uiRoot->BuildDrawList(W, H);
                const SceneObject* pause = playback.Session().Game().pauseMenu->PauseButtonRoot();
                if (pauseFrames && pause->ActiveInHierarchy()) {
                    ++*pauseFrames;
                    for (const UIDrawItem& item : list.Items())
                        if (Below(item.object, pause)) EXPECT_EQ(item.color.a, 0.0f) << item.object->Name();
                }
                if (ringFrames) *ringFrames += keeper.Bar()->RingShown();
            }
            keeper.Step(1.0f / 30.0f, frame);
            playback.Session().Game().uiRoot->Layout(W, H);
        };
        const auto endUp = [](RunPlayback& playback) {
            return playback.Session().Game().hud->EndPanel()->ActiveInHierarchy();
        };

        ASSERT_TRUE(keeper.WatchLast(true));
        RunPlayback& moments = *keeper.Playback();
        int pauseFrames = 0, ringFrames = 0;
        toTheEnd(moments, &pauseFrames, &ringFrames);
        EXPECT_GT(pauseFrames, 30) << "the pause button was up in the replayed game";
        EXPECT_GT(ringFrames, 30) << "the ring followed the blow";
        ASSERT_TRUE(endUp(moments));
        EXPECT_FALSE(keeper.Bar()->RingShown()) << "the ring is not drawn over the end panel";
        EXPECT_TRUE(keeper.Ringed().has_value()) << "what dealt the blow is still known";
        EXPECT_EQ(EndPanelOf(moments.Session()).buttons, (std::vector<std::string>{"Watch again", "Back"}));
        EXPECT_FALSE(FocusRingDrawn(moments, W, H)) << "no keys used yet";

        // "Watch again" by click, then by Enter (the focus is on it), plays
        // the moments again; "Back" by click leaves.
        const Vec2 again = keeper.Bar()->RectOf(ReplayBar::Zone::WatchAgain).Center();
        keeper.Step(0.0f, ClickAt(frame, again, true));
        keeper.Step(0.0f, ClickAt(frame, again, false));
        EXPECT_FALSE(endUp(moments));
        EXPECT_FALSE(moments.Paused());
        EXPECT_NEAR(moments.Position(), moments.Length() - ReplayKeeper::LastMomentsSeconds, 0.1);
        EXPECT_EQ(moments.Speed(), 0.5);
        toTheEnd(moments, nullptr, nullptr);
        ASSERT_TRUE(endUp(moments));
        InputSnapshot enter = frame;
        enter.navigation.confirm = true;
        keeper.Step(0.0f, enter);
        EXPECT_FALSE(endUp(moments));
        EXPECT_FALSE(moments.Paused());
        EXPECT_NEAR(moments.Position(), moments.Length() - ReplayKeeper::LastMomentsSeconds, 0.1);
        toTheEnd(moments, nullptr, nullptr);
        ASSERT_TRUE(endUp(moments));
        ExpectRingRound(FocusRingDrawn(moments, W, H), keeper.Bar()->RectOf(ReplayBar::Zone::WatchAgain),
                        "keys at the end: the ring on Watch again");
        const Vec2 back = keeper.Bar()->RectOf(ReplayBar::Zone::Leave).Center();
        keeper.Step(0.0f, ClickAt(frame, back, true));
        EXPECT_FALSE(keeper.Watching());

        // The whole run: the ring shows with the first key, round Pause, and
        // goes with a touch.
        ASSERT_TRUE(keeper.WatchLast(false));
        RunPlayback& whole = *keeper.Playback();
        keeper.Step(1.0f / 30.0f, frame);
        EXPECT_FALSE(FocusRingDrawn(whole, W, H));
        InputSnapshot up = frame;
        up.navigation.up = true;
        keeper.Step(1.0f / 30.0f, up);
        EXPECT_EQ(whole.Speed(), 2.0);
        ExpectRingRound(FocusRingDrawn(whole, W, H), keeper.Bar()->RectOf(ReplayBar::Zone::Pause), "after Up");
        InputSnapshot touch = frame;
        touch.touches = {{3, TouchPhase::Began, {W * 0.5f, H * 0.5f}}};
        keeper.Step(1.0f / 30.0f, touch);
        EXPECT_FALSE(FocusRingDrawn(whole, W, H)) << "a touch hides it";
        keeper.StopWatching();
        keeper.Detach();
    }
    Preferences::SetCurrent(nullptr);
    ResetGameStatics();
}
