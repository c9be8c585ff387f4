// The SDL window that shows the PC's monitor: a resizable window sized to fit
// the desktop, the picture placed by fit_picture. Full screen is the window
// manager's where one takes it, else the window itself covers its display;
// leaving it puts the window back at its size and place. All of it must be used
// from the one thread that created it.
#pragma once

#include <SDL2/SDL.h>

#include <array>
#include <optional>
#include <string>

#include "pc/screen_paint/screen_image.h"
#include "pc/window/picture_fit.h"

class SdlScreen {
 public:
  // Starts SDL's video and opens the window; throws std::runtime_error with SDL's
  // reason when it cannot.
  explicit SdlScreen(const char* title);
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Two pages of images (the text screen's two cursor phases, or one picture):
  // each is composed for the window once, so that showing it again, after a
  // blink or an exposure, is one copy.
  static constexpr int pages = 2;
  // Takes `image` as page `page`, to be shown by present().
  void load(int page, const PixelImage& image);
  // Shows page `page` at once, placed in the window at its 4:3 shape on black.
  void present(int page);
  // The composed pages are to be made again (their textures' contents were lost).
  void forget_composed();
  void toggle_full_screen();
  void hide();
  void set_title(const std::string& title);
  SDL_Window* window() const { return window_; }
  // The pixel of the image last shown under window position (x, y), as SDL gives
  // a pointer's position; nothing outside the picture.
  std::optional<Point> image_position(int x, int y) const;

 private:
  struct Page {
    SDL_Texture* frame = nullptr;     // the image at its own size
    Size size;                        // the image's; empty when there is none
    SDL_Texture* composed = nullptr;  // the window's whole picture, made from the frame
    Size composed_for;                // the window size it was made for; empty when stale
  };

  void compose(Page& page, Size output);
  // Draws the page into the render target, letterboxed on black.
  void draw_fitted(const Page& page, Size output);
  // The texture to stretch over the picture's place: the frame, or the frame enlarged.
  SDL_Texture* scaled_source(const Page& page, const PictureFit& fit);
  SDL_Texture* texture_sized(SDL_Texture*& texture, int access, int w, int h, SDL_ScaleMode mode);
  void fit_decorations(SDL_Rect usable, Size size);
  void enter_full_screen();
  void leave_full_screen();

  // off, the window manager's full screen, or the window covering its display.
  enum class FullScreen { off, by_window_manager, covering };

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::array<Page, pages> pages_;
  int shown_page_ = 0;
  SDL_Texture* enlarged_ = nullptr;  // an image enlarged by whole factors, for smooth scaling
  FullScreen full_screen_ = FullScreen::off;
  std::optional<SDL_Rect> windowed_;  // the place and size before full screen
};
