/*
 * Tests text rendering: which requests share a cached texture, how measuring agrees with drawing,
 * and how a bad font file is handled. Most tests use the renderer's own font object; the cache
 * limit and failure tests build separate ones, so a tiny cache or a broken path does not affect
 * it. The bool passed to the calls picks the bold face when true and the regular one when false.
 */
#include <gtest/gtest.h>

#include "render_fixture.h"

using namespace rov;
using rov::testing_render::RenderTest;

TEST_F(RenderTest, TextTexturesAreCachedPerRequest) {
    Fonts& f = renderer->fonts();
    ASSERT_TRUE(f.available(false));
    ASSERT_TRUE(f.available(true));
    auto a = f.RenderText("Distance 120m", false, 24, Color::white());
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(f.RenderText("Distance 120m", false, 24, Color::white()), a);
    // Alpha is applied when drawing, so a fading label reuses its texture.
    EXPECT_EQ(f.RenderText("Distance 120m", false, 24, Color(1, 1, 1, 0.3f)), a);
    // Each request from here changes one thing: face, size, colour, text or the extra width
    // argument. Holding a keeps its texture alive, so a different pointer really means a different
    // texture.
    EXPECT_NE(f.RenderText("Distance 120m", true, 24, Color::white()), a);
    EXPECT_NE(f.RenderText("Distance 120m", false, 25, Color::white()), a);
    EXPECT_NE(f.RenderText("Distance 120m", false, 24, Color::red()), a);
    EXPECT_NE(f.RenderText("Distance 121m", false, 24, Color::white()), a);
    EXPECT_NE(f.RenderText("Distance 120m", false, 24, Color::white(), 60), a);
    EXPECT_EQ(f.RenderText("", false, 24, Color::white()), nullptr);
}

TEST_F(RenderTest, MeasureMatchesTheTextureAndWrappingMakesLines) {
    Fonts& f = renderer->fonts();
    auto t = f.RenderText("COINS", true, 40, Color::white());
    ASSERT_NE(t, nullptr);
    PixelPoint m = f.MeasureText("COINS", true, 40);
    EXPECT_EQ(m.x, t->width);
    EXPECT_EQ(m.y, t->height);
    EXPECT_GE(f.LineHeight(true, 40), 40);
    // Doubling the size should roughly double the width; asking only for more than 1.5 times
    // leaves room for rounding in glyph widths.
    EXPECT_GT(f.MeasureText("COINS", true, 80).x, m.x * 3 / 2);

    const std::string sentence = "The quick brown fox jumps over the lazy dog";
    PixelPoint one = f.MeasureText(sentence, false, 20);
    PixelPoint wrapped = f.MeasureText(sentence, false, 20, 120);
    EXPECT_LE(wrapped.x, 120);
    // At least three lines are expected, with 2 pixels of slack on the total height.
    EXPECT_GE(wrapped.y, 3 * f.LineHeight(false, 20) - 2);
    EXPECT_LT(one.y, 2 * f.LineHeight(false, 20));
    // A newline breaks the line even when no wrap width is given.
    EXPECT_GE(f.MeasureText("a\nb", false, 20).y, 2 * f.LineHeight(false, 20) - 2);
}

TEST_F(RenderTest, TextDrawsCrispOpaqueGlyphs) {
    Fonts& f = renderer->fonts();
    f.Draw(renderer->graphics(), "H", true, 60, Color::white(), {10, 10});
    // The text was drawn straight to the graphics object, so the frame must be read back before
    // its pixels are checked.
    frame = renderer->ReadPixels();
    int opaque = 0, partial = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            // White text makes the red channel show glyph coverage. The whole frame is scanned, so
            // the background's red has to fall outside the partial range.
            float v = frame.GetPixel(x, y).r;
            opaque += v > 0.97f;
            partial += v > 0.05f && v < 0.97f;
        }
    EXPECT_GT(opaque, 200);          // solid stems
    EXPECT_LT(partial, opaque / 2);  // only a thin anti-aliased rim
}

TEST_F(RenderTest, TextCacheIsBoundedLeastRecentlyUsedFirst) {
    // The last argument limits this cache to three texts, so the fourth distinct one forces an
    // eviction.
    Fonts small(renderer->graphics(), Fonts::kRegularPath, Fonts::kBoldPath, 3);
    auto a = small.RenderText("a", false, 20, Color::white());
    small.RenderText("b", false, 20, Color::white());
    small.RenderText("c", false, 20, Color::white());
    EXPECT_EQ(small.RenderText("a", false, 20, Color::white()), a);  // touch a: b is now oldest
    small.RenderText("d", false, 20, Color::white());
    EXPECT_EQ(small.cachedTextCount(), 3u);
    // Had eviction gone by insertion order, a would have been dropped and this would return a new
    // texture.
    EXPECT_EQ(small.RenderText("a", false, 20, Color::white()), a);
    EXPECT_NE(a->handle, nullptr);
}

TEST_F(RenderTest, MissingFontNamesThePackageOnceAndDrawsNothing) {
    // Capturing starts before the font object is built, because the message is logged during
    // construction.
    LogCapture log;
    Fonts missing(renderer->graphics(), "/nonexistent/fonts/Regular.ttf", Fonts::kBoldPath);
    EXPECT_EQ(log.Count("font /nonexistent/fonts/Regular.ttf not found: install fonts-dejavu-core"), 1);
    EXPECT_FALSE(missing.available(false));
    EXPECT_TRUE(missing.available(true));
    EXPECT_EQ(missing.RenderText("hello", false, 20, Color::white()), nullptr);
    EXPECT_EQ(missing.MeasureText("hello", false, 20).x, 0);
    missing.Draw(renderer->graphics(), "hello", false, 20, Color::white(), {0, 0});
    // The faces load independently, so bold still renders while regular is missing. The count
    // below shows that the failed calls added no further messages.
    EXPECT_NE(missing.RenderText("hello", true, 20, Color::white()), nullptr);
    EXPECT_EQ(log.Count("install fonts-dejavu-core"), 1);
}

TEST_F(RenderTest, UnreadableFontFileIsRefusedWithTheSameHint) {
    std::string path = ::testing::TempDir() + "rov_not_a_font.ttf";
    ASSERT_TRUE(files::WriteAtomic(path, std::string("not a font")));
    LogCapture log;
    Fonts broken(renderer->graphics(), path, path);
    EXPECT_EQ(broken.RenderText("x", false, 20, Color::white()), nullptr);
    // A second size makes this a new request, and it must fail without logging the hint again.
    EXPECT_EQ(broken.RenderText("x", false, 22, Color::white()), nullptr);
    EXPECT_EQ(log.Count("install fonts-dejavu-core"), 1);
    files::Remove(path);
}
