// TrueType labels: measuring, fallback fonts, content scale, alignment in a box,
// single lines that show their end inside a box, and text that is malformed or
// absurdly large.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "render/SDLRenderer.h"
#include "render/Screenshot.h"
#include "support/Stage.h"

using namespace cocos2d;
using namespace cbtest;

namespace {

// Checks text labels in two ways: through the sizes and textures they report, and through the
// pixels that end up in a drawn picture. Size tests mostly compare one label with another, since
// the real widths depend on the font. Pixel tests find the lit area with inkOf and compare it with
// a box worked out in picture rows, which count downwards while label positions count upwards. The
// fixture sets a default font for each test and afterwards puts back the process-wide settings a
// test may have changed.
const std::string kSans = CLASSBRIDGE_SOURCE_DIR "/res/fonts/DejaVuSans.ttf";
const std::string kMono = CLASSBRIDGE_SOURCE_DIR "/tests/fonts/DejaVuSansMono.ttf";

// The fixture holds the renderer in `screen`, while the Director only receives a plain pointer to
// it. The destructor body runs before the members are destroyed, so the Director has let go of
// that pointer by the time the renderer is freed.
struct LabelTest : ::testing::Test {
    Stage stage;
    std::unique_ptr<SDLRenderer> screen;

    LabelTest() { Label::setDefaultFontFile(kSans); }
    ~LabelTest() override
    {
        // Scale factor, renderer and default font belong to the Director singleton and to static
        // Label state. Left as they are, a factor of 2 or a missing default font would carry over
        // into the next test.
        Director::getInstance()->setContentScaleFactor(1.f);
        Director::getInstance()->setRenderer(nullptr);
        Label::setDefaultFontFile("");
    }

    // Measures by building a real label without dimensions, so the content size is that of the
    // text itself. Labels that are compared with each other need the same font and size.
    static float widthOf(const std::string& text, const std::string& font = kSans, float size = 30.f)
    {
        return Label::createWithTTF(text, font, size)->getContentSize().width;
    }

    // A unique font name per call, so that "logged the first time" holds even
    // when the tests are repeated in one process.
    static std::string missingFontName()
    {
        // The first call gives "fonts/NoSuchFont-1.ttf", the second "fonts/NoSuchFont-2.ttf", and
        // the counter is not reset between tests.
        static int n = 0;
        return "fonts/NoSuchFont-" + std::to_string(++n) + ".ttf";
    }
};

TEST_F(LabelTest, EmptyTextHasNoSizeAndNoTexture)
{
    Label* label = Label::createWithTTF("", kSans, 30.f);
    EXPECT_EQ(label->getContentSize().width, 0.f);
    EXPECT_EQ(label->getContentSize().height, 0.f);
    EXPECT_EQ(label->getRenderedTexture(), nullptr);
    EXPECT_EQ(label->getAnchorPoint(), Vec2(0.5f, 0.5f));

    // The string goes from empty to one letter and back, so the size has to follow the text in
    // both directions and not only at creation.
    label->setString("x");
    EXPECT_GT(label->getContentSize().width, 0.f);
    label->setString("");
    EXPECT_EQ(label->getContentSize().width, 0.f);
}

TEST_F(LabelTest, MonospaceWidthsAddUp)
{
    const float a = widthOf("a", kMono);
    // Without this lower bound, a font that measured 0 everywhere would pass the sums below,
    // because 10 times 0 is 0.
    ASSERT_GT(a, 5.f);
    EXPECT_NEAR(widthOf("ab", kMono), 2.f * a, 1.f);
    EXPECT_NEAR(widthOf("abcdefghij", kMono), 10.f * a, 1.f);
}

TEST_F(LabelTest, UnusableFontFallsBackToTheDefaultAndLogsOncePerFile)
{
    ProgramFolder folder;
    // This file exists but holds no font, so the loop covers a file that cannot be opened as well
    // as one that cannot be parsed.
    const std::string garbage = folder.write("fonts/Broken.ttf", "this is not a font");
    const std::string reference = "Hello";
    // The reference is measured with the default font, which is the one the unusable fonts must
    // fall back to.
    const float expected = widthOf(reference);
    ASSERT_GT(expected, 0.f);
    for (const std::string& font : {missingFontName(), garbage}) {
        SCOPED_TRACE(font);
        // A recorder per font keeps the count at the end of the loop to that font. Two labels are
        // made under it, so a message for each label would give 2.
        LogRecorder logs;
        Label* first = Label::createWithTTF(reference, font, 30.f);
        Label* second = Label::createWithTTF(reference, font, 30.f);
        EXPECT_NEAR(first->getContentSize().width, expected, 0.01f);
        EXPECT_NEAR(second->getContentSize().width, expected, 0.01f);
        // The label keeps the name it was asked for, and the resolved name tells which file it
        // really uses.
        EXPECT_EQ(first->getFontFile(), font);
        EXPECT_EQ(first->getResolvedFontFile(), kSans);
        // Keeps what follows the last slash, so "fonts/NoSuchFont-1.ttf" becomes
        // "NoSuchFont-1.ttf". A name without a slash would stay whole, since npos + 1 wraps to 0.
        const std::string name = font.substr(font.rfind('/') + 1);
        EXPECT_EQ(logs.count(name), 1u);
    }
}

TEST_F(LabelTest, WithoutAnyUsableFontNothingIsDrawnAndOneLineIsLogged)
{
    // The default font and the requested font get different missing names, so the count below
    // concerns the default alone.
    const std::string missingDefault = missingFontName();
    Label::setDefaultFontFile(missingDefault);
    LogRecorder logs;
    Label* label = Label::createWithTTF("Hello", missingFontName(), 30.f);
    // A second text makes the label look for a font again. The count of 1 below shows that this
    // adds no further line about the default.
    label->setString("Hello again");
    EXPECT_EQ(label->getContentSize().width, 0.f);
    EXPECT_EQ(label->getContentSize().height, 0.f);
    EXPECT_EQ(label->getRenderedTexture(), nullptr);
    EXPECT_EQ(label->getResolvedFontFile(), "");
    EXPECT_EQ(logs.count(missingDefault), 1u);
    EXPECT_FALSE(Label::fontHasGlyphs("", "a"));
}

TEST_F(LabelTest, DoubleContentScaleKeepsTheSizeWithTwiceThePixels)
{
    Label* label = Label::createWithTTF("Classbridge 123", kSans, 24.f);
    const Size atOne = label->getContentSize();
    const Texture2D* oneTexture = label->getRenderedTexture();
    ASSERT_NE(oneTexture, nullptr);
    // The pixel counts are copied now because this same label is rendered anew once the factor
    // changes, and its old texture should not be read after that.
    const int oneWide = oneTexture->getPixelsWide(), oneHigh = oneTexture->getPixelsHigh();

    Director::getInstance()->setContentScaleFactor(2.f);
    Label* fresh = Label::createWithTTF("Classbridge 123", kSans, 24.f);
    // An existing label follows the new factor the next time it is looked at.
    for (Label* l : {fresh, label}) {
        const Texture2D* t = l->getRenderedTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(l->getContentSize().width, atOne.width, 1.f);
        EXPECT_NEAR(l->getContentSize().height, atOne.height, 1.f);
        // The tolerance is 5 percent of the width at factor 1: with 200 pixels there, 390 to 410
        // are accepted here.
        EXPECT_NEAR(t->getPixelsWide(), 2 * oneWide, 0.05 * oneWide);
        EXPECT_NEAR(t->getPixelsHigh(), 2 * oneHigh, 0.05 * oneHigh);
    }
}

TEST_F(LabelTest, DivisionSignIsOneGlyphOfTheShippedFont)
{
    // The literal is split because a hex escape takes in every hex digit that follows. Written in
    // one piece, the 2 would become part of the escape for the second byte.
    const std::string text = "1\xC3\xB7" "2";  // "1÷2"
    EXPECT_TRUE(Label::fontHasGlyphs(kSans, text));
    EXPECT_NEAR(widthOf(text), widthOf("1") + widthOf("\xC3\xB7") + widthOf("2"), 2.f);
    // What the font lacks, and bytes that are no text at all.
    EXPECT_FALSE(Label::fontHasGlyphs(kSans, "a\xE4\xB8\xAD"));  // CJK "中"
    // The byte FF occurs in no valid UTF-8 text, so the "a" in front of it, which the font does
    // have, must not be enough for a yes.
    EXPECT_FALSE(Label::fontHasGlyphs(kSans, "a\xFF"));
}

// The box of the pixels lit in one colour channel, in screen pixels (rows top down).
struct Ink {
    // Starts as an empty box turned inside out: the first lit pixel lowers both minimums and
    // raises both maximums. Until then maxX stays at -1, which is what found() tests, and the
    // centres mean nothing.
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    bool found() const { return maxX >= 0; }
    // A pixel covers the span from x to x + 1, hence the + 1: pixels 10 to 19 have their centre at
    // 15, not 14.5.
    float centreX() const { return (minX + maxX + 1) / 2.f; }
    float centreY() const { return (minY + maxY + 1) / 2.f; }
};

// Both ends are allowed. A failure is reported from inside this helper, so the caller's
// SCOPED_TRACE is what tells which label it belongs to.
void expectBetween(float value, float lo, float hi)
{
    EXPECT_GE(value, lo);
    EXPECT_LE(value, hi);
}

// Expects w * h pixels of four bytes each, row by row from the top. With no pixel bright enough it
// returns the empty box, so callers check found() first.
Ink inkOf(const std::vector<uint8_t>& px, int w, int h, int channel)
{
    Ink ink;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // At width 1280 the pixel x 2, y 1 starts at byte (1280 + 2) * 4 = 5128. The cast
            // makes the product a size_t before it can outgrow an int.
            const uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            // Dim edge pixels from smoothed glyphs fall below half brightness and do not widen the
            // box.
            if (p[channel] < 128) continue;
            ink.minX = std::min(ink.minX, x), ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y), ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

TEST_F(LabelTest, TextIsAlignedInsideItsDimensions)
{
    screen.reset(SDLRenderer::createSoftware(1280, 720));
    ASSERT_NE(screen, nullptr);
    Director::getInstance()->setRenderer(screen.get());

    // Three boxes side by side, each label lit in its own colour channel.
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        float x;
        Color4B color;
    };
    // The order matters: the loop over the channels uses the channel number as the index here, so
    // red, green and blue text must stay at 0, 1 and 2.
    const Case cases[] = {
        {TextHAlignment::LEFT, TextVAlignment::TOP, 250.f, Color4B(255, 0, 0, 255)},
        {TextHAlignment::CENTER, TextVAlignment::CENTER, 640.f, Color4B(0, 255, 0, 255)},
        // White text on a blue node: the node's colour tints the text.
        {TextHAlignment::RIGHT, TextVAlignment::BOTTOM, 1030.f, Color4B::WHITE},
    };
    const Size box(300.f, 150.f);
    Scene* scene = Scene::create();
    for (const Case& c : cases) {
        Label* label = Label::createWithTTF("HOH", kSans, 40.f, box, c.h, c.v);
        EXPECT_EQ(label->getContentSize(), box);
        label->setPosition(c.x, 300.f);
        label->setTextColor(c.color);
        // The white text is multiplied by the node's blue, which leaves only channel 2 lit.
        if (c.color == Color4B::WHITE) label->setColor(Color3B(0, 0, 255));
        scene->addChild(label);
    }
    stage.run(scene);
    stage.step();

    std::vector<uint8_t> px;
    int w = 0, h = 0;
    ASSERT_TRUE(screen->readPixels(px, w, h));
    // Turns the upward y of the node into picture rows: 720 - 300 - 75 = 345 for the top edge and
    // 495 for the bottom edge.
    const float top = 720.f - 300.f - box.height / 2.f, bottom = top + box.height;
    for (int channel = 0; channel < 3; ++channel) {
        const Case& c = cases[channel];
        SCOPED_TRACE(channel);
        const Ink ink = inkOf(px, w, h, channel);
        ASSERT_TRUE(ink.found());
        // The glyphs' side bearings, ascent above the capitals and descent below
        // the baseline keep the ink a few pixels off the box's edges.
        const float left = c.x - box.width / 2.f, right = c.x + box.width / 2.f;
        // No other label lights this channel.
        EXPECT_GE(ink.minX, left);
        // maxX is the last lit column while `right` is the first column outside the box, so the
        // two may not be equal.
        EXPECT_LT(ink.maxX, right);
        switch (c.h) {
        case TextHAlignment::LEFT: expectBetween(ink.minX - left, 0.f, 8.f); break;
        case TextHAlignment::CENTER: EXPECT_NEAR(ink.centreX(), c.x, 2.f); break;
        // The + 1 turns the last lit column into the right edge of the ink. For the box ending at
        // 1180, ink up to column 1179 leaves a gap of 0.
        case TextHAlignment::RIGHT: expectBetween(right - (ink.maxX + 1), 0.f, 8.f); break;
        }
        switch (c.v) {
        case TextVAlignment::TOP: expectBetween(ink.minY - top, 0.f, 12.f); break;
        case TextVAlignment::CENTER: EXPECT_NEAR(ink.centreY(), (top + bottom) / 2.f, 2.f); break;
        case TextVAlignment::BOTTOM: expectBetween(bottom - (ink.maxY + 1), 0.f, 14.f); break;
        }
    }
}

TEST_F(LabelTest, WrappingFollowsTheWidthAndStringChangesResizeAtOnce)
{
    const float line = Label::createWithTTF("x", kSans, 20.f)->getContentSize().height;
    // A height of 0 leaves the height free, so the label breaks lines at 120 and grows downwards
    // as needed.
    Label* label = Label::createWithTTF("one two three four five six seven eight nine ten", kSans, 20.f,
                                        Size(120.f, 0.f));
    EXPECT_EQ(label->getContentSize().width, 120.f);
    EXPECT_GT(label->getContentSize().height, 3.f * line);
    EXPECT_LE(label->getTextSize().width, 120.f);

    label->setString("one\ntwo");
    EXPECT_NEAR(label->getContentSize().height, 2.f * line, 0.25f * line);
    // Without dimensions only the line break in the text is left, so the height stays at two lines
    // while the width shrinks to the longer word.
    label->setDimensions(0.f, 0.f);
    EXPECT_NEAR(label->getContentSize().height, 2.f * line, 0.25f * line);
    EXPECT_LT(label->getContentSize().width, 120.f);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size::ZERO);
}

// The text with a NUL is built with an explicit length of 3, because a plain literal would end at
// the NUL and test just "a".
TEST_F(LabelTest, MalformedUtf8RendersWithoutCrashing)
{
    // Stray bytes, a cut sequence, a surrogate, beyond U+10FFFF, an overlong form, NUL.
    const std::string cases[] = {"\xff\xfe", "a\xC3", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC0\xAF",
                                 std::string("a\0b", 3)};
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        Label* label = Label::createWithTTF(text, kSans, 30.f);
        EXPECT_GT(label->getContentSize().width, 0.f);
        EXPECT_NE(label->getRenderedTexture(), nullptr);
    }
}

TEST_F(LabelTest, ControlCharactersAreLayoutNotGlyphs)
{
    // Each left text must measure exactly like the plain one on its right. Trailing line breaks
    // add no height, a tab counts as four spaces, and other control characters take no room.
    const std::pair<std::string, std::string> sameAs[] = {
        {"a\r\nbc", "a\nbc"}, {"a\rbc", "a\nbc"}, {"ab\n\n", "ab"}, {"a\tb", "a    b"}, {"a\x01\x7F" "b", "ab"},
    };
    for (const auto& [text, reference] : sameAs) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(Label::createWithTTF(text, kSans, 30.f)->getContentSize(),
                  Label::createWithTTF(reference, kSans, 30.f)->getContentSize());
    }
}

TEST_F(LabelTest, AbsurdSizesAreCapped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float tiny = widthOf("M", kSans, 1.f);
    // Zero, negative and NaN sizes are all expected to behave as size 1. NaN compares false with
    // everything, so a plain "less than 1" test would not catch it.
    for (float size : {0.f, -5.f, nan}) {
        SCOPED_TRACE(size);
        EXPECT_NEAR(widthOf("M", kSans, size), tiny, 0.01f);
    }
    // Sizes above 512 measure as 512 does.
    EXPECT_NEAR(widthOf("M", kSans, 1e9f), widthOf("M", kSans, 512.f), 0.01f);

    // The three texts push different limits: one endless line, a great many short lines, and a
    // word far wider than the wrapping width that has no space to break at.
    const std::vector<std::pair<std::string, Size>> huge = {
        {std::string(200000, 'a'), Size::ZERO},
        {[] {
             std::string s;
             for (int i = 0; i < 20000; ++i) s += "line\n";
             return s;
         }(),
         Size::ZERO},
        {std::string(100000, 'w'), Size(1000.f, 0.f)},
    };
    for (const auto& [text, dims] : huge) {
        Label* label = Label::createWithTTF(text, kSans, 100.f, dims);
        const Texture2D* t = label->getRenderedTexture();
        ASSERT_NE(t, nullptr);
        // Neither side of the texture may pass 16384 pixels, however long the text is.
        EXPECT_LE(t->getPixelsWide(), 16384);
        EXPECT_LE(t->getPixelsHigh(), 16384);
        EXPECT_GT(label->getContentSize().height, 0.f);
    }
}

TEST_F(LabelTest, ASingleLineInABoxShowsItsEndAndNothingOutsideTheBox)
{
    // A 200 x 50 box in the middle of the picture, white text on black.
    const Size box(200.f, 50.f);
    // The box is centred on 640, 360, so it spans 640 - 100 to 640 + 100 and 360 - 25 to 360 + 25.
    // As 360 is half the picture's height, the rows are the same counted from either end.
    const int left = 540, right = 740, top = 335, bottom = 385;
    // Draws one label alone in a fresh scene. The single-line mode is set while the text is still
    // empty, so the real text is laid out under that mode only. `made` hands out the label for
    // checks on its measurements.
    const auto draw = [&](const std::string& text, TextHAlignment h, bool singleLine, Label** made = nullptr) {
        Scene* scene = Scene::create();
        Label* label = Label::createWithTTF("", kSans, 30.f, box, h, TextVAlignment::CENTER);
        label->setSingleLine(singleLine);
        label->setString(text);
        label->setPosition(640.f, 360.f);
        scene->addChild(label);
        if (made) *made = label;
        return Screenshot::render(scene);
    };
    const float lineHeight = Label::createWithTTF("x", kSans, 30.f)->getContentSize().height;
    // The last letter at the box's right edge, as it stands alone there (the
    // letters before it may sit a pixel off: glyphs are placed from the line's
    // start).
    const Picture end = draw("D", TextHAlignment::RIGHT, false);
    // Rounded up, so that the compared strip includes a last, partly covered column.
    const int endWidth = static_cast<int>(std::ceil(widthOf("D")));

    struct Case {
        const char* what;
        std::string text;
        TextHAlignment h;
    };
    const Case cases[] = {
        {"long, left", "HHHHHHHHHHHHHHHHHHHHEND", TextHAlignment::LEFT},
        {"long, centred", "HHHHHHHHHHHHHHHHHHHHEND", TextHAlignment::CENTER},
        {"long with a line break", "HHHHHHHH\nHHHHHHHHHHHHEND", TextHAlignment::LEFT},
        {"200 000 characters", std::string(200000, 'w') + "END", TextHAlignment::LEFT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Label* label = nullptr;
        const Picture shot = draw(c.text, c.h, true, &label);
        ASSERT_EQ(shot.width, 1280);
        // One line, the start cut off, the end at the right edge; only about the
        // box's width of it is rendered.
        EXPECT_EQ(label->getContentSize(), box);
        EXPECT_NEAR(label->getTextSize().height, lineHeight, 0.5f);
        // A negative left edge means that the text begins outside the box and its start is cut
        // off.
        EXPECT_LT(label->getTextRect().getMinX(), 0.f);
        EXPECT_NEAR(label->getTextRect().getMaxX(), box.width, 0.5f);
        ASSERT_NE(label->getRenderedTexture(), nullptr);
        // The 60 extra pixels leave room for a margin, yet a texture of the whole line would be
        // far wider.
        EXPECT_LT(label->getRenderedTexture()->getPixelsWide(), 200 + 60);

        int litOutside = 0;
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                const bool inside = x >= left && x < right && y >= top && y < bottom;
                // Any value above 0 counts here, unlike in inkOf, so even a faint edge pixel
                // outside the box fails the test.
                litOutside += !inside && shot.channel(x, y, 0) != 0;
            }
        }
        EXPECT_EQ(litOutside, 0);
        const Ink ink = inkOf(shot.rgba, shot.width, shot.height, 0);
        ASSERT_TRUE(ink.found());
        EXPECT_LE(ink.minX, left + 6);  // the cut-off start fills the box up to its left edge
        int differing = 0;
        for (int y = top; y < bottom; ++y) {
            // Only the strip under the final "D" is compared with the reference, over the full
            // height of the box.
            for (int x = right - endWidth; x < right; ++x) differing += shot.channel(x, y, 0) != end.channel(x, y, 0);
        }
        EXPECT_EQ(differing, 0);
    }

    // A line that fits is aligned as ever, and a line break shows as a space.
    Label* fits = nullptr;
    const Ink centred = inkOf(draw("one\ntwo", TextHAlignment::CENTER, true, &fits).rgba, 1280, 720, 0);
    // Equal sizes show that the line break took exactly the room of a space.
    EXPECT_EQ(fits->getTextSize(), Label::createWithTTF("one two", kSans, 30.f)->getTextSize());
    EXPECT_NEAR(centred.centreX(), 640.f, 2.f);
    EXPECT_GE(fits->getTextRect().getMinX(), 0.f);
}

} // namespace
