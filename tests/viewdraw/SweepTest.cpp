// While monitoring, a tick repaints only what it changed on the window's kept picture; the window
// must then show exactly what a full paint of the same state shows.
#include "ViewFixture.h"

#include <cairo.h>
#include <cmath>
#include <cstring>

using namespace viewtest;

namespace
{

constexpr int kWidth = 1280;
constexpr int kHeight = 760;

// A window that keeps its pixels between paints and paints only what was invalidated, as the wx
// canvas does.
class FakeWindow
{
public:
    explicit FakeWindow(CEcgView& v) : m_view(v), m_dc(kWidth, kHeight)
    {
        v.SetWindowInvalidator([this] { m_invalid = {{0, 0, kWidth, kHeight}}; });
        v.SetWindowRectInvalidator([this](int l, int t, int r, int b) { m_invalid.push_back({l, t, r, b}); });
    }
    ~FakeWindow()
    {
        m_view.SetWindowInvalidator(nullptr);
        m_view.SetWindowRectInvalidator(nullptr);
    }

    // The paint the window system would send; returns the area it covered.
    long long Paint()
    {
        long long area = 0;
        for (const ui::CRect& r : m_invalid)
            area += (long long)r.Width() * r.Height();
        if (m_invalid.empty())
            return 0;
        m_dc.SetUpdateRects(m_invalid);
        m_invalid.clear();
        m_view.OnDraw(&m_dc);
        return area;
    }
    // Something else covered and uncovered part of the window.
    void Expose(const ui::CRect& r) { m_invalid.push_back(r); }
    ui::CImageSurface& Image() { return m_dc.Image(); }

private:
    CEcgView& m_view;
    ui::CImageDC m_dc;
    std::vector<ui::CRect> m_invalid;
};

// Pixels that differ, and the first of them.
struct Difference
{
    long long count = 0;
    int x = -1, y = -1;
};

Difference Compare(ui::CImageSurface& a, ui::CImageSurface& b)
{
    Difference d;
    cairo_surface_flush(a.Surface());
    cairo_surface_flush(b.Surface());
    const unsigned char* pa = cairo_image_surface_get_data(a.Surface());
    const unsigned char* pb = cairo_image_surface_get_data(b.Surface());
    const int sa = cairo_image_surface_get_stride(a.Surface()),
              sb = cairo_image_surface_get_stride(b.Surface());
    for (int y = 0; y < a.Height(); ++y)
    {
        const auto* ra = reinterpret_cast<const uint32_t*>(pa + size_t(y) * size_t(sa));
        const auto* rb = reinterpret_cast<const uint32_t*>(pb + size_t(y) * size_t(sb));
        if (std::memcmp(ra, rb, size_t(a.Width()) * 4) == 0)
            continue;
        for (int x = 0; x < a.Width(); ++x)
            if ((ra[x] & 0xFFFFFF) != (rb[x] & 0xFFFFFF))
            {
                if (d.count++ == 0)
                    d.x = x, d.y = y;
            }
    }
    return d;
}

// One tick's samples on every live trace, as the acquisition adds them; lead II may carry a mark.
void AddSamples(CEcgView& v, long& n, int count, int mark = 0)
{
    for (int k = 0; k < count; ++k, ++n)
    {
        const double ii = 70.0 * std::sin(n / 23.0) + ((n % 250) < 6 ? 300.0 : 0.0);
        const double i = 40.0 * std::cos(n / 31.0);
        v.AddSample(CEcgView::kLeadI, i, 0);
        v.AddSample(CEcgView::kLeadII, ii, k == count / 2 ? mark : 0);
        v.AddSample(CEcgView::kLeadIII, ii - i, 0);
        v.AddSample(CEcgView::kAvr, -(ii + i) / 2, 0);
        v.AddSample(CEcgView::kAvl, i - ii / 2, 0);
        v.AddSample(CEcgView::kAvf, ii - i / 2, 0);
        v.AddSample(CEcgView::kSpeed, n % 100 == 0 ? 35 : -1, 0);
        v.AddSample(CEcgView::kGps, -1, 0);
    }
}

struct SweepCase
{
    const char* name;
    bool multiView;
    int scheme;
    bool largeFigures;
};

class SweepTest : public ViewTest, public ::testing::WithParamInterface<SweepCase>
{
protected:
    // A full paint of the same state on a fresh image, and the window beside it.
    void ExpectSamePicture(const std::string& step)
    {
        ui::CImageDC full(kWidth, kHeight);
        view->OnDraw(&full);
        const Difference d = Compare(window->Image(), full.Image());
        EXPECT_EQ(d.count, 0) << step << ": first at (" << d.x << ", " << d.y << ")";
        if (d.count != 0)
        {
            const std::filesystem::path dir = VIEWDRAW_ARTEFACTS;
            window->Image().WritePng(dir / (std::string("sweep-window-") + GetParam().name + ".png"));
            full.Image().WritePng(dir / (std::string("sweep-full-") + GetParam().name + ".png"));
        }
    }

    // One monitoring tick: the samples, the tick's repaint and the window's paint.
    long long Tick(int samples, int mark = 0)
    {
        AddSamples(*view, n, samples, mark);
        view->RepaintChanged();
        return window->Paint();
    }

    void TearDown() override
    {
        window.reset();
        ViewTest::TearDown();
    }

    std::unique_ptr<FakeWindow> window;
    long n = 0;
};

} // namespace

TEST_P(SweepTest, TicksPaintWhatAFullPaintShows)
{
    state->m_bMultiView = GetParam().multiView;
    TestView& v = MakeView();
    v.m_nColorScheme = GetParam().scheme;
    v.m_bLargeHeartRate = GetParam().largeFigures;
    v.m_bActive = true;
    v.m_bMonitoring = true;
    v.m_bConnected = true;
    v.m_bShowRMarks = true;
    v.m_bShowComments = true;
    v.m_bShowGps = true;
    window = std::make_unique<FakeWindow>(v);
    const int screen = v.m_nSamplesPerScreen;
    ASSERT_GT(screen, 1000);

    // The first paint is whole; the sweep starts near the right edge.
    AddSamples(v, n, screen - 180);
    v.Invalidate(true);
    const long long whole = window->Paint();
    EXPECT_EQ(whole, (long long)kWidth * kHeight);
    ExpectSamePicture("first paint");

    // Plain ticks: a small part of the window each.
    for (int t = 0; t < 3; ++t)
    {
        const long long area = Tick(25);
        EXPECT_GT(area, 0) << "tick " << t;
        EXPECT_LT(area, whole / 10) << "tick " << t;
        ExpectSamePicture("tick " + std::to_string(t));
    }

    // Status fields change: heart rate, a blinking low battery, the recording time.
    v.m_dHeartRate = 87;
    v.m_bBatteryOk = 0;
    v.m_bRecording = true;
    v.m_recordStart = v.WallNow() - 5;
    Tick(25);
    ExpectSamePicture("status fields");
    v.Advance(std::chrono::seconds(1));
    v.m_dHeartRate = 142;
    const long long changed = Tick(25);
    if (!GetParam().largeFigures)
    {
        EXPECT_LT(changed, whole / 5);
    }
    ExpectSamePicture("next second");

    // The sweep wraps at the right edge within one tick, then starts the next screen.
    Tick(60);
    ExpectSamePicture("wrap");
    Tick(25);
    ExpectSamePicture("after the wrap");
    // A tick that ends exactly on the right edge, and the first of the next screen.
    Tick(screen - v.m_traces[CEcgView::kLeadII]->m_nHead);
    ExpectSamePicture("up to the edge");
    Tick(25);
    ExpectSamePicture("from the left edge");

    // Marks on lead II: an event band, a bookmark and a marker with their texts, a beat line, a GPS speed.
    for (int mark : {1, -110, -102, 2, 3, -101, -100})
    {
        Tick(25, mark);
        ExpectSamePicture("mark " + std::to_string(mark));
    }
    // A mark with text is overwritten by the next screen's samples.
    Tick(screen / 2);
    Tick(screen / 2 - 40);
    ExpectSamePicture("marks overwritten");

    // A tick without data, a late burst of data, a window area uncovered by another window.
    Tick(0);
    ExpectSamePicture("no data");
    Tick(700);
    ExpectSamePicture("burst");
    window->Expose({100, 100, 400, 300});
    Tick(25);
    ExpectSamePicture("exposed");
    // A kept picture whose context went into an error state is made anew, not drawn on in vain.
    cairo_scale(v.m_sweep.picture->Cairo(), 0, 0);
    Tick(25);
    ExpectSamePicture("picture in an error state");
    Tick(25);
    ExpectSamePicture("after the picture was made anew");

    // Ticks the window does not paint at once: a few are painted together; after many (a
    // minimised window) the window is painted whole.
    auto unpainted = [&](int ticks)
    {
        for (int t = 0; t < ticks; ++t)
        {
            AddSamples(v, n, 25);
            v.RepaintChanged();
        }
        return window->Paint();
    };
    EXPECT_LT(unpainted(3), whole / 5);
    ExpectSamePicture("three ticks in one paint");
    EXPECT_EQ(unpainted(40), whole);
    ExpectSamePicture("forty ticks in one paint");

    // A new page layout: the paper feed changes (the traces start again), and a change made
    // without asking for a repaint (the grid switched off) is still noticed.
    v.SetPaperFeed(v.m_nFeedStep - 1);
    Tick(300);
    ExpectSamePicture("paper feed");
    v.m_bGrid = false;
    Tick(25);
    ExpectSamePicture("grid off");
    Tick(25);
    ExpectSamePicture("tick without grid");
    v.m_bRecording = false;
}

INSTANTIATE_TEST_SUITE_P(Views, SweepTest,
                         ::testing::Values(SweepCase{"single", false, 0, false},
                                           SweepCase{"dark_large", false, 1, true},
                                           SweepCase{"multi", true, 0, false}),
                         [](const ::testing::TestParamInfo<SweepCase>& info)
                         { return std::string(info.param.name); });

// A stored recording's pages are painted whole, as before.
TEST_F(ViewTest, PagesOfAStoredRecordingArePaintedWhole)
{
    std::vector<EcgRecord> records;
    for (int i = 0; i < 12000; ++i)
        records.push_back(Sample(float(60 * std::sin(i / 20.0))));
    const auto path = WriteRecording(records);
    TestView& v = MakeView();
    FakeWindow window(v);
    ASSERT_TRUE(v.ShowStoredFile(path.string()));
    v.Invalidate(true);
    EXPECT_EQ(window.Paint(), (long long)kWidth * kHeight);
    v.ShowPage(1, 0);
    v.RepaintChanged();
    EXPECT_EQ(window.Paint(), (long long)kWidth * kHeight);
    ui::CImageDC full(kWidth, kHeight);
    v.OnDraw(&full);
    EXPECT_EQ(Compare(window.Image(), full.Image()).count, 0);
}
