#include "pc/window/sdl_screen.h"

#include <stdexcept>
#include <string>

namespace {

[[noreturn]] void sdl_failed(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// SDL's video drivers that draw into memory only, unless the user asked for one.
bool shows_a_window(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver == nullptr) return false;
  if (asked != nullptr && SDL_strcasecmp(asked, driver) == 0) return true;
  return SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

Size texture_size(SDL_Texture* texture) {
  Size size;
  if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &size.w, &size.h);
  return size;
}

}  // namespace

SdlScreen::SdlScreen(const char* title) {
  // The PC handles SIGINT and SIGTERM itself; SDL would turn them into a quit event.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) sdl_failed("cannot start SDL video");
  if (!shows_a_window(SDL_GetCurrentVideoDriver())) {
    // With no display server SDL falls back to a driver that shows nothing: a
    // program that waits for keys from a window nobody can see would hang.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    throw std::runtime_error("no display server reachable for the window");
  }
  SDL_Rect desktop{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &desktop);
  Size size = initial_window_size({desktop.w, desktop.h});
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_failed("cannot open the window");
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, 0);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_failed("cannot draw in the window");
  }
  SDL_StartTextInput();
}

SdlScreen::~SdlScreen() {
  if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
  if (frame_ != nullptr) SDL_DestroyTexture(frame_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  SDL_Quit();
}

SDL_Texture* SdlScreen::texture_sized(SDL_Texture*& texture, int access, int w, int h, SDL_ScaleMode mode) {
  if (texture == nullptr || texture_size(texture) != Size{w, h}) {
    if (texture != nullptr) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, w, h);
  }
  if (texture != nullptr) SDL_SetTextureScaleMode(texture, mode);
  return texture;
}

void SdlScreen::show(const PixelImage& image) {
  if (image.width <= 0 || image.height <= 0) return;
  if (texture_sized(frame_, SDL_TEXTUREACCESS_STREAMING, image.width, image.height, SDL_ScaleModeNearest) ==
      nullptr)
    return;
  SDL_UpdateTexture(frame_, nullptr, image.pixels.data(), image.width * int(sizeof(uint32_t)));
  frame_size_ = {image.width, image.height};
  show_again();
}

void SdlScreen::show_again() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  Size output;
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  PictureFit fit = fit_picture(frame_size_, output);
  if (frame_ != nullptr && fit.rect.w > 0) {
    SDL_Rect place{fit.rect.x, fit.rect.y, fit.rect.w, fit.rect.h};
    SDL_RenderCopy(renderer_, scaled_source(fit), nullptr, &place);
  }
  SDL_RenderPresent(renderer_);
}

SDL_Texture* SdlScreen::scaled_source(const PictureFit& fit) {
  SDL_SetTextureScaleMode(frame_, fit.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (!fit.smooth || (fit.prescale_x == 1 && fit.prescale_y == 1)) return frame_;
  // Enlarge by whole factors in sharp blocks first, so that only the rest is interpolated.
  SDL_Texture* enlarged = texture_sized(enlarged_, SDL_TEXTUREACCESS_TARGET, frame_size_.w * fit.prescale_x,
                                        frame_size_.h * fit.prescale_y, SDL_ScaleModeLinear);
  if (enlarged == nullptr || SDL_SetRenderTarget(renderer_, enlarged) != 0) return frame_;
  SDL_SetTextureScaleMode(frame_, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, frame_, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, nullptr);
  return enlarged;
}

void SdlScreen::toggle_full_screen() {
  bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void SdlScreen::hide() { SDL_HideWindow(window_); }
