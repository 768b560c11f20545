// Text drawn with a TrueType font (UTF-8), as a node.
#pragma once

#include <string>

#include "base/Math.h"
#include "render/GLTypes.h"
#include "scene/Node.h"

namespace cocos2d {

class Texture2D;

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
public:
    // fontSize is in design units. With dimensions of zero the content size is the
    // rendered text's size; otherwise the text is wrapped to the width and aligned
    // inside the dimensions. A font file that cannot be found or opened falls back
    // to the default font, never to no text.
    static Label* createWithTTF(const std::string& text, const std::string& fontFilePath, float fontSize,
                                const Size& dimensions = Size::ZERO,
                                TextHAlignment hAlignment = TextHAlignment::LEFT,
                                TextVAlignment vAlignment = TextVAlignment::TOP);
    ~Label() override;

    void setString(const std::string& text);
    const std::string& getString() const { return _text; }
    void setFontFile(const std::string& fontFilePath);
    // The font file asked for, and the one actually used (after the fallback).
    const std::string& getFontFile() const { return _fontFile; }
    const std::string& getResolvedFontFile() const { return _resolvedFont; }
    void setFontSize(float size);
    float getFontSize() const { return _fontSize; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return _textColor; }
    void setDimensions(float width, float height);
    const Size& getDimensions() const { return _dimensions; }
    void setAlignment(TextHAlignment h, TextVAlignment v);
    void setHorizontalAlignment(TextHAlignment h);
    void setVerticalAlignment(TextVAlignment v);
    TextHAlignment getHorizontalAlignment() const { return _hAlign; }
    TextVAlignment getVerticalAlignment() const { return _vAlign; }
    // One line in a box, as a text entry shows it: never wrapped, line breaks show
    // as spaces, and nothing is drawn outside the content box. Text wider than a
    // set width shows its end at the box's right edge and is cut off at its left
    // edge (only that end is rendered, however long the text).
    void setSingleLine(bool singleLine);
    bool isSingleLine() const { return _singleLine; }

    // The rendered text (null for ""), for drawing and inspection.
    Texture2D* getRenderedTexture();
    // Size of the rendered text in design units.
    Size getTextSize();
    // Where the rendered text lies inside the content box (design units), before a
    // single line is clipped to the box.
    Rect getTextRect();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // The font used when a requested one is missing; a path through the search
    // paths or absolute. Defaults to "fonts/DejaVuSans.ttf" through the search paths,
    // else "res/fonts/DejaVuSans.ttf" beside the executable; "" restores that default.
    static void setDefaultFontFile(const std::string& path);
    static const std::string& getDefaultFontFile();
    // Whether the font (after the fallback) has a glyph for every code point.
    static bool fontHasGlyphs(const std::string& fontFilePath, const std::string& utf8);

protected:
    Label();
    // Records a change that affects the rendered text and lays the text out again.
    void markDirty();
    // Renders again when something changed since, or the content scale factor did.
    void refreshIfNeeded();
    void render();
    bool usesWrappedRenderer() const;
    // The rendered text's lower-left corner inside the content box, on whole pixels.
    Vec2 textOrigin() const;

    std::string _text;
    std::string _fontFile;
    std::string _resolvedFont;
    // The requested font file for which _resolvedFont is that file itself.
    std::string _fontFoundFor;
    float _fontSize = 20.f;
    Color4B _textColor = Color4B::WHITE;
    Size _dimensions;
    TextHAlignment _hAlign = TextHAlignment::LEFT;
    TextVAlignment _vAlign = TextVAlignment::TOP;
    Texture2D* _texture = nullptr;
    Size _textSize;
    bool _dirty = true;
    bool _singleLine = false;
    // The content scale factor the texture was rendered at.
    float _renderedScale = 1.f;
};

} // namespace cocos2d
