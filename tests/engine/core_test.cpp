// The engine core: frame order, lifetime and references, routines, the clock,
// placement, events and the shared random source.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/Event.h"
#include "platform/core/Random.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "support/SceneStepper.h"

namespace {

// Appends "name:hook" to a shared log, so the order of hooks is asserted whole.
class Trace : public Behaviour {
public:
    // The log is kept as a pointer, so the traces of one test write into the same vector and their
    // entries interleave in call order.
    Trace(std::vector<std::string>* traceLog, std::string traceName) : log(traceLog), name(std::move(traceName)) {}
    // Optional, like onStart: empty unless a test sets it, and called after the hook's own entry
    // is logged. Whatever the callback causes therefore shows up after "name:update".
    std::function<void(Trace&)> onUpdate;
    std::function<void(Trace&)> onStart;

protected:
    void Awake() override { log->push_back(name + ":awake"); }
    void Start() override {
        log->push_back(name + ":start");
        if (onStart) onStart(*this);
    }
    void Update() override {
        log->push_back(name + ":update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { log->push_back(name + ":late"); }
    void OnDestroy() override { log->push_back(name + ":destroy"); }

private:
    // Not owned. OnDestroy writes through it, so the vector must still exist when the scene is
    // torn down.
    std::vector<std::string>* log;
    std::string name;
};

using Log = std::vector<std::string>;

}  // namespace

TEST(Scene, FrameRunsStartThenUpdateThenLateThenDestroy) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    auto* a = scene.CreateObject("a")->AddBehaviour<Trace>(&log, "a");
    scene.CreateObject("b")->AddBehaviour<Trace>(&log, "b");
    EXPECT_EQ(log, (Log{"a:awake", "b:awake"})) << "the creation step runs inside AddBehaviour";
    log.clear();

    scene.Step(1.0f / 60.0f);
    // The hooks are grouped by step, not by object: both starts come before either update, and
    // both updates before either late step. Within a step the order is that of creation.
    EXPECT_EQ(log, (Log{"a:start", "b:start", "a:update", "b:update", "a:late", "b:late"}));
    log.clear();

    // Destroy only marks the object here; the "a:destroy" entry comes at the end of the next Step.
    a->Object().Destroy();
    scene.Step(1.0f / 60.0f);
    EXPECT_EQ(log, (Log{"a:update", "b:update", "a:late", "b:late", "a:destroy"}))
        << "an object destroyed between frames still runs that frame, then goes";
}

TEST(Scene, BehaviourAttachedDuringFrameStartsBeforeNextFramesUpdates) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    auto* spawner = scene.CreateObject("spawner")->AddBehaviour<Trace>(&log, "s");
    bool spawned = false;
    spawner->onUpdate = [&](Trace& self) {
        // The flag limits the spawning to one child, so the second frame's log shows that child's
        // first steps and no further "awake".
        if (spawned) return;
        spawned = true;
        self.GetScene().CreateObject("child")->AddBehaviour<Trace>(&log, "c");
    };
    scene.Step(0.1f);
    EXPECT_EQ(log, (Log{"s:awake", "s:start", "s:update", "c:awake", "s:late"}))
        << "a behaviour attached in a frame step gets no steps in that frame";
    log.clear();
    scene.Step(0.1f);
    // "c:start" comes ahead of "s:update" although the spawner is older, because pending starts
    // run before the frame's updates.
    EXPECT_EQ(log, (Log{"c:start", "s:update", "c:update", "s:late", "c:late"}));
}

TEST(Scene, DestroyedObjectStaysPresentUntilEndOfFrame) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    SceneObject* victim = scene.CreateObject("victim");
    auto* trace = victim->AddBehaviour<Trace>(&log, "v");
    Ref<SceneObject> objRef(victim);
    Ref<Trace> behRef(trace);
    bool presentDuringFrame = false;
    auto* killer = scene.CreateObject("killer")->AddBehaviour<Trace>(&log, "k");
    killer->onUpdate = [&](Trace&) {
        if (objRef) {
            objRef->Destroy();
            // Read straight after Destroy, inside the frame, so it records the marked but still
            // present state. The checks after Step see the state once the frame has ended.
            presentDuringFrame = objRef.IsPresent() && behRef.IsPresent();
        }
    };
    scene.Step(0.1f);
    EXPECT_TRUE(presentDuringFrame);
    EXPECT_FALSE(objRef.IsPresent());
    EXPECT_FALSE(behRef.IsPresent());
    EXPECT_EQ(objRef.Get(), nullptr);
    EXPECT_EQ(log.back(), "v:destroy");
    EXPECT_EQ(scene.Find("victim"), nullptr);
}

TEST(Scene, DestroyTakesChildrenAndDestructionStepsMayDestroyMore) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* child = scene.CreateObject("child", parent);
    SceneObject* other = scene.CreateObject("other");
    child->AddBehaviour<Trace>(&log, "child");
    Ref<SceneObject> otherRef(other);
    // Destroys another object from its own destruction step, so new work arrives while the
    // end-of-frame destruction is already under way.
    struct Chain : Behaviour {
        Ref<SceneObject> next;
        void OnDestroy() override {
            if (next) next->Destroy();
        }
    };
    // Only parent is destroyed by hand. child goes because it hangs under parent, and other goes
    // because this hook marks it, so a count of zero needs both paths to finish within one Step.
    parent->AddBehaviour<Chain>()->next = other;
    parent->Destroy();
    scene.Step(0.1f);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_FALSE(otherRef.IsPresent()) << "destroyed from a destruction step, in the same frame";
    EXPECT_NE(std::find(log.begin(), log.end(), "child:destroy"), log.end());
}

TEST(Scene, InactiveObjectsGetNoStepsAndStartWhenActivated) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    SceneObject* parent = scene.CreateObject("parent");
    SceneObject* child = scene.CreateObject("child", parent);
    child->AddBehaviour<Trace>(&log, "c");
    parent->SetActive(false);
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy()) << "an inactive parent hides its children";
    // Drops the "c:awake" entry made when the behaviour was attached, before the parent was
    // switched off.
    log.clear();
    scene.Step(0.1f);
    scene.Step(0.1f);
    EXPECT_TRUE(log.empty());
    parent->SetActive(true);
    scene.Step(0.1f);
    // The start step was held back, not lost: it runs in the first active frame, ahead of that
    // frame's update.
    EXPECT_EQ(log, (Log{"c:start", "c:update", "c:late"}));
}

TEST(Scene, DisabledBehaviourSkipsFrameSteps) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    auto* t = scene.CreateObject("o")->AddBehaviour<Trace>(&log, "t");
    // One full frame first, so that awake and start are behind it and the empty log below concerns
    // the frame steps alone.
    scene.Step(0.1f);
    t->enabled = false;
    log.clear();
    scene.Step(0.1f);
    EXPECT_TRUE(log.empty());
}

TEST(Scene, RefToNewObjectIsNotConfusedWithDeadOne) {
    Scene scene;
    SceneObject* a = scene.CreateObject("a");
    // Copied out while a is alive; after the Step below the pointer must not be followed.
    ObjectId idA = a->Id();
    Ref<SceneObject> ref(a);
    a->Destroy();
    scene.Step(0.1f);
    SceneObject* b = scene.CreateObject("b");
    EXPECT_FALSE(ref.IsPresent()) << "even if b reuses a's memory";
    EXPECT_NE(b->Id(), idA) << "ids are never reused";
}

TEST(Scene, RefsReadAbsentAfterSceneIsGone) {
    // Declared outside the block so that it outlives the scene. Asking it afterwards must give an
    // answer without reading the freed object.
    Ref<SceneObject> ref;
    {
        Scene scene;
        ref = scene.CreateObject("x");
        EXPECT_TRUE(ref.IsPresent());
    }
    EXPECT_FALSE(ref.IsPresent());
}

TEST(Scene, GetBehaviourFindsDerivedTypesAndSkipsDestroyedOnes) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    SceneObject* o = scene.CreateObject("o");
    auto* t = o->AddBehaviour<Trace>(&log, "t");
    EXPECT_EQ(o->GetBehaviour<Behaviour>(), t);
    EXPECT_EQ(o->GetBehaviour<Trace>(), t);
    // Marking t is enough for the object's look-up to pass over it. Its removal from Behaviours()
    // is checked after the Step.
    t->Destroy();
    EXPECT_EQ(o->GetBehaviour<Trace>(), nullptr);
    scene.Step(0.1f);
    EXPECT_TRUE(o->Behaviours().empty());
    EXPECT_EQ(log.back(), "t:destroy");
}

namespace {

// A family of behaviour types for the look-ups below: more kinds than the
// look-up's memo has room for, so answers it keeps are also asked again after
// other types took their place. Even kinds derive from Shape, every third one
// also carries Tagged (an interface beside Behaviour), and Rooted sits on
// Behaviour as a virtual base.
class Shape : public Behaviour {};
// Has no Behaviour base, so getting here from a Behaviour pointer is a cast across the object, and
// the resulting address can differ. The virtual destructor makes the type polymorphic.
class Tagged {
public:
    virtual ~Tagged() = default;
    int tag = 0;
};
// With a virtual base, static_cast from Behaviour down to this type is not allowed by the
// language, so a look-up has to find it by a run-time cast.
class Rooted : public virtual Behaviour {};
// Kind<4> is a Shape, while Kind<9> derives straight from Behaviour.
template <int N>
class Kind : public std::conditional_t<N % 2 == 0, Shape, Behaviour> {};
// Still a Kind<N>, so a look-up for Kind<9> must also find a TaggedKind<9>.
template <int N>
class TaggedKind : public Kind<N>, public Tagged {};
class RoundShape : public Shape {};

constexpr int KindCount = 90;

// Turns the run-time number pick into a type. The fold visits the whole sequence and adds a
// behaviour only where N equals pick: 4 adds Kind<4>, 9 adds TaggedKind<9> because it divides by
// three. The casts give both branches one pointer type. A pick outside the sequence adds nothing.
template <int... N>
void AddKinds(SceneObject& o, int pick, std::integer_sequence<int, N...>) {
    (void)((N == pick ? (N % 3 == 0 ? static_cast<Behaviour*>(o.AddBehaviour<TaggedKind<N>>())
                                    : static_cast<Behaviour*>(o.AddBehaviour<Kind<N>>()))
                      : nullptr),
           ...);
}

// What the look-ups must answer, spelled out with dynamic_cast.
template <class T>
T* FirstByHand(const SceneObject& o) {
    // Goes in the order of attachment and skips marked behaviours, which is the rule expected of
    // SceneObject::GetBehaviour.
    for (const auto& b : o.Behaviours())
        if (!b->IsDestroyPending())
            if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
}

// Unlike FirstByHand this does not skip behaviours marked for destruction, since the scene-wide
// look-ups still report them until the frame ends.
template <class T>
std::vector<T*> AllByHand(const Scene& scene) {
    std::vector<T*> out;
    for (SceneObject* o : scene.Objects())
        for (const auto& b : o->Behaviours())
            if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
}

// Keeps addresses in visiting order, so comparing two such lists checks the order as well as the
// members.
template <class T>
std::vector<T*> AllFound(const Scene& scene) {
    std::vector<T*> out;
    scene.ForEachBehaviour<T>([&](T& t) { out.push_back(&t); });
    return out;
}

// Holds the four ways of asking for T against the plain casts: the object's look-up, the same
// through a const object, the scene's walk, and the scene's first match, which must be the front
// of that walk or null when it is empty.
template <class T>
void ExpectLookupsAgree(const Scene& scene, const char* what) {
    // Adds the type's name, and below it the object's, to failure messages, since the same checks
    // run for many types and objects.
    SCOPED_TRACE(what);
    for (SceneObject* o : scene.Objects()) {
        SCOPED_TRACE(o->Name());
        EXPECT_EQ(o->GetBehaviour<T>(), FirstByHand<T>(*o));
        const SceneObject& c = *o;
        EXPECT_EQ(c.GetBehaviour<const T>(), FirstByHand<T>(*o));
    }
    const std::vector<T*> all = AllByHand<T>(scene);
    EXPECT_EQ(AllFound<T>(scene), all);
    EXPECT_EQ(scene.FindBehaviour<T>(), all.empty() ? nullptr : all.front());
}

}  // namespace

TEST(Scene, BehaviourLookupsAnswerAsDynamicCastDoesAcrossManyTypes) {
    Scene scene;
    // Each object carries three kinds, so "first" means something; the
    // pattern walks every kind and mixes them differently per object.
    for (int i = 0; i < KindCount; ++i) {
        SceneObject* o = scene.CreateObject("o" + std::to_string(i));
        // 7 and 13 share no factor with 90, so each formula runs through all 90 kinds as i does,
        // and every kind ends up on three objects. The three numbers never coincide within one
        // object: i = 0 gives 0, 3 and 5, and i = 1 gives 1, 10 and 18. Changing KindCount or the
        // factors can break this.
        for (int k : {i, (i * 7 + 3) % KindCount, (i * 13 + 5) % KindCount})
            AddKinds(*o, k, std::make_integer_sequence<int, KindCount>{});
        // The two extra types are mixed in sparsely, on 18 and 9 of the objects, so most objects
        // must answer null for them. Objects 0 and 55 carry both.
        if (i % 5 == 0) o->AddBehaviour<Rooted>();
        if (i % 11 == 0) o->AddBehaviour<RoundShape>();
    }
    // Asked twice: the second round is answered from what the first kept.
    for (int round = 0; round < 2; ++round) {
        ExpectLookupsAgree<Behaviour>(scene, "Behaviour");
        ExpectLookupsAgree<Shape>(scene, "Shape");
        ExpectLookupsAgree<Tagged>(scene, "Tagged");
        ExpectLookupsAgree<Rooted>(scene, "Rooted");
        ExpectLookupsAgree<RoundShape>(scene, "RoundShape");
        ExpectLookupsAgree<Kind<4>>(scene, "Kind<4>");
        ExpectLookupsAgree<Kind<9>>(scene, "Kind<9>");
        ExpectLookupsAgree<TaggedKind<9>>(scene, "TaggedKind<9>");
    }
}

TEST(Scene, BehaviourLookupsFindTheFirstLiveOneThroughItsBase) {
    Scene scene;
    SceneObject* a = scene.CreateObject("a");
    auto* plain = a->AddBehaviour<Kind<1>>();   // not a Shape
    auto* first = a->AddBehaviour<Kind<2>>();   // a Shape
    auto* round = a->AddBehaviour<RoundShape>();  // a Shape too, later
    auto* tagged = a->AddBehaviour<TaggedKind<3>>();
    // Reading this 7 back through the look-up shows that the pointer was adjusted to the Tagged
    // part of the object and does not merely differ from null.
    tagged->tag = 7;
    SceneObject* b = scene.CreateObject("b");
    auto* onB = b->AddBehaviour<RoundShape>();

    EXPECT_EQ(a->GetBehaviour<Shape>(), first);
    EXPECT_EQ(a->GetBehaviour<RoundShape>(), round);
    EXPECT_EQ(a->GetBehaviour<Behaviour>(), plain);
    ASSERT_NE(a->GetBehaviour<Tagged>(), nullptr);
    EXPECT_EQ(a->GetBehaviour<Tagged>()->tag, 7);
    EXPECT_EQ(a->GetBehaviour<Kind<4>>(), nullptr);
    EXPECT_EQ(scene.FindBehaviour<RoundShape>(), round);
    // tagged is missing from the list because 3 is odd, so its Kind<3> base is not a Shape.
    EXPECT_EQ(AllFound<Shape>(scene), (std::vector<Shape*>{first, round, onB}));

    // Destroy-pending: the object's look-up passes over it at once, the
    // scene's until the end of the frame.
    first->Destroy();
    EXPECT_EQ(a->GetBehaviour<Shape>(), round);
    EXPECT_EQ(scene.FindBehaviour<Shape>(), first);
    round->Destroy();
    EXPECT_EQ(a->GetBehaviour<Shape>(), nullptr);
    EXPECT_EQ(a->GetBehaviour<Behaviour>(), plain);
    scene.Step(0.1f);
    // The Step removed both marked shapes from a, so the search moves on to the next object.
    EXPECT_EQ(scene.FindBehaviour<Shape>(), onB);
    EXPECT_EQ(AllFound<Shape>(scene), (std::vector<Shape*>{onB}));
    // A null behaviour passes through the cast helper as null.
    EXPECT_EQ(BehaviourAs<Shape>(static_cast<Behaviour*>(nullptr)), nullptr);
}

// --- routines -----------------------------------------------------------------

namespace {
class Sequencer : public Behaviour {
public:
    // One entry per stretch of the routine that has run, so the size tells how far it got and the
    // second number in which frame.
    std::vector<std::pair<int, std::uint64_t>> marks;  // (step, frame)
    RoutineId Begin() { return StartRoutine(Run()); }

private:
    // Runs up to its first wait inside StartRoutine, so mark 0 exists as soon as Begin returns.
    // Marks 1 and 2 each need a further quarter second of counted frames.
    Routine Run() {
        marks.push_back({0, Frame()});
        co_await Wait(0.25);
        marks.push_back({1, Frame()});
        co_await Wait(0.25);
        marks.push_back({2, Frame()});
    }
    std::uint64_t Frame() const { return GetScene().GetClock().FrameCount(); }
};
}  // namespace

TEST(Routine, ResumesAfterFrameStepsWhenWaitElapses) {
    Scene scene;
    SceneStepper host(scene, 1.0f / 60.0f);
    auto* seq = scene.CreateObject("seq")->AddBehaviour<Sequencer>();
    host.Step();  // frame 1: started
    seq->Begin();  // between frames 1 and 2: body runs at once
    ASSERT_EQ(seq->marks.size(), 1u);
    EXPECT_EQ(seq->marks[0].second, 1u);
    host.Run(14);  // frames 2..15: 14 frames of wait = 0.2333 s
    EXPECT_EQ(seq->marks.size(), 1u);
    host.Step();  // frame 16: the 15th frame of waiting, 0.25 s
    ASSERT_EQ(seq->marks.size(), 2u);
    EXPECT_EQ(seq->marks[1].second, 16u) << "0.25 s at 60 frames a second is exactly 15 frames";
    // The second wait starts in frame 16 and takes another 15 frames, which gives frame 31. The
    // routine then runs off its end, and the scene drops it from its count.
    host.Run(15);
    ASSERT_EQ(seq->marks.size(), 3u);
    EXPECT_EQ(seq->marks[2].second, 31u);
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST(Routine, RunsBetweenFrameStepsAndLateSteps) {
    Log log;  // outlives the scene: destruction steps at teardown still log
    Scene scene;
    struct Waiter : Behaviour {
        // Set after AddBehaviour returns. That is early enough because the hooks that use it first
        // run in Step, but it must be set before the first Step.
        Log* log;
        void Start() override { StartRoutine(Go()); }
        void Update() override { log->push_back("update"); }
        void LateUpdate() override { log->push_back("late"); }
        Routine Go() {
            // A wait of zero still gives up control. Without it the "routine" entry would be
            // written during the start step, ahead of "update".
            co_await Wait(0);
            log->push_back("routine");
        }
    };
    auto* w = scene.CreateObject("w")->AddBehaviour<Waiter>();
    w->log = &log;
    scene.Step(0.1f);  // started in the start step: waits from next frame
    EXPECT_EQ(log, (Log{"update", "late"}));
    log.clear();
    scene.Step(0.1f);
    EXPECT_EQ(log, (Log{"update", "routine", "late"}));
}

TEST(Routine, StopAndOwnerDestructionEndIt) {
    Scene scene;
    SceneStepper host(scene);
    auto* seq = scene.CreateObject("a")->AddBehaviour<Sequencer>();
    // No Step has run yet, but the body still runs to its first wait at once, which is why one
    // mark is expected below.
    RoutineId id = seq->Begin();
    EXPECT_TRUE(seq->IsRoutineRunning(id));
    seq->StopRoutine(id);
    EXPECT_FALSE(seq->IsRoutineRunning(id));
    host.Run(60);
    EXPECT_EQ(seq->marks.size(), 1u) << "a stopped routine never resumes";

    auto* other = scene.CreateObject("b")->AddBehaviour<Sequencer>();
    other->Begin();
    // The waiting routine belongs to this behaviour and would write to its marks on resuming, so
    // it has to end together with its owner.
    other->Object().Destroy();
    host.Run(60);  // must not touch the freed behaviour
    EXPECT_EQ(scene.RoutineCount(), 0u);
}

TEST(Routine, InactiveOwnerNeitherCountsDownNorResumes) {
    Scene scene;
    SceneStepper host(scene);
    auto* seq = scene.CreateObject("a")->AddBehaviour<Sequencer>();
    host.Step();
    seq->Begin();
    seq->Object().SetActive(false);
    // The 15 frames after reactivation are enough to finish the wait, so 100 would have been too,
    // had they counted. A single mark shows that the countdown stood still.
    host.Run(100);
    EXPECT_EQ(seq->marks.size(), 1u);
    seq->Object().SetActive(true);
    host.Run(15);
    EXPECT_EQ(seq->marks.size(), 2u);
}

// --- clock ----------------------------------------------------------------------

TEST(Clock, CapsHostDeltaAndFollowsTimeScale) {
    struct Case {
        float host;
        float scale;
        float expectedDelta;
    };
    // The cap is applied before the scale: 5 s becomes 1/3 s and then, at half speed, 1/6 s.
    // Scaling first would give 2.5 s, capped to 1/3. Negative and not-a-number deltas count as no
    // time, while infinity is capped like a long stall.
    const Case cases[] = {
        {1.0f / 60.0f, 1.0f, 1.0f / 60.0f},
        {5.0f, 1.0f, 1.0f / 3.0f},           // a stalled window
        {5.0f, 0.5f, 1.0f / 6.0f},
        {-1.0f, 1.0f, 0.0f},
        {std::nanf(""), 1.0f, 0.0f},
        {INFINITY, 1.0f, 1.0f / 3.0f},
        {0.1f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // A new scene per case, so that Time holds this one delta and not a running sum.
        Scene scene;
        scene.GetClock().SetTimeScale(c.scale);
        scene.Step(c.host);
        EXPECT_FLOAT_EQ(scene.GetClock().DeltaTime(), c.expectedDelta) << "host " << c.host << " scale " << c.scale;
        EXPECT_FLOAT_EQ(scene.GetClock().Time(), c.expectedDelta);
    }
}

// --- placement ------------------------------------------------------------------

TEST(SceneObject, WorldPlacementComposesParentAndChild) {
    Scene scene;
    SceneObject* parent = scene.CreateObject("p");
    SceneObject* child = scene.CreateObject("c", parent);
    parent->localPosition = {2, 1, 0};
    parent->localRotation = 90.0f;
    parent->localScale = {2, 2, 2};
    child->localPosition = {1, 0, 0};
    // Scale, then rotation, then offset: (1, 0) doubles to (2, 0), a quarter turn
    // counter-clockwise makes it (0, 2), and the parent's (2, 1) brings it to (2, 3).
    Vec3 w = child->Position();
    EXPECT_NEAR(w.x, 2.0f, 1e-5f);
    EXPECT_NEAR(w.y, 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(child->Rotation(), 90.0f);
    EXPECT_FLOAT_EQ(child->LossyScale().x, 2.0f);

    // Takes a world position, so the parent's placement has to be undone to get the local one,
    // here (-0.5, 1).
    child->SetPosition({0, 0, 0});
    Vec3 back = child->Position();
    EXPECT_NEAR(back.x, 0.0f, 1e-5f);
    EXPECT_NEAR(back.y, 0.0f, 1e-5f);

    // With true the child keeps its world placement while losing its parent. Had it kept the local
    // position instead, x would now read -0.5.
    child->SetParent(nullptr, true);
    EXPECT_NEAR(child->Position().x, 0.0f, 1e-5f);
    EXPECT_TRUE(parent->Children().empty());
}

TEST(SceneObject, RotationFromUpTurnsUpAxisOntoDirection) {
    Scene scene;
    SceneObject* o = scene.CreateObject("o");
    // The lengths differ on purpose, since only the direction matters: (-3, 4) must give an up
    // axis of (-0.6, 0.8). Straight down is the half-turn case.
    const Vec3 dirs[] = {{1, 0, 0}, {0, -1, 0}, {-3, 4, 0}, {0.2f, 0.1f, 0}, {0, 1, 0}};
    for (Vec3 d : dirs) {
        o->SetRotationFromUp(d);
        Vec3 up = o->Up();
        Vec3 n = d.Normalized();
        EXPECT_NEAR(up.x, n.x, 1e-5f);
        EXPECT_NEAR(up.y, n.y, 1e-5f);
    }
    o->SetRotationFromUp({1, 0, 0});
    EXPECT_NEAR(o->Rotation(), -90.0f, 1e-4f) << "shortest rotation: clockwise quarter turn";
    float before = o->Rotation();
    // A zero vector has no direction, so the rotation stays exactly as it was.
    o->SetRotationFromUp({0, 0, 0});
    EXPECT_EQ(o->Rotation(), before);
}

TEST(SceneObject, ChildrenKeepOrderAndAreFoundByName) {
    Scene scene;
    SceneObject* root = scene.CreateObject("root");
    SceneObject* a = scene.CreateObject("a", root);
    SceneObject* b = scene.CreateObject("b", root);
    SceneObject* deep = scene.CreateObject("deep", b);
    EXPECT_EQ(root->Children(), (std::vector<SceneObject*>{a, b}));
    EXPECT_EQ(root->FindChild("b"), b);
    // FindChild looks at direct children only; FindDescendant goes down the levels as well.
    EXPECT_EQ(root->FindChild("deep"), nullptr);
    EXPECT_EQ(root->FindDescendant("deep"), deep);
    root->SetParent(deep);  // would be a cycle: refused
    EXPECT_EQ(root->Parent(), nullptr);
    a->SetParent(b);
    // A child that changes parent is appended, so a lands behind deep and its sibling index is 1.
    EXPECT_EQ(b->Children().back(), a);
    EXPECT_EQ(a->SiblingIndex(), 1);
}

// --- events ---------------------------------------------------------------------

TEST(Event, MulticastInOrderAndSafeAgainstChangesAndDeadOwners) {
    Scene scene;
    Event ev;
    std::vector<int> calls;
    ev.Add([&] { calls.push_back(1); });
    Event::Token second = ev.Add([&] { calls.push_back(2); });
    SceneObject* owner = scene.CreateObject("owner");
    // Tied to owner: once that object is gone the handler is skipped, without being removed by
    // hand.
    ev.Add(owner, [&] { calls.push_back(3); });
    ev.Add([&] {
        calls.push_back(4);
        ev.Add([&] { calls.push_back(5); });  // added mid-call: runs next time
    });
    ev.Invoke();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
    calls.clear();
    ev.Remove(second);
    owner->Destroy();
    // The frame has to end before owner is really gone, so the Step belongs between Destroy and
    // the second Invoke.
    scene.Step(0.1f);
    ev.Invoke();
    // 2 was removed by its token and 3 lost its owner. The single 5 comes from the handler added
    // during the first call; the one added during this call has to wait again.
    EXPECT_EQ(calls, (std::vector<int>{1, 4, 5}));
}

// --- random -----------------------------------------------------------------------

TEST(Random, RangesAreClosedForFloatsAndHalfOpenForInts) {
    // A fixed seed makes the draws repeat from run to run, so the checks for seeing both end
    // values cannot fail by chance now and then.
    Random::InitState(7);
    bool sawMin = false;
    bool sawMaxMinusOne = false;
    for (int i = 0; i < 20000; ++i) {
        float f = Random::Range(-2.0f, 3.0f);
        ASSERT_GE(f, -2.0f);
        ASSERT_LE(f, 3.0f);
        int n = Random::Range(2, 6);
        ASSERT_GE(n, 2);
        ASSERT_LT(n, 6);
        sawMin |= n == 2;
        sawMaxMinusOne |= n == 5;
    }
    EXPECT_TRUE(sawMin && sawMaxMinusOne);
    EXPECT_EQ(Random::Range(4, 4), 4) << "empty range gives min";
    EXPECT_EQ(Random::Range(1.5f, 1.5f), 1.5f);
    // Float bounds may come in either order; the result still lies between them.
    float reversed = Random::Range(3.0f, 1.0f);
    EXPECT_GE(reversed, 1.0f);
    EXPECT_LE(reversed, 3.0f);
}

TEST(Random, SeededSourcesReplayAndDefaultSeedsFollowTheSequence) {
    Random::InitState(99);
    std::vector<float> first;
    for (int i = 0; i < 10; ++i) first.push_back(Random::Range(0.0f, 1.0f));
    Random::InitState(99);
    // Compared exactly, not approximately: the same state must give the same bits.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0.0f, 1.0f), first[i]);

    // Generators made without a seed take the next one of this sequence. a gets the first and b
    // the second, and after the restart a2 gets the first again, so the order of these
    // declarations matters.
    Rng::SeedDefaults(5);
    Rng a;
    Rng b;
    Rng::SeedDefaults(5);
    Rng a2;
    std::vector<int> seqA, seqB, seqA2;
    for (int i = 0; i < 8; ++i) {
        // Draws from the three generators are interleaved, so equal results for a and a2 also show
        // that they share no state.
        seqA.push_back(a.Next(1000));
        seqB.push_back(b.Next(1000));
        seqA2.push_back(a2.Next(1000));
    }
    EXPECT_EQ(seqA, seqA2) << "the same default-seed sequence gives the same generators";
    EXPECT_NE(seqA, seqB) << "successive default-seeded generators differ";
    Rng e(123);
    Rng f(123);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(e.Next(10), f.Next(10));
}
