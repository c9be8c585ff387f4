// The SDL window that shows the PC's monitor: a resizable window sized to fit
// the desktop, the picture placed by fit_picture. All of it must be used from
// the one thread that created it.
#pragma once

#include <SDL2/SDL.h>

#include "pc/window/picture_fit.h"
#include "pc/window/screen_image.h"

class SdlScreen {
 public:
  // Starts SDL's video and opens the window; throws std::runtime_error with SDL's
  // reason when it cannot.
  explicit SdlScreen(const char* title);
  ~SdlScreen();
  SdlScreen(const SdlScreen&) = delete;
  SdlScreen& operator=(const SdlScreen&) = delete;

  // Shows the image at once, placed in the window at its 4:3 shape on black.
  void show(const PixelImage& image);
  // Shows the last image again (after the window was exposed or resized).
  void show_again();
  void toggle_full_screen();
  void hide();

 private:
  // The texture to stretch over the picture's place: the frame, or the frame enlarged.
  SDL_Texture* scaled_source(const PictureFit& fit);
  SDL_Texture* texture_sized(SDL_Texture*& texture, int access, int w, int h, SDL_ScaleMode mode);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* frame_ = nullptr;     // the image at its own size
  SDL_Texture* enlarged_ = nullptr;  // the image enlarged by whole factors, for smooth scaling
  Size frame_size_;
};
