#include "platform/gl/GlRenderer.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/image/Texture.h"
#include "platform/render/DrawList.h"

namespace {

// GLSL ES 1.00, the language of GLES2 and WebGL 1. A desktop GL 2.1 context
// compiles the same text as GLSL 1.20, where GL_ES is undefined.
constexpr const char* VertexShader = R"(
attribute vec2 aPosition;
attribute vec2 aTexCoord;
attribute vec4 aColor;
uniform vec2 uPixelToClip;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    vTexCoord = aTexCoord;
    vColor = aColor;
    gl_Position = vec4(aPosition * uPixelToClip - 1.0, 0.0, 1.0);
}
)";

constexpr const char* FragmentShader = R"(
#ifdef GL_ES
precision mediump float;
#endif
uniform sampler2D uTexture;
uniform float uAlphaOnly;
varying vec2 vTexCoord;
varying vec4 vColor;
void main() {
    vec4 texel = texture2D(uTexture, vTexCoord);
    // An alpha-only page samples as (0, 0, 0, a): white premultiplied is (a, a, a, a).
    gl_FragColor = mix(texel, vec4(texel.a), uAlphaOnly) * vColor;
}
)";

constexpr GLuint PositionAttribute = 0;
constexpr std::size_t UploadStripBytes = 256u * 1024u;
constexpr GLuint TexCoordAttribute = 1;
constexpr GLuint ColorAttribute = 2;

bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

GLuint StartShader(const GlApi& gl, GLenum kind, const char* body) {
    const char* header = gl.dialect == GlDialect::Es2 ? "#version 100\n" : "#version 120\n";
    const char* sources[2] = {header, body};
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 2, sources, nullptr);
    gl.CompileShader(shader);
    return shader;
}

bool Compiled(const GlApi& gl, GLuint shader, const char* kind, std::string& error) {
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    char log[1024] = {};
    gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string(kind) + " shader: " + log;
    return false;
}

}  // namespace

GlRenderer::~GlRenderer() {
    if (gl == nullptr) return;
    for (const auto& [name, texture] : ownedTextures) gl->DeleteTextures(1, &name);
    if (vertexBuffer != 0) gl->DeleteBuffers(1, &vertexBuffer);
    if (indexBuffer != 0) gl->DeleteBuffers(1, &indexBuffer);
    if (vertexShader != 0) gl->DeleteShader(vertexShader);
    if (fragmentShader != 0) gl->DeleteShader(fragmentShader);
    if (program != 0) gl->DeleteProgram(program);
}

void GlRenderer::Abandon() {
    gl = nullptr;
    program = vertexShader = fragmentShader = vertexBuffer = indexBuffer = 0;
    ownedTextures.clear();
}

void GlRenderer::StartCompiling(const GlApi& api) {
    if (!api.Loaded() || program != 0) return;
    gl = &api;
    vertexShader = StartShader(api, GL_VERTEX_SHADER, VertexShader);
    fragmentShader = StartShader(api, GL_FRAGMENT_SHADER, FragmentShader);
    program = api.CreateProgram();
    api.AttachShader(program, vertexShader);
    api.AttachShader(program, fragmentShader);
    api.BindAttribLocation(program, PositionAttribute, "aPosition");
    api.BindAttribLocation(program, TexCoordAttribute, "aTexCoord");
    api.BindAttribLocation(program, ColorAttribute, "aColor");
    api.LinkProgram(program);
}

bool GlRenderer::Init(const GlApi& api, std::string& error) {
    if (!api.Loaded()) {
        error = "GL functions not loaded";
        return false;
    }
    if (program == 0) StartCompiling(api);
    // Only now is anything asked of the driver that waits for the compiler:
    // the link first, which needs both shaders compiled (a browser answers
    // each question with a round trip to its GPU process); only a failed link
    // asks which part failed.
    GLint linked = GL_FALSE;
    api.GetProgramiv(program, GL_LINK_STATUS, &linked);
    const bool compiled = linked == GL_TRUE || (Compiled(api, vertexShader, "vertex", error) &&
                                                Compiled(api, fragmentShader, "fragment", error));
    if (compiled && linked != GL_TRUE) {
        char log[1024] = {};
        api.GetProgramInfoLog(program, sizeof log, nullptr, log);
        error = std::string("shader link: ") + log;
    }
    api.DeleteShader(vertexShader);
    api.DeleteShader(fragmentShader);
    vertexShader = fragmentShader = 0;
    if (linked != GL_TRUE) {
        api.DeleteProgram(program);
        program = 0;
        return false;
    }
    viewportUniform = api.GetUniformLocation(program, "uPixelToClip");
    textureUniform = api.GetUniformLocation(program, "uTexture");
    alphaOnlyUniform = api.GetUniformLocation(program, "uAlphaOnly");

    // Every batch reuses the same quads' indices; the vertex pointers move
    // to the batch's first quad instead (GLES2 has no base-vertex draws).
    std::vector<GLushort> indices(static_cast<std::size_t>(DrawList::MaxQuadsPerBatch) * 6u);
    for (std::uint32_t q = 0; q < DrawList::MaxQuadsPerBatch; ++q) {
        auto base = static_cast<GLushort>(q * 4u);
        GLushort* i = &indices[q * 6u];
        i[0] = base;
        i[1] = static_cast<GLushort>(base + 1);
        i[2] = static_cast<GLushort>(base + 2);
        i[3] = static_cast<GLushort>(base + 2);
        i[4] = static_cast<GLushort>(base + 3);
        i[5] = base;
    }
    api.GenBuffers(1, &indexBuffer);
    api.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    api.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLushort)),
                   indices.data(), GL_STATIC_DRAW);
    api.GenBuffers(1, &vertexBuffer);
    if (api.GetError() != GL_NO_ERROR) {
        error = "could not create the renderer's buffers";
        return false;
    }
    return true;
}

// Nearly every texel of the game's pictures and of the glyph pages is fully
// opaque or fully clear, so those two take a short way. Plain pointers (not
// the scratch buffer) so the compiler need not reload anything after each
// byte stored.
void GlRenderer::Premultiply(const std::uint8_t* src, std::uint8_t* dst, std::size_t texels) {
    for (std::size_t i = 0; i < texels; ++i, src += 4, dst += 4) {
        unsigned a = src[3];
        if (a == 255u) {
            std::memcpy(dst, src, 4);
        } else if (a == 0u) {
            std::memset(dst, 0, 4);
        } else {
            auto mul = [a](unsigned c) {
                unsigned t = c * a + 128u;
                return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
            };
            dst[0] = mul(src[0]);
            dst[1] = mul(src[1]);
            dst[2] = mul(src[2]);
            dst[3] = static_cast<std::uint8_t>(a);
        }
    }
}

void GlRenderer::Upload(Texture& texture) {
    auto owned = ownedTextures.find(static_cast<GLuint>(texture.rendererHandle));
    bool mine = texture.rendererHandle != 0 && owned != ownedTextures.end() && owned->second == &texture;
    if (mine && texture.uploadedVersion == texture.Version()) return;

    if (!mine) {
        GLuint name = 0;
        gl->GenTextures(1, &name);
        ownedTextures[name] = &texture;
        texture.rendererHandle = name;
    }
    ++lastUploads;
    gl->BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture.rendererHandle));

    const int width = texture.Width(), height = texture.Height();
    const bool alpha = texture.Format() == PixelFormat::Alpha8;
    const GLenum format = alpha ? GL_ALPHA : GL_RGBA;
    gl->PixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A page filled as it goes is made at its full size once; then only the
    // rows it has filled go up (nothing draws from the others). Most of a
    // glyph or picture page is still clear when the title first shows.
    const int rows = std::clamp(texture.RowsInUse(), 0, height);
    // Coverage alone is premultiplied white already: a whole alpha page goes up as it is.
    const bool whole = alpha && rows == height;
    if (!mine)
        gl->TexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format, GL_UNSIGNED_BYTE,
                       whole ? texture.Data() : nullptr);
    if (alpha) {
        if (mine || !whole)
            gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, rows, GL_ALPHA, GL_UNSIGNED_BYTE, texture.Data());
    } else {
        // Premultiplied a strip of rows at a time, so a big page never needs a
        // second full-size copy in memory on its way up.
        const std::size_t rowBytes = static_cast<std::size_t>(width) * 4u;
        const int stripRows = std::max(1, static_cast<int>(UploadStripBytes / rowBytes));
        for (int row = 0; row < rows; row += stripRows) {
            int strip = std::min(stripRows, rows - row);
            const std::uint8_t* src = texture.Data() + static_cast<std::size_t>(row) * rowBytes;
            const std::size_t stripBytes = static_cast<std::size_t>(strip) * rowBytes;
            if (scratchBytes < stripBytes) {
                scratch.reset(new std::uint8_t[stripBytes]);
                scratchBytes = stripBytes;
            }
            Premultiply(src, scratch.get(), static_cast<std::size_t>(strip) * static_cast<std::size_t>(width));
            gl->TexSubImage2D(GL_TEXTURE_2D, 0, 0, row, width, strip, GL_RGBA, GL_UNSIGNED_BYTE, scratch.get());
        }
    }
    GLint filter = texture.filterMode == FilterMode::Bilinear ? GL_LINEAR : GL_NEAREST;
    bool canRepeat = IsPowerOfTwo(texture.Width()) && IsPowerOfTwo(texture.Height());
    GLint wrap = texture.wrapMode == WrapMode::Repeat && canRepeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    texture.uploadedVersion = texture.Version();
}

void GlRenderer::Render(DrawList& list, int viewportWidth, int viewportHeight) {
    if (!list.Finished()) list.Finish();
    lastDrawCalls = 0;
    lastUploads = 0;
    if (gl == nullptr || program == 0 || viewportWidth <= 0 || viewportHeight <= 0) return;

    gl->Viewport(0, 0, viewportWidth, viewportHeight);
    Rgba c = list.ClearColor();
    gl->ClearColor(c.r, c.g, c.b, 1.0f);
    gl->Clear(GL_COLOR_BUFFER_BIT);
    if (list.Batches().empty()) return;

    // Uploads first: binding a texture to upload it must not disturb a draw.
    for (const DrawBatch& batch : list.Batches()) Upload(*batch.texture);

    gl->Disable(GL_DEPTH_TEST);
    gl->Disable(GL_CULL_FACE);
    gl->Enable(GL_BLEND);
    gl->BlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl->UseProgram(program);
    float w = static_cast<float>(list.TargetWidth() > 0 ? list.TargetWidth() : viewportWidth);
    float h = static_cast<float>(list.TargetHeight() > 0 ? list.TargetHeight() : viewportHeight);
    gl->Uniform2f(viewportUniform, 2.0f / w, 2.0f / h);
    gl->Uniform1i(textureUniform, 0);
    gl->ActiveTexture(GL_TEXTURE0);
    bool alphaOnly = false;
    gl->Uniform1f(alphaOnlyUniform, 0.0f);

    const auto& vertices = list.Vertices();
    gl->BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    gl->BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(DrawVertex)), vertices.data(),
                   GL_STREAM_DRAW);
    gl->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
    gl->EnableVertexAttribArray(PositionAttribute);
    gl->EnableVertexAttribArray(TexCoordAttribute);
    gl->EnableVertexAttribArray(ColorAttribute);

    constexpr auto stride = static_cast<GLsizei>(sizeof(DrawVertex));
    for (const DrawBatch& batch : list.Batches()) {
        std::size_t base = static_cast<std::size_t>(batch.firstQuad) * 4u * sizeof(DrawVertex);
        auto at = [base](std::size_t field) { return reinterpret_cast<const void*>(base + field); };
        gl->VertexAttribPointer(PositionAttribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawVertex, x)));
        gl->VertexAttribPointer(TexCoordAttribute, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawVertex, u)));
        gl->VertexAttribPointer(ColorAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(DrawVertex, r)));
        gl->BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(batch.texture->rendererHandle));
        if (const bool mask = batch.texture->Format() == PixelFormat::Alpha8; mask != alphaOnly) {
            alphaOnly = mask;
            gl->Uniform1f(alphaOnlyUniform, mask ? 1.0f : 0.0f);
        }
        gl->DrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.quadCount * 6u), GL_UNSIGNED_SHORT, nullptr);
        ++lastDrawCalls;
    }
}

std::vector<std::uint8_t> GlRenderer::ReadPixels(int width, int height) const {
    std::vector<std::uint8_t> pixels;
    if (gl == nullptr || width <= 0 || height <= 0) return pixels;
    pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u);
    gl->PixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL's rows start at the bottom, as PngWriter and Texture expect.
    gl->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return pixels;
}
