/*
 * Builds a hidden SDL window with a current OpenGL context for HiddenGLContext. The constructor
 * starts video step by step and undoes the earlier steps when a later one fails. A failed object
 * therefore holds nothing, and its destructor does nothing. swap finishes all drawing before
 * presenting.
 */
#include "platform/gl_context.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include "platform/keep_loaded.h"

namespace kelpa::platform {

HiddenGLContext::HiddenGLContext(int width, int height) : width_(width), height_(height) {
  // This runs before SDL starts video, so the libraries SDL then opens are already pinned.
  keepDriversLoaded();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error_ = std::string("cannot start video: ") + SDL_GetError();
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_Window* window =
      SDL_CreateWindow("Kelpa 2", 0, 0, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (window == nullptr) {
    error_ = std::string("cannot open a GL window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (context == nullptr) {
    error_ = std::string("cannot create a GL context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return;
  }
  // Both handles are stored only after both steps succeed, so valid() and the destructor see both
  // or neither.
  window_ = window;
  context_ = context;
  SDL_GL_MakeCurrent(window, context);
  glViewport(0, 0, width, height);
}

HiddenGLContext::~HiddenGLContext() {
  if (context_ != nullptr) {
    // The context is released from current before it is deleted, and deleted before its window is
    // destroyed.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

void HiddenGLContext::swap() {
  glFinish();
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

}  // namespace kelpa::platform
