/*
 * Passes typed text from dispatch to the single handler held here, while start and stop keep a
 * flag beside SDL's own input state.
 */
#include "platform/TextInput.h"

#include <SDL.h>

namespace cocos2d {

namespace {
std::function<void(const TextInputEvent&)>& handlerSlot()
{
    static std::function<void(const TextInputEvent&)> handler;
    return handler;
}
bool g_active = false;
} // namespace

void TextInput::setHandler(std::function<void(const TextInputEvent&)> handler)
{
    handlerSlot() = std::move(handler);
}

bool TextInput::hasHandler()
{
    return static_cast<bool>(handlerSlot());
}

void TextInput::dispatch(const TextInputEvent& event)
{
    auto handler = handlerSlot();  // the handler may replace itself
    if (handler) handler(event);
}

void TextInput::start()
{
    g_active = true;
    // The flag above is set even before SDL's video subsystem is up; SDL itself is asked only once
    // it is.
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void TextInput::stop()
{
    g_active = false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

bool TextInput::isActive()
{
    return g_active;
}

} // namespace cocos2d
