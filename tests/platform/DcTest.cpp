// Texts on the Cairo device context: whatever bytes a text holds, the context keeps drawing.
#include "platform/ui/Dc.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <ostream>

namespace
{

struct BadText
{
    const char* name;
    const char* raw;
    const char* shown; // what the raw bytes read as CP1252 are, in UTF-8
};

// Dark pixels in a rectangle of an image painted black on white.
int Ink(ui::CImageSurface& image, int left, int top, int right, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            n += image.Pixel(x, y) != ui::RGB(255, 255, 255);
    return n;
}

bool SamePixels(ui::CImageSurface& a, ui::CImageSurface& b)
{
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            if (a.Pixel(x, y) != b.Pixel(x, y))
                return false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const BadText& c)
{
    return out << c.name;
}

class DcBadTextTest : public ::testing::TestWithParam<BadText>
{
};

// A text that is not UTF-8 is drawn as its CP1252 reading, and the next text is drawn as well.
TEST_P(DcBadTextTest, IsDrawnAsCp1252AndLaterTextsStillDraw)
{
    const BadText c = GetParam();
    ui::CImageDC bad(300, 60), good(300, 60);
    for (ui::CImageDC* dc : {&bad, &good})
    {
        dc->FillSolidRect({0, 0, 300, 60}, ui::RGB(255, 255, 255));
        dc->SetBkMode(ui::TRANSPARENT);
    }
    EXPECT_EQ(bad.GetTextExtent(c.raw).cx, good.GetTextExtent(c.shown).cx);
    bad.TextOut(5, 5, c.raw);
    good.TextOut(5, 5, c.shown);
    EXPECT_TRUE(SamePixels(bad.Image(), good.Image()));

    bad.TextOut(5, 30, "Good");
    EXPECT_EQ(cairo_status(bad.Cairo()), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(Ink(bad.Image(), 0, 30, 300, 60), 20);
    EXPECT_GT(bad.GetTextExtent("Good").cx, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DcBadTextTest,
    ::testing::Values(BadText{"owner", "M\xFCller", "M\xC3\xBCller"},
                      BadText{"label", "Box\xE9", "Box\xC3\xA9"}, BadText{"euro", "\x80 5", "\xE2\x82\xAC 5"},
                      BadText{"cut", "cut \xC3", "cut \xC3\x83"},
                      BadText{"surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"}));

// A picture whose context went into an error state is not used again: a new one is made.
TEST(DcImageSurface, AContextInAnErrorStateIsNotValid)
{
    ui::CImageSurface image(10, 10);
    EXPECT_TRUE(image.IsValid());
    cairo_scale(image.Cairo(), 0, 0);
    EXPECT_FALSE(image.IsValid());
}

} // namespace
