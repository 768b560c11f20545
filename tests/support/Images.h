// Tiny image fixtures of known sizes and colours.
#pragma once

#include <string>

#include "cocos2d.h"
#include "support/Stage.h"

namespace cocos2d {
class SDLRenderer;
}

namespace cbtest {

// A w x h PNG of one colour in the program folder; returns its absolute path.
std::string writePNG(ProgramFolder& folder, const std::string& relative, int w, int h,
                     cocos2d::Color4B color = cocos2d::Color4B::WHITE);
// A w x h JPEG of one colour.
std::string writeJPEG(ProgramFolder& folder, const std::string& relative, int w, int h,
                      cocos2d::Color4B color = cocos2d::Color4B::WHITE);
// A file that claims to be a PNG but is not one.
std::string writeCorruptImage(ProgramFolder& folder, const std::string& relative);
// A w x h texture of one colour, made in code (autoreleased).
cocos2d::Texture2D* solidTexture(int w, int h, cocos2d::Color4B color);
// A w x h opaque texture whose pixels tell where they are: red runs along x, green
// along y and blue marks 32-pixel blocks, so a mirror or a turn moves all three.
cocos2d::Texture2D* patternTexture(int w, int h);
// The RGBA of the pattern's pixel (x, y).
void patternAt(int x, int y, int w, int h, uint8_t* rgba);

// Installs a software renderer of the given frame size as the director's renderer
// for the lifetime of the object, so that ticks draw pictures that can be read.
class SoftwareScreen {
public:
    explicit SoftwareScreen(int width = 1280, int height = 720);
    ~SoftwareScreen();
    SoftwareScreen(const SoftwareScreen&) = delete;
    SoftwareScreen& operator=(const SoftwareScreen&) = delete;

    cocos2d::SDLRenderer* renderer() const { return _renderer; }
    // The picture of the last tick.
    cocos2d::Picture picture() const;

private:
    cocos2d::SDLRenderer* _renderer = nullptr;
};

} // namespace cbtest
