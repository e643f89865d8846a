#include "platform/compose/DebugView.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "Scripts/EnemyBase.h"
#include "Scripts/GameManager.h"
#include "Scripts/GameSettings.h"
#include "Scripts/HUD.h"
#include "Scripts/Joystick.h"
#include "Scripts/MainMenu.h"
#include "Scripts/MetaSave.h"
#include "Scripts/PlayerController.h"
#include "Scripts/PlayerHealth.h"
#include "Scripts/RoomManager.h"
#include "Scripts/SpriteFactory.h"
#include "platform/audio/AudioOutput.h"
#include "platform/compose/GameSession.h"
#include "platform/core/Json.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRoot.h"
#include "platform/ui/Widget.h"

namespace {

// --- the scene dumps ---------------------------------------------------------

std::string TypeName(const Behaviour& b) {
    // typeid on the reference gives the object's real class, not Behaviour. The demangler hands
    // back a malloc'd buffer, hence std::free as the deleter; if it fails, the mangled name is
    // used as it is.
    const char* mangled = typeid(b).name();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

// One object's line in the indented text.
void TextLine(const SceneObject& o, int depth, std::ostream& out) {
    // Depth 2 indents by four spaces. Each behaviour gets its own bracket in the order it is held,
    // so an object with several sprites or texts shows them one by one, unlike JsonLine, which
    // asks for one of each kind.
    const Vec3 p = o.Position();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << Json::Quote(o.Name())
        << (o.ActiveInHierarchy() ? "" : " (inactive)") << " at (" << p.x << ", " << p.y << ")";
    for (const auto& b : o.Behaviours()) {
        out << " [" << TypeName(*b);
        if (const auto* r = dynamic_cast<const SpriteRenderer*>(b.get())) {
            out << " order " << r->sortingOrder;
            // A sprite renderer without a present sprite still prints its draw order, just no
            // size.
            if (IsPresent(r->sprite)) out << " " << r->sprite->Rect().width << "x" << r->sprite->Rect().height;
            if (r->flipX) out << " flipX";
        } else if (const auto* t = dynamic_cast<const WorldText*>(b.get())) {
            out << " " << Json::Quote(t->text);
        } else if (const auto* label = dynamic_cast<const Text*>(b.get())) {
            out << " " << Json::Quote(label->text);
        }
        out << "]";
    }
    out << "\n";
}

// One object's JSON line.
void JsonLine(const SceneObject& o, const std::string& path, int depth, std::ostream& out) {
    const Vec3 p = o.Position();
    const Vec3 s = o.LossyScale();
    out << "{\"path\":\"" << Json::Escape(path) << "\",\"name\":\"" << Json::Escape(o.Name()) << "\",\"id\":" << o.Id()
        << ",\"depth\":" << depth << ",\"active\":" << (o.ActiveSelf() ? "true" : "false")
        << ",\"active_in_hierarchy\":" << (o.ActiveInHierarchy() ? "true" : "false") << ",\"x\":" << Json::Number(p.x)
        << ",\"y\":" << Json::Number(p.y) << ",\"rotation\":" << Json::Number(o.Rotation())
        << ",\"scale\":[" << Json::Number(s.x) << "," << Json::Number(s.y) << "]";
    if (const auto* sr = o.GetBehaviour<SpriteRenderer>()) {
        // Three cases share the "sprite" field: no sprite gives an empty string, a sprite the
        // factory has no key for gives "(uncached)", and otherwise the key itself is written.
        const std::string key = sr->sprite ? SpriteFactory::KeyOf(sr->sprite.get()) : std::string{};
        out << ",\"sprite\":\"" << Json::Escape(sr->sprite ? (key.empty() ? "(uncached)" : key) : "") << "\""
            << ",\"order\":" << sr->sortingOrder << ",\"flip_x\":" << (sr->flipX ? "true" : "false")
            << ",\"tint\":\"" << SpriteFactory::KeyText(sr->color) << "\"";
    }
    if (const auto* text = o.GetBehaviour<WorldText>())
        out << ",\"text\":\"" << Json::Escape(text->text) << "\",\"order\":" << text->sortingOrder;
    else if (const auto* label = o.GetBehaviour<Text>())
        out << ",\"text\":\"" << Json::Escape(label->text) << "\"";
    out << ",\"behaviours\":" << o.Behaviours().size() << "}\n";
}

// The path grows by one name per level: a root "UIRoot" passes its path down and its child "HUD"
// becomes "UIRoot/HUD". Inactive objects and what hangs below them are dumped as well, marked by
// their flags.
void DumpObject(const SceneObject& o, const std::string& parentPath, int depth, SceneDumpStyle style,
                std::ostream& out) {
    const std::string path = parentPath.empty() ? o.Name() : parentPath + "/" + o.Name();
    if (style == SceneDumpStyle::Text) {
        TextLine(o, depth, out);
    } else {
        JsonLine(o, path, depth, out);
    }
    for (const SceneObject* child : o.Children()) DumpObject(*child, path, depth + 1, style, out);
}

// --- the debug state ---------------------------------------------------------

// The label a button shows: the first text widget on it or below it.
const Text* LabelOf(const SceneObject& object) {
    // The object's own text wins, then the search is depth first: a text deep under the first
    // child is found before one directly on the second. Inactive children are searched too, and
    // null means there is no text at all.
    if (auto* text = object.GetBehaviour<Text>()) return text;
    for (const SceneObject* child : object.Children()) {
        if (const Text* text = LabelOf(*child)) return text;
    }
    return nullptr;
}

std::string RectJson(const ScreenRect& r) {
    return "{\"x0\":" + Json::Fixed(r.x0, 1) + ",\"y0\":" + Json::Fixed(r.y0, 1) + ",\"x1\":" + Json::Fixed(r.x1, 1) +
           ",\"y1\":" + Json::Fixed(r.y1, 1) + "}";
}

// The box around every visible graphic below `node`; "null" when none shows.
std::string VisibleBox(const SceneObject& node) {
    // `box` means nothing until `any` is set. `node` itself is not measured, only what is below
    // it.
    bool any = false;
    ScreenRect box;
    // A lambda cannot call itself by name, so it is passed to itself as `self` to recurse.
    auto visit = [&](auto&& self, const SceneObject& at) -> void {
        for (const SceneObject* child : at.Children()) {
            // An inactive child ends this branch: nothing below it can be active in the hierarchy
            // either.
            if (!child->ActiveInHierarchy()) continue;
            for (const auto& b : child->Behaviours()) {
                const auto* g = dynamic_cast<const Graphic*>(b.get());
                // A disabled graphic, or one without a widget, adds nothing to the box, but its
                // object's children are still visited.
                const Widget* w = g != nullptr && g->enabled ? g->GetWidget() : nullptr;
                if (w == nullptr) continue;
                const ScreenRect r = w->Rect();
                // The first rectangle is taken whole, since merging it with the default box could
                // stretch the result. Later ones widen it: x from 10 to 50 joined with 30 to 90
                // gives 10 to 90.
                box = any ? ScreenRect{std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1),
                                       std::max(box.y1, r.y1)}
                          : r;
                any = true;
            }
            self(self, *child);
        }
    };
    visit(visit, node);
    return any ? RectJson(box) : std::string("null");
}

}  // namespace

void DumpScene(const Scene& scene, std::ostream& out, SceneDumpStyle style) {
    // The heading is for the text style alone; in the other style a line that is not JSON would
    // break readers that parse line by line.
    if (style == SceneDumpStyle::Text)
        out << "frame " << scene.GetClock().FrameCount() << ", time " << scene.GetClock().Time() << ", "
            << scene.ObjectCount() << " objects\n";
    // The empty parent path makes a root's path its bare name, with no leading slash.
    for (const SceneObject* root : scene.RootObjects()) DumpObject(*root, "", 0, style, out);
}

std::string GameSession::DebugJson() const {
    const GameManager* manager = game.gameManager.Get();
    const RoomManager* rooms = game.roomManager.Get();
    const PlayerController* hero = game.hero.Get();
    const Joystick* stick = game.joystick.Get();
    // The brace opened here is closed by the last append, after the button list, so new fields
    // must go in between and bring their own leading comma.
    std::string json = "{\"state\":" + Json::Quote(manager ? ToString(manager->State()) : "None");
    json += ",\"room\":" + std::to_string(rooms ? rooms->CurrentRoom() : 0);
    json += ",\"bestRoom\":" + std::to_string(MetaSave::BestRoom());
    json += ",\"coinsTotal\":" + std::to_string(MetaSave::TotalCoins());
    json += ",\"runCoins\":" + std::to_string(manager ? manager->RunCoins() : 0);
    json += ",\"notice\":" + Json::Quote(MetaSave::Notice());
    const MainMenu* menu = game.mainMenu.Get();
    const Text* record = menu ? menu->MetaText() : nullptr;
    // Both branches are string_view so that the conditional has one type; a missing menu or text
    // gives an empty string.
    json += ",\"record\":" + Json::Quote(record ? std::string_view(record->text) : std::string_view());
    if (hero) {
        Vec3 p = hero->Object().Position();
        json += ",\"hero\":{\"x\":" + Json::Fixed(p.x, 4) + ",\"y\":" + Json::Fixed(p.y, 4) + "}";
        const PlayerHealth* health = hero->Health();
        json += ",\"heroHp\":" + Json::Fixed(health ? health->currentHp : 0.0f, 2);
    } else {
        // Without a hero both keys are still written, so a reader can test "hero" for null instead
        // of for absence.
        json += ",\"hero\":null,\"heroHp\":0";
    }
    json += ",\"enemies\":[";
    bool firstEnemy = true;
    for (const Ref<EnemyBase>& entry : EnemyBase::All) {
        const EnemyBase* enemy = entry.Get();
        // The registry can hold references whose enemy is gone, and enemies that are no longer
        // alive; both are passed over. The comma therefore depends on what has been written, not
        // on the position in the registry.
        if (!enemy || !enemy->IsAlive()) continue;
        Vec3 e = enemy->Object().Position();
        json += std::string(firstEnemy ? "" : ",") + "{\"x\":" + Json::Fixed(e.x, 3) + ",\"y\":" + Json::Fixed(e.y, 3) + "}";
        firstEnemy = false;
    }
    json += "]";
    json += std::string(",\"joystickActive\":") + Json::Bool(stick && stick->IsActive());
    json += std::string(",\"paused\":") + Json::Bool(Paused());
    json += std::string(",\"away\":") + Json::Bool(away);
    json += ",\"masterGain\":" + Json::Fixed(AudioOutput::Current().Gain(), 3);
    json += ",\"uiScale\":" + Json::Fixed(game.uiRoot ? game.uiRoot->Scale() : 0.0f, 4);
    // The std::string is needed: adding a literal to the chosen literal would be adding two
    // pointers.
    json += std::string(",\"motion\":") + (GameSettings::ReducedMotion() ? "\"Reduced\"" : "\"Full\"");
    json += std::string(",\"outlines\":") + Json::Bool(GameSettings::OutlinesOn());
    // A session may have no renderer, and then reports 0 draw calls.
    json += ",\"drawCalls\":" + std::to_string(renderer ? renderer->LastDrawCalls() : 0);
    json += ",\"ui\":" + (game.uiRoot.Get() ? RectJson(game.uiRoot->Bounds()) : std::string("null"));
    // "hud" is null in two cases: there is no HUD, or it exists but shows no graphic.
    json += ",\"hud\":" + (game.hud.Get() ? VisibleBox(game.hud->Object()) : std::string("null"));

    // Every button on screen with its label and centre (pixels from the
    // bottom-left), so a test can press "PLAY" where the player would;
    // pressable when a press at its centre would reach it (nothing drawn over
    // it takes it, and its screen has settled).
    json += ",\"buttons\":[";
    bool first = true;
    UIRoot* root = game.uiRoot.Get();
    scene.ForEachBehaviour<Button>([&](const Button& button) {
        const SceneObject& object = button.Object();
        const Widget* widget = object.GetBehaviour<Widget>();
        // Skipped buttons return before `first` is touched, so the commas stay right whichever
        // button is the first one written.
        if (!object.ActiveInHierarchy() || !widget) return;
        const Text* label = LabelOf(object);
        Vec2 c = widget->Rect().Center();
        // The tests run left to right: without a UI root nothing is pressable, and Settled is
        // asked only once the button is known to be the one found at its centre. A covered button
        // is still listed, with pressable false.
        bool pressable = root && root->ButtonAt(c) == &button && root->Settled(button);
        if (!first) json += ',';
        first = false;
        json += "{\"name\":" + Json::Quote(object.Name()) + ",\"label\":" + Json::Quote(label ? std::string_view(label->text) : std::string_view()) +
                ",\"x\":" + Json::Fixed(c.x, 1) + ",\"y\":" + Json::Fixed(c.y, 1) +
                ",\"w\":" + Json::Fixed(widget->Rect().Width(), 1) + ",\"h\":" + Json::Fixed(widget->Rect().Height(), 1) +
                ",\"pressable\":" + Json::Bool(pressable) + "}";
    });
    json += "]}";
    return json;
}
