// Layouts built in C++: for tests and tools that need a layout without writing its
// text by hand. A built layout is either registered in the loader under a file name
// or written as a file in the real format.
//
//   using namespace cocos2d::layout;
//   LayoutBuilder(node("TabLayer").size(1280, 720).child(
//       imageView("SetBgImg", "Tab/SetBg.png").actionTag(3).pos(640, 360).child(
//           button("CloseBtn", "Tab/Close.png").actionTag(4).pos(400, 300))))
//       .clip("SetOpen", 0, 30)
//       .posKey(3, 0, 640, -200).posKey(3, 30, 640, 360)
//       .opacityKey(4, 0, 0).opacityKey(4, 30, 255)
//       .registerAs("TabLayer.csb");
#pragma once

#include <string>

#include "editor/LayoutFormat.h"

namespace cocos2d {
namespace layout {

class NodeBuilder {
public:
    explicit NodeBuilder(Kind kind = Kind::Node, const std::string& name = std::string());

    NodeBuilder& name(const std::string& name);
    NodeBuilder& tag(int tag);
    NodeBuilder& actionTag(int tag);
    NodeBuilder& pos(float x, float y);
    NodeBuilder& anchor(float x, float y);
    // Also switches size adaptation off, unless adapt() says otherwise.
    NodeBuilder& size(float width, float height);
    NodeBuilder& adapt(bool adapt);
    NodeBuilder& scale(float s);
    NodeBuilder& scale(float sx, float sy);
    NodeBuilder& rotation(float degrees);
    NodeBuilder& skew(float xDegrees, float yDegrees);
    NodeBuilder& z(int z);
    NodeBuilder& visible(bool visible);
    NodeBuilder& opacity(int opacity);
    NodeBuilder& color(const Color3B& color);
    NodeBuilder& cascade(bool opacity, bool color);

    NodeBuilder& touch(bool enabled);
    NodeBuilder& enabled(bool enabled);
    NodeBuilder& bright(bool bright);
    NodeBuilder& swallow(bool swallow);

    // Sprite, ImageView, LoadingBar image.
    NodeBuilder& image(const std::string& file);
    // Button images.
    NodeBuilder& images(const std::string& normal, const std::string& pressed = std::string(),
                        const std::string& disabled = std::string());
    NodeBuilder& title(const std::string& text, const std::string& font = std::string(), float size = 20.f,
                       const Color3B& color = Color3B::WHITE);
    // Text and TextField.
    NodeBuilder& text(const std::string& text);
    NodeBuilder& font(const std::string& file, float size);
    NodeBuilder& textColor(const Color3B& color);
    NodeBuilder& align(TextHAlignment h, TextVAlignment v = TextVAlignment::TOP);
    NodeBuilder& placeholder(const std::string& text);
    NodeBuilder& password(bool enabled, const std::string& styleText = "*");
    NodeBuilder& maxLength(int codePoints);
    // LoadingBar and Slider.
    NodeBuilder& percent(float percent);
    NodeBuilder& direction(BarDirection direction);
    NodeBuilder& sliderImages(const std::string& bar, const std::string& progress, const std::string& ball,
                              const std::string& ballPressed = std::string(),
                              const std::string& ballDisabled = std::string());
    NodeBuilder& maxPercent(int max);
    // Layout background and clipping.
    NodeBuilder& background(const Color3B& color, int opacity = 255);
    NodeBuilder& backgroundImage(const std::string& file);
    NodeBuilder& clip(bool clip);

    NodeBuilder& child(const NodeBuilder& child);

    const NodeDesc& desc() const { return _desc; }

private:
    NodeDesc _desc;
    bool _adaptGiven = false;
};

NodeBuilder node(const std::string& name = std::string());
NodeBuilder sprite(const std::string& name, const std::string& image = std::string());
NodeBuilder widget(const std::string& name);
NodeBuilder imageView(const std::string& name, const std::string& image = std::string());
NodeBuilder button(const std::string& name, const std::string& normal = std::string(),
                   const std::string& pressed = std::string(), const std::string& disabled = std::string());
NodeBuilder text(const std::string& name, const std::string& text = std::string());
NodeBuilder textField(const std::string& name, const std::string& placeholder = std::string());
NodeBuilder loadingBar(const std::string& name, const std::string& image = std::string(), float percent = 100.f);
NodeBuilder panel(const std::string& name, float width, float height);
NodeBuilder slider(const std::string& name);

class LayoutBuilder {
public:
    explicit LayoutBuilder(const NodeBuilder& root);

    LayoutBuilder& fps(float fps);
    LayoutBuilder& clip(const std::string& name, int startFrame, int endFrame);
    // Keyframes of the nodes carrying an action tag; a second key of a property at
    // the same frame replaces the first.
    LayoutBuilder& posKey(int actionTag, int frame, float x, float y);
    LayoutBuilder& scaleKey(int actionTag, int frame, float sx, float sy);
    LayoutBuilder& rotationKey(int actionTag, int frame, float degrees);
    LayoutBuilder& opacityKey(int actionTag, int frame, int opacity);
    LayoutBuilder& colorKey(int actionTag, int frame, const Color3B& color);
    LayoutBuilder& visibleKey(int actionTag, int frame, bool visible);

    const LayoutDesc& desc() const { return _layout; }
    // The layout text (what writeLayout gives).
    std::string text() const;
    // Registers the layout in the loader under the file name.
    void registerAs(const std::string& filename) const;
    // Writes the layout text to a file (parent folders created).
    bool writeFile(const std::string& path) const;

private:
    LayoutBuilder& key(int actionTag, Property property, int frame, float a, float b = 0.f, float c = 0.f);

    LayoutDesc _layout;
};

} // namespace layout
} // namespace cocos2d
