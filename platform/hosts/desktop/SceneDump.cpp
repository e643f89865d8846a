/*
 * Writes a scene as text by walking it depth first from its root objects. DumpScene prints a
 * header line from the clock and the object count, then DumpObject prints an object before its
 * children, two spaces deeper per level. TypeName supplies the class name shown for a behaviour.
 */
#include "platform/hosts/desktop/SceneDump.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>
#include <typeinfo>

#include "platform/core/Json.h"
#include "platform/core/Scene.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/Text.h"

namespace {

std::string TypeName(const Behaviour& b) {
    // Behaviour is polymorphic, so typeid on the reference names the object's actual class rather
    // than the base.
    const char* mangled = typeid(b).name();
    int status = 0;
    // __cxa_demangle returns a buffer from malloc, hence std::free as the deleter. If it fails,
    // the mangled name is printed instead.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && demangled ? std::string(demangled.get()) : std::string(mangled);
}

void DumpObject(const SceneObject& o, int depth, std::ostream& out) {
    Vec3 p = o.Position();
    out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << Json::Quote(o.Name())
        << (o.ActiveInHierarchy() ? "" : " (inactive)") << " at (" << p.x << ", " << p.y << ")";
    for (const auto& b : o.Behaviours()) {
        out << " [" << TypeName(*b);
        // A renderer with sorting order 3 and a 16 by 32 sprite adds " order 3 16x32" after its
        // type name; without a sprite the size is left out.
        if (const auto* r = dynamic_cast<const SpriteRenderer*>(b.get())) {
            out << " order " << r->sortingOrder;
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
    for (const SceneObject* child : o.Children()) DumpObject(*child, depth + 1, out);
}

}  // namespace

void DumpScene(const Scene& scene, std::ostream& out) {
    out << "frame " << scene.GetClock().FrameCount() << ", time " << scene.GetClock().Time() << ", "
        << scene.ObjectCount() << " objects\n";
    for (const SceneObject* root : scene.RootObjects()) DumpObject(*root, 0, out);
}
