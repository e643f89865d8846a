#pragma once
// The OpenGL ES 2 entry points the renderer uses, as a table of function
// pointers filled by a loader the host supplies. Nothing else in the game
// calls GL, and nothing here knows which window system made the context:
// the desktop host passes SDL_GL_GetProcAddress, the web host its WebGL 1
// context's loader. Every entry exists in ES 2.0, desktop GL 2.1 and WebGL 1.

#ifndef GL_GLES_PROTOTYPES
#define GL_GLES_PROTOTYPES 0
#endif
#include <GLES2/gl2.h>

#include <string>

#define MG_GL_FUNCTIONS(X)                                        \
    X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                      \
    X(PFNGLATTACHSHADERPROC, AttachShader)                        \
    X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)            \
    X(PFNGLBINDBUFFERPROC, BindBuffer)                            \
    X(PFNGLBINDTEXTUREPROC, BindTexture)                          \
    X(PFNGLBLENDFUNCPROC, BlendFunc)                              \
    X(PFNGLBUFFERDATAPROC, BufferData)                            \
    X(PFNGLCLEARPROC, Clear)                                      \
    X(PFNGLCLEARCOLORPROC, ClearColor)                            \
    X(PFNGLCOMPILESHADERPROC, CompileShader)                      \
    X(PFNGLCREATEPROGRAMPROC, CreateProgram)                      \
    X(PFNGLCREATESHADERPROC, CreateShader)                        \
    X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                      \
    X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                      \
    X(PFNGLDELETESHADERPROC, DeleteShader)                        \
    X(PFNGLDELETETEXTURESPROC, DeleteTextures)                    \
    X(PFNGLDISABLEPROC, Disable)                                  \
    X(PFNGLDRAWELEMENTSPROC, DrawElements)                        \
    X(PFNGLENABLEPROC, Enable)                                    \
    X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)  \
    X(PFNGLGENBUFFERSPROC, GenBuffers)                            \
    X(PFNGLGENTEXTURESPROC, GenTextures)                          \
    X(PFNGLGETERRORPROC, GetError)                                \
    X(PFNGLGETINTEGERVPROC, GetIntegerv)                          \
    X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)              \
    X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                        \
    X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                \
    X(PFNGLGETSHADERIVPROC, GetShaderiv)                          \
    X(PFNGLGETSTRINGPROC, GetString)                              \
    X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)            \
    X(PFNGLLINKPROGRAMPROC, LinkProgram)                          \
    X(PFNGLPIXELSTOREIPROC, PixelStorei)                          \
    X(PFNGLREADPIXELSPROC, ReadPixels)                            \
    X(PFNGLSHADERSOURCEPROC, ShaderSource)                        \
    X(PFNGLTEXIMAGE2DPROC, TexImage2D)                            \
    X(PFNGLTEXPARAMETERIPROC, TexParameteri)                      \
    X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                      \
    X(PFNGLUNIFORM1FPROC, Uniform1f)                              \
    X(PFNGLUNIFORM1IPROC, Uniform1i)                              \
    X(PFNGLUNIFORM2FPROC, Uniform2f)                              \
    X(PFNGLUSEPROGRAMPROC, UseProgram)                            \
    X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)          \
    X(PFNGLVIEWPORTPROC, Viewport)

// Which shading language dialect the context speaks. The shaders are written
// once in GLSL ES 1.00; a desktop GL 2.1 context gets them behind a GLSL 1.20
// header that defines the precision qualifiers away.
enum class GlDialect { Es2, Desktop21 };

struct GlApi {
    using ProcLoader = void* (*)(const char* name);

#define MG_GL_DECLARE(type, name) type name = nullptr;
    MG_GL_FUNCTIONS(MG_GL_DECLARE)
#undef MG_GL_DECLARE

    GlDialect dialect = GlDialect::Es2;

    // Fills every entry through `loader` ("glClear" etc.). False, with the
    // first missing name in `error`, when any entry is missing.
    bool Load(ProcLoader loader, GlDialect contextDialect, std::string& error);
    bool Loaded() const { return Clear != nullptr && DrawElements != nullptr; }
};
