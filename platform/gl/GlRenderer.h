#pragma once
// Submits a DrawList to the current OpenGL ES 2 / WebGL 1 context: one
// program (texture × vertex colour, premultiplied alpha), one streamed vertex
// buffer, one fixed index buffer of quads, one draw call per batch.
//
// Textures are uploaded when first drawn and again whenever the game has
// committed new pixels since (Texture::Version() against uploadedVersion);
// rendererHandle keeps the GL name. RGBA pixels are premultiplied on the way
// up; alpha-only ones (glyph pages) go up as GL_ALPHA, one byte a texel, and
// the shader reads them as premultiplied white.
// Filtering follows the art: Bilinear is linear, Unset is nearest. Repeat
// wrapping is honoured for power-of-two textures (GLES2 allows no other); the
// world pass cuts other tiled sprites into single tiles, so they clamp.
//
// Must be created, used and destroyed with its context current. The handles
// it wrote into textures belong to that context.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/GlApi.h"
#include "platform/render/FrameRenderer.h"

class DrawList;
class Texture;

class GlRenderer final : public FrameRenderer {
public:
    GlRenderer() = default;
    ~GlRenderer() override;
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Hands the shaders to the driver to compile and link and returns without
    // waiting for them: a browser compiles in another process meanwhile, while
    // the page goes on with its own work. Init checks them.
    void StartCompiling(const GlApi& api);
    // Compiles the shaders (unless StartCompiling did), checks them and makes
    // the buffers; false with a message if the context cannot. `api` must
    // stay alive as long as the renderer.
    bool Init(const GlApi& api, std::string& error);

    // Clears to the list's clear colour and draws it over a viewport of
    // viewportWidth × viewportHeight pixels (normally the list's target size).
    // A list not yet finished is finished here.
    void Render(DrawList& list, int viewportWidth, int viewportHeight) override;

    // Draw calls issued by the last Render (a frame of the game is a handful).
    int LastDrawCalls() const override { return lastDrawCalls; }
    int LastTextureUploads() const { return lastUploads; }

    // Straight RGBA8 to premultiplied, `texels` of them: each colour channel
    // becomes round(c * a / 255), alpha stays. What Upload sends up.
    static void Premultiply(const std::uint8_t* src, std::uint8_t* dst, std::size_t texels);

    // The back buffer's pixels, rows bottom-up, alpha forced opaque.
    std::vector<std::uint8_t> ReadPixels(int width, int height) const override;

    // The context is gone: every GL name this renderer holds is forgotten, so
    // destroying it afterwards deletes nothing. The textures keep their pixels;
    // a fresh renderer uploads them again under names of its own.
    void Abandon() override;

private:
    void Upload(Texture& texture);

    const GlApi* gl = nullptr;
    GLuint program = 0;
    GLuint vertexShader = 0;  // between StartCompiling and Init
    GLuint fragmentShader = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLint viewportUniform = -1;
    GLint textureUniform = -1;
    GLint alphaOnlyUniform = -1;
    // Premultiplied pixels on their way up: grown as needed and never cleared
    // (every byte is written before it goes).
    std::unique_ptr<std::uint8_t[]> scratch;
    std::size_t scratchBytes = 0;
    // The names this renderer made and the texture each belongs to. A handle
    // not found here (left by an earlier renderer or context) is re-uploaded
    // under a fresh name. Pointers are compared, never followed.
    std::unordered_map<GLuint, const Texture*> ownedTextures;
    int lastDrawCalls = 0;
    int lastUploads = 0;
};
