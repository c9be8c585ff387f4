#include "pc/window/sdl_screen.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "pc/window/window_manager.h"

namespace {

constexpr Uint32 frame_wait_ms = 250;  // how long a window manager may take to tell its frame

[[noreturn]] void sdl_failed(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + SDL_GetError());
}

// SDL's video drivers that draw into memory only, unless the user asked for one.
// The driver asked for is SDL's own setting, asked of SDL as a hint (which SDL
// takes from its SDL_VIDEODRIVER variable), as SDL_RENDER_DRIVER is below: SDL
// reads it either way, so handing it down from the start-up would only carry a
// copy of what SDL itself obeys.
bool shows_a_window(const char* driver) {
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver == nullptr) return false;
  if (asked != nullptr && SDL_strcasecmp(asked, driver) == 0) return true;
  return SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0;
}

Size texture_size(SDL_Texture* texture) {
  Size size;
  if (texture != nullptr) SDL_QueryTexture(texture, nullptr, nullptr, &size.w, &size.h);
  return size;
}

// True when the renderer draws with an OpenGL that the processor rasterises (as
// on a virtual or remote display).
bool rasterised_by_the_processor(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0 || SDL_strncmp(info.name, "opengl", 6) != 0) return false;
  // The renderer's context is current on this thread once it is made.
  using GetString = const unsigned char* (*)(unsigned);
  auto get_string = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  if (get_string == nullptr) return false;
  constexpr unsigned gl_renderer = 0x1F01;
  const char* name = reinterpret_cast<const char*>(get_string(gl_renderer));
  if (name == nullptr) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
    if (SDL_strstr(name, software) != nullptr) return true;
  return false;
}

// SDL's choice of renderer, except where OpenGL would be rasterised by the
// processor anyway: SDL's own software renderer, handing its pixels straight to
// the display server, does the same for a fraction of the processor's time.
// SDL_RENDER_DRIVER, when set, has the last word.
SDL_Renderer* create_renderer(SDL_Window* window) {
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, 0);
  if (renderer == nullptr || SDL_GetHint(SDL_HINT_RENDER_DRIVER) != nullptr ||
      !rasterised_by_the_processor(renderer))
    return renderer;
  SDL_DestroyRenderer(renderer);
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  return renderer != nullptr ? renderer : SDL_CreateRenderer(window, -1, 0);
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
  survive_vanished_windows();
  SDL_Rect usable{0, 0, 1024, 768};
  SDL_GetDisplayUsableBounds(0, &usable);
  Size size = initial_window_size({usable.w, usable.h});
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w, size.h,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_failed("cannot open the window");
  }
  SDL_SetWindowMinimumSize(window_, 160, 120);
  renderer_ = create_renderer(window_);
  if (renderer_ == nullptr) {
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    sdl_failed("cannot draw in the window");
  }
  fit_decorations(usable, size);
  SDL_StartTextInput();
}

SdlScreen::~SdlScreen() {
  for (SDL_Texture* texture : {enlarged_, pages_[0].frame, pages_[0].composed, pages_[1].frame, pages_[1].composed})
    if (texture != nullptr) SDL_DestroyTexture(texture);
  void* x_display = x_display_handle(window_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  finish_x_requests(x_display);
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

void SdlScreen::load(int page, const PixelImage& image) {
  Page& into = pages_.at(size_t(page));
  into.composed_for = {};
  if (image.width <= 0 || image.height <= 0 ||
      texture_sized(into.frame, SDL_TEXTUREACCESS_STREAMING, image.width, image.height, SDL_ScaleModeNearest) ==
          nullptr) {
    into.size = {};
    return;
  }
  SDL_UpdateTexture(into.frame, nullptr, image.pixels.data(), image.width * int(sizeof(uint32_t)));
  into.size = {image.width, image.height};
}

void SdlScreen::present(int page) {
  shown_page_ = page;
  Page& shown = pages_.at(size_t(page));
  Size output;
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  if (shown.composed_for != output && shown.size != Size{}) compose(shown, output);
  if (shown.composed_for == output) {
    SDL_RenderCopy(renderer_, shown.composed, nullptr, nullptr);
  } else {
    draw_fitted(shown, output);  // no texture to keep it in: drawn afresh each time
  }
  SDL_RenderPresent(renderer_);
}

void SdlScreen::forget_composed() {
  for (Page& page : pages_) page.composed_for = {};
}

void SdlScreen::compose(Page& page, Size output) {
  SDL_Texture* target =
      texture_sized(page.composed, SDL_TEXTUREACCESS_TARGET, output.w, output.h, SDL_ScaleModeNearest);
  if (target == nullptr || SDL_SetRenderTarget(renderer_, target) != 0) return;
  draw_fitted(page, output);
  SDL_SetRenderTarget(renderer_, nullptr);
  page.composed_for = output;
}

void SdlScreen::draw_fitted(const Page& page, Size output) {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  PictureFit fit = fit_picture(page.size, output);
  if (page.frame != nullptr && fit.rect.w > 0) {
    SDL_Rect place{fit.rect.x, fit.rect.y, fit.rect.w, fit.rect.h};
    SDL_RenderCopy(renderer_, scaled_source(page, fit), nullptr, &place);
  }
}

SDL_Texture* SdlScreen::scaled_source(const Page& page, const PictureFit& fit) {
  SDL_SetTextureScaleMode(page.frame, fit.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
  if (!fit.smooth || (fit.prescale_x == 1 && fit.prescale_y == 1)) return page.frame;
  // Enlarge by whole factors in sharp blocks first, so that only the rest is interpolated.
  SDL_Texture* enlarged = texture_sized(enlarged_, SDL_TEXTUREACCESS_TARGET, page.size.w * fit.prescale_x,
                                        page.size.h * fit.prescale_y, SDL_ScaleModeLinear);
  SDL_Texture* drawing_into = SDL_GetRenderTarget(renderer_);
  if (enlarged == nullptr || SDL_SetRenderTarget(renderer_, enlarged) != 0) return page.frame;
  SDL_SetTextureScaleMode(page.frame, SDL_ScaleModeNearest);
  SDL_RenderCopy(renderer_, page.frame, nullptr, nullptr);
  SDL_SetRenderTarget(renderer_, drawing_into);
  return enlarged;
}

// The window manager's frame is known a moment after the window is shown. The
// window and its title bar and bottom edge must fit the usable area at the first
// size, else a smaller one is taken; side borders a few pixels wide may hang over
// the edges. The whole is centred there.
void SdlScreen::fit_decorations(SDL_Rect usable, Size size) {
  if (!window_manager_frames_windows(window_)) return;
  int top = 0, left = 0, bottom = 0, right = 0;
  for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < frame_wait_ms; SDL_Delay(5)) {
    SDL_PumpEvents();
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 && top + left + bottom + right > 0)
      break;
  }
  Size fitted = initial_window_size({usable.w, usable.h}, {0, top + bottom});
  if (fitted != size) SDL_SetWindowSize(window_, fitted.w, fitted.h);
  SDL_SetWindowPosition(window_, usable.x + std::max(0, (usable.w - fitted.w) / 2),
                        usable.y + std::max(0, (usable.h - fitted.h - top - bottom) / 2) + top);
}

void SdlScreen::toggle_full_screen() {
  bool window_manager_full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN;
  if (full_screen_ == FullScreen::covering || window_manager_full)
    leave_full_screen();
  else
    enter_full_screen();
}

void SdlScreen::enter_full_screen() {
  SDL_Rect windowed;
  SDL_GetWindowPosition(window_, &windowed.x, &windowed.y);
  SDL_GetWindowSize(window_, &windowed.w, &windowed.h);
  windowed_ = windowed;
  if (window_manager_takes_full_screen(window_)) {
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
      full_screen_ = FullScreen::by_window_manager;
      return;
    }
  }
  // Nobody to ask (SDL would then only believe the window full screen): the window
  // covers its display itself, as the X server places it.
  SDL_Rect display;
  int index = SDL_GetWindowDisplayIndex(window_);
  if (index < 0 || SDL_GetDisplayBounds(index, &display) != 0) return;  // stays a window
  SDL_SetWindowBordered(window_, SDL_FALSE);
  SDL_SetWindowPosition(window_, display.x, display.y);
  SDL_SetWindowSize(window_, display.w, display.h);
  SDL_RaiseWindow(window_);
  full_screen_ = FullScreen::covering;
}

void SdlScreen::leave_full_screen() {
  if (full_screen_ == FullScreen::covering)
    SDL_SetWindowBordered(window_, SDL_TRUE);
  else
    SDL_SetWindowFullscreen(window_, 0);
  full_screen_ = FullScreen::off;
  // Put back explicitly: SDL's own idea of the windowed size is not to be trusted
  // after a full screen the window manager may have handled its own way.
  if (windowed_) {
    SDL_SetWindowSize(window_, windowed_->w, windowed_->h);
    SDL_SetWindowPosition(window_, windowed_->x, windowed_->y);
    windowed_.reset();
  }
}

void SdlScreen::hide() { SDL_HideWindow(window_); }

void SdlScreen::set_title(const std::string& title) { SDL_SetWindowTitle(window_, title.c_str()); }

std::optional<Point> SdlScreen::image_position(int x, int y) const {
  Size window, output;
  SDL_GetWindowSize(window_, &window.w, &window.h);
  SDL_GetRendererOutputSize(renderer_, &output.w, &output.h);
  if (window.w <= 0 || window.h <= 0) return std::nullopt;
  // SDL gives the pointer in window points, which a high-density display divides into more pixels.
  Point at{int(long(x) * output.w / window.w), int(long(y) * output.h / window.h)};
  return frame_position(pages_.at(size_t(shown_page_)).size, output, at);
}
