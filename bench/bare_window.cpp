// The floor the desktop game's start and exit are measured against: a bare
// SDL window with an OpenGL ES 2 context (GL 2.1 when ES is not there) that
// clears to the sky's blue, presents that one frame and closes. It prints the
// same two lines as `mossglade --stats` does for the game:
//   first frame presented after X ms
//   exit: Y ms after the last frame
// bench/first_frame.sh runs the two side by side.

#include <SDL.h>
#include <SDL_opengles2.h>

#include <chrono>
#include <cstdio>

int main(int, char**) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    auto ms = [](Clock::time_point from) { return std::chrono::duration<double, std::milli>(Clock::now() - from).count(); };
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_Window* window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "bare_window: no GL context: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    auto clearColor = reinterpret_cast<void (*)(float, float, float, float)>(SDL_GL_GetProcAddress("glClearColor"));
    auto clear = reinterpret_cast<void (*)(unsigned)>(SDL_GL_GetProcAddress("glClear"));
    auto finish = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFinish"));
    for (SDL_Event e; SDL_PollEvent(&e);) {
    }
    clearColor(0.45f, 0.78f, 0.95f, 1.0f);
    clear(GL_COLOR_BUFFER_BIT);
    SDL_GL_SwapWindow(window);
    finish();
    std::printf("first frame presented after %.1f ms\n", ms(start));
    const Clock::time_point last = Clock::now();
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
    SDL_Quit();
    std::fprintf(stderr, "exit: %.1f ms after the last frame\n", ms(last));
    return 0;
}
