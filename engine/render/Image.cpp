#include "render/Image.h"

#include <cstring>
#include <mutex>

#include <SDL.h>
#include <SDL_image.h>

namespace cocos2d {
namespace image {

namespace {
constexpr int kMaxSide = 16384;

bool fromSurface(SDL_Surface* loaded, ImageData& out, std::string* error)
{
    if (!loaded) {
        if (error) *error = IMG_GetError();
        return false;
    }
    if (loaded->w <= 0 || loaded->h <= 0 || loaded->w > kMaxSide || loaded->h > kMaxSide) {
        if (error) *error = "image size out of range";
        SDL_FreeSurface(loaded);
        return false;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        if (error) *error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4u;
    out.rgba.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + row * static_cast<std::size_t>(y),
                    static_cast<const uint8_t*>(rgba->pixels) + static_cast<std::size_t>(rgba->pitch) * y, row);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}
} // namespace

void initDecoders()
{
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

bool decodeFile(const std::string& fullPath, ImageData& out, std::string* error)
{
    initDecoders();
    return fromSurface(IMG_Load(fullPath.c_str()), out, error);
}

bool decodeMemory(const void* data, std::size_t size, ImageData& out, std::string* error)
{
    initDecoders();
    if (!data || size == 0 || size > 0x7fffffff) {
        if (error) *error = "no image data";
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
    return fromSurface(IMG_Load_RW(rw, 1), out, error);
}

bool savePNG(const std::string& fullPath, const uint8_t* rgba, int width, int height)
{
    if (!rgba || width <= 0 || height <= 0) return false;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    const bool ok = IMG_SavePNG(s, fullPath.c_str()) == 0;
    SDL_FreeSurface(s);
    return ok;
}

} // namespace image
} // namespace cocos2d
