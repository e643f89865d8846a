#include "platform/gl/GlApi.h"

bool GlApi::Load(ProcLoader loader, GlDialect contextDialect, std::string& error) {
    *this = GlApi{};
    dialect = contextDialect;
    if (loader == nullptr) {
        error = "no GL function loader";
        return false;
    }
    // Fill every entry first so the message names the first gap, then refuse
    // the whole table: a renderer with half its entry points would crash later
    // in some draw, far from the cause.
    std::string missing;
#define MG_GL_LOAD(type, name)                                              \
    name = reinterpret_cast<type>(loader("gl" #name));                      \
    if (name == nullptr && missing.empty()) missing = "gl" #name;
    MG_GL_FUNCTIONS(MG_GL_LOAD)
#undef MG_GL_LOAD
    if (!missing.empty()) {
        error = "the GL context has no " + missing;
        *this = GlApi{};
        return false;
    }
    return true;
}
