#pragma once
// The scene as a tree of JSON lines, one per object in hierarchy order: its
// path of names, id, depth, active flags, world position, rotation and scale,
// and what it shows: a sprite (cache key, draw order, tint, mirroring) or a
// world text (text, draw order), or a UI label (text).

#include <ostream>
#include <string>

#include "Scripts/SpriteFactory.h"
#include "platform/core/Json.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Text.h"
#include "tools/sim/SimTrace.h"

namespace sim {

inline void DumpObject(std::ostream& out, const SceneObject& o, const std::string& parentPath, int depth) {
    const std::string path = parentPath.empty() ? o.Name() : parentPath + "/" + o.Name();
    const Vec3 p = o.Position();
    const Vec3 s = o.LossyScale();
    out << "{\"path\":\"" << Json::Escape(path) << "\",\"name\":\"" << Json::Escape(o.Name()) << "\",\"id\":" << o.Id()
        << ",\"depth\":" << depth << ",\"active\":" << (o.ActiveSelf() ? "true" : "false")
        << ",\"active_in_hierarchy\":" << (o.ActiveInHierarchy() ? "true" : "false") << ",\"x\":" << Json::Number(p.x)
        << ",\"y\":" << Json::Number(p.y) << ",\"rotation\":" << Json::Number(o.Rotation())
        << ",\"scale\":[" << Json::Number(s.x) << "," << Json::Number(s.y) << "]";
    if (const auto* sr = o.GetBehaviour<SpriteRenderer>()) {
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
    for (const SceneObject* child : o.Children()) DumpObject(out, *child, path, depth + 1);
}

inline void DumpScene(std::ostream& out, const Scene& scene) {
    for (const SceneObject* root : scene.RootObjects()) DumpObject(out, *root, "", 0);
}

}  // namespace sim
