// Printing through the print loop into PDF files checked with pdfinfo, the printer scales, screen printing.
#include "ViewFixture.h"
#include "view/PrntScreen.h"

#include <cstdio>
#include <regex>

using namespace viewtest;
namespace fs = std::filesystem;

namespace
{

// Returns what the command writes to its standard output, or an empty string if it could not be
// started. The exit status is not looked at, so callers judge by the text.
std::string Run(const std::string& command)
{
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r"))
    {
        char buf[512];
        // fread returns 0 at the end of the output, which ends the loop. The buffer has no
        // terminating zero, so the count is passed to append.
        while (size_t n = std::fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The defaults are values no printed file has: -1 never equals an expected page count, and a width
// and height of 0 are neither portrait nor landscape, so unreadable output makes the checks fail.
struct PdfFacts
{
    int pages = -1;
    double width = 0, height = 0;
};

PdfFacts PdfInfo(const fs::path& file)
{
    PdfFacts f;
    // Error output is folded into the same text. If pdfinfo is missing or rejects the file,
    // neither pattern matches and the defaults stay.
    std::string text = Run("pdfinfo '" + file.string() + "' 2>&1");
    std::smatch m;
    if (std::regex_search(text, m, std::regex("Pages:\\s+(\\d+)")))
        f.pages = std::stoi(m[1]);
    // Width comes first: "Page size: 842 x 595 pts" gives width 842 and height 595, a landscape
    // page.
    if (std::regex_search(text, m, std::regex("Page size:\\s+([0-9.]+) x ([0-9.]+)")))
    {
        f.width = std::stod(m[1]);
        f.height = std::stod(m[2]);
    }
    return f;
}

// A level line with a normal beat every 400 records. At 500 samples per second that is 800 ms, the
// RR value the beats carry.
std::vector<EcgRecord> Flat(int n)
{
    std::vector<EcgRecord> r(size_t(n), Sample(10));
    for (size_t i = 0; i < r.size(); i += 400)
        r[i] = Sample(200, 0, 0, 1, 800);
    return r;
}

// A printer page in memory, so the printed picture can be looked at pixel by pixel.
class ImagePrinter : public ui::PrintTarget
{
public:
    // The device reports 4 pixels per millimetre, rounded down to whole millimetres: 600 x 900
    // pixels are 150 x 225 mm. The page counter belongs to the caller and must outlive the
    // printer.
    ImagePrinter(int w, int h, int* pages) : m_dc(w, h, true), m_pages(pages)
    {
        ui::DeviceCaps caps;
        caps.horzRes = w;
        caps.vertRes = h;
        caps.horzSize = w / 4;
        caps.vertSize = h / 4;
        m_dc.SetDeviceCaps(caps);
    }
    ui::CDC* StartDoc(const std::string& name, int orientation) override
    {
        docName = name;
        this->orientation = orientation;
        // The context is a member, so the printer keeps ownership and the picture can still be
        // read after the job.
        return &m_dc;
    }
    // Nothing is wiped between pages, so the pages of a longer job would be drawn over each other
    // in the one image.
    bool StartPage() override { return true; }
    bool EndPage() override
    {
        // Counts pages that were finished, not pages that were started.
        ++*m_pages;
        return true;
    }
    bool EndDoc() override { return true; }
    ui::CImageDC m_dc;
    std::string docName;
    int orientation = -1;

private:
    int* m_pages;
};

// Hands a test-owned printer to code that takes ownership of its printer.
class BorrowedPrinter : public ui::PrintTarget
{
public:
    // Holds a reference and forwards each call. Destroying this wrapper leaves the target alone,
    // which must outlive it.
    explicit BorrowedPrinter(ui::PrintTarget& target) : m_target(target) {}
    ui::CDC* StartDoc(const std::string& name, int orientation) override
    {
        return m_target.StartDoc(name, orientation);
    }
    bool StartPage() override { return m_target.StartPage(); }
    bool EndPage() override { return m_target.EndPage(); }
    bool EndDoc() override { return m_target.EndDoc(); }

private:
    ui::PrintTarget& m_target;
};

} // namespace

class PrintTest : public ViewTest
{
};

// One row of the table below: the length of the recording, the kind of print, and the number of
// pages expected.
struct PrintCase
{
    int records;
    bool overview;
    int pages;
};

class PrintPagesTest : public PrintTest, public ::testing::WithParamInterface<PrintCase>
{
};

// Screens print landscape, overview pages portrait; the count rounds up so the end is printed.
TEST_P(PrintPagesTest, PdfPagesAndOrientation)
{
    const PrintCase c = GetParam();
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Flat(c.records)).string()));
    if (c.overview)
    {
        v.m_bOverview = true;
        v.ShowOverviewPage(0);
    }
    const fs::path pdf = home->Root() / "print.pdf";
    ui::PdfPrintTarget printer(pdf, 300);
    ASSERT_TRUE(ui::RunPrintJob(v, printer, "Mirovanta"));
    // Read only after RunPrintJob has returned, when the job has written the file.
    PdfFacts facts = PdfInfo(pdf);
    EXPECT_EQ(facts.pages, c.pages);
    if (c.overview)
        EXPECT_LT(facts.width, facts.height) << "portrait";
    else
        EXPECT_GT(facts.width, facts.height) << "landscape";
    // ASSERT, because the lines below index the first request and there must be one.
    ASSERT_EQ(printDialogs.requests.size(), 1u);
    EXPECT_EQ(printDialogs.requests[0].maxPage, c.pages);
    EXPECT_EQ(printDialogs.requests[0].fromPage, 1);
}

// With 4,000 samples to a screen, 10,000 / 4,000 = 2.5 gives 3 pages, and 12,001 needs a fourth
// for a single sample. 1,000 samples still take one page. For the overview, 150,000 samples fit on
// one page and 250,000 need two.
INSTANTIATE_TEST_SUITE_P(Lengths, PrintPagesTest,
                         ::testing::Values(PrintCase{10000, false, 3}, PrintCase{1000, false, 1},
                                           PrintCase{12001, false, 4}, PrintCase{150000, true, 1},
                                           PrintCase{250000, true, 2}));

TEST_F(PrintTest, PagesShowTheirOwnPartAndTheScreenComesBack)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Flat(10000)).string()));
    v.ShowPage(1, 300);
    // With this offset page 3 starts at 8,300 samples, 16.6 s into the recording; the date field
    // below shows whole seconds.
    v.m_nPageOffset = 300;
    const int rows = v.m_nGridRowsCm;
    // The answer is queued before the job starts, as the dialog is asked for while it runs. From 3
    // to 3 prints a single page.
    printDialogs.answers.push_back({ui::PrintDialogAnswer::PageRange, 3, 3});
    int pages = 0;
    ImagePrinter printer(3508, 2480, &pages);
    ui::DrawObserver seen;
    printer.m_dc.SetObserver(&seen);
    ASSERT_TRUE(ui::RunPrintJob(v, printer, "Mirovanta"));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(printer.orientation, ui::DMORIENT_LANDSCAPE);
    // The dialog offered the page on screen first.
    EXPECT_EQ(printDialogs.requests[0].fromPage, 1);
    EXPECT_EQ(printDialogs.requests[0].flags, ui::PD_USEDEVMODECOPIES | ui::PD_NOSELECTION | ui::PD_PAGENUMS);
    // Page 3 starts at sample 8,000 plus the offset: 16 s after the start.
    EXPECT_TRUE(seen.Has("Tue | 05. Mar | 10:11:28"));
    // No battery bitmap on paper.
    EXPECT_TRUE(seen.images.empty());
    // Printing loads other pages and lays the grid out for paper. Position, offset, page start,
    // grid rows and scale must all be back afterwards, or the screen would go on with the
    // printer's values.
    EXPECT_EQ(v.m_hScrollBar.position, 1);
    EXPECT_EQ(v.m_nPageOffset, 300);
    EXPECT_EQ(v.m_nPageStart, 2300);
    EXPECT_EQ(v.m_nGridRowsCm, rows);
    EXPECT_EQ(v.m_nPrintScaleX, 1);
    EXPECT_FALSE(v.m_bPrinting);
}

TEST_F(PrintTest, NothingShownOrCancelledPrintsNothing)
{
    TestView& v = MakeView();
    int pages = 0;
    ImagePrinter printer(3508, 2480, &pages);
    // No recording is shown yet, so the job must refuse. The cancelled job below shares the
    // counter, which is checked once for both.
    EXPECT_FALSE(ui::RunPrintJob(v, printer, "Mirovanta"));
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Flat(3000)).string()));
    printDialogs.answers.push_back({ui::PrintDialogAnswer::Cancel, 0, 0});
    EXPECT_FALSE(ui::RunPrintJob(v, printer, "Mirovanta"));
    EXPECT_EQ(pages, 0);
}

TEST_F(PrintTest, PrinterScaleAndMargins)
{
    TestView& v = MakeView();
    ASSERT_TRUE(v.ShowStoredFile(WriteRecording(Flat(3000)).string()));
    // 600 pixels per inch: 4960 pixels over 210 mm are 23 whole pixels per millimetre.
    ui::CImageDC dc(10, 10);
    ui::DeviceCaps caps;
    caps.horzRes = 4960;
    caps.vertRes = 7016;
    caps.horzSize = 210;
    caps.vertSize = 297;
    caps.logPixelsX = caps.logPixelsY = 600;
    caps.physicalOffsetX = caps.physicalOffsetY = 100;
    dc.SetDeviceCaps(caps);
    ui::CPrintInfo info;
    v.OnBeginPrinting(&dc, &info);
    EXPECT_EQ(v.m_nPrintScaleX, 5);
    EXPECT_EQ(v.m_nPrintScaleY, 5);
    // 10 mm plus twice the 100 / 600 inch the printer cannot reach.
    EXPECT_EQ(v.m_nPrintMarginX, 230 + 2 * int(100.0f / 600.0f * 25.4f * 23.0f));
    EXPECT_EQ(info.m_rectDraw.right, 4960 - v.m_nPrintMarginX);
    // Ending the print puts the scale back to 1, the value for the screen.
    v.OnEndPrinting(&dc, &info);
    EXPECT_EQ(v.m_nPrintScaleX, 1);
}

TEST_F(PrintTest, ScreenPrintFillsThePageWidthKeepingProportions)
{
    int pages = 0;
    ImagePrinter printer(600, 900, &pages);
    int asked = 0;
    CPrntScreen screen(nullptr, nullptr);
    screen.SetSource(
        [](int)
        {
            auto dc = std::make_unique<ui::CImageDC>(400, 200);
            dc->FillSolidRect({0, 0, 400, 200}, ui::RGB(0, 0, 200));
            return dc;
        });
    screen.SetPrinter(
        [&]
        {
            ++asked;
            // The callback must give away a unique_ptr, but the printer lives on this test's
            // stack, so a wrapper that may be deleted is handed over.
            return std::unique_ptr<ui::PrintTarget>(std::make_unique<BorrowedPrinter>(printer));
        });
    screen.Print(2, 1, 0);
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(printer.docName, "CPrntScreen");
    EXPECT_EQ(printer.orientation, ui::DMORIENT_PORTRAIT);
    const ui::CImageSurface& page = printer.m_dc.Image();
    EXPECT_EQ(page.Pixel(599, 0), ui::RGB(0, 0, 200));
    // Rows 298 and 302 lie on either side of the picture's lower edge at 300. The edge itself is
    // left out, as scaling may blend colours there.
    EXPECT_EQ(page.Pixel(300, 298), ui::RGB(0, 0, 200));
    EXPECT_EQ(page.Pixel(300, 302), ui::RGB(255, 255, 255));
    EXPECT_EQ(page.Pixel(300, 899), ui::RGB(255, 255, 255));

    // Other modes print nothing and show nothing.
    screen.Print(3, 2, 0);
    screen.Print(-1, 2, 0);
    // Still the one request from the first Print: the modes on both sides of the valid range are
    // turned down before a printer is asked for.
    EXPECT_EQ(asked, 1);
}

TEST_F(PrintTest, ScreenPrintWithoutAPrinterSaysSo)
{
    CPrntScreen screen(nullptr, nullptr);
    screen.SetSource([](int) { return std::make_unique<ui::CImageDC>(40, 20); });
    // An empty pointer is how the callback reports that there is no printer.
    screen.SetPrinter([] { return std::unique_ptr<ui::PrintTarget>(); });
    boxes.Expect("Unable to print screen!");
    screen.Print(0, 2, 0);
}

TEST_F(PrintTest, ViewsScreenPrintNamesItsOwnErrorAndCaption)
{
    // No print backend and so no default printer: the view's own texts, not the class defaults.
    TestView& v = MakeView();
    boxes.Expect("Error in Quick Print!");
    v.OnPrintScreen();
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].caption, "Message");
}

TEST_F(PrintTest, DeviceIndependentCopyLayout)
{
    ui::CImageDC dc(3, 2);
    dc.FillSolidRect({0, 0, 3, 1}, ui::RGB(10, 20, 30));
    dc.FillSolidRect({0, 1, 3, 2}, ui::RGB(40, 50, 60));
    std::vector<uint8_t> dib = CPrntScreen::CreateDib(dc.Image(), CPrntScreen::BI_RGB);
    // A 40-byte header, then 4 bytes per pixel: 40 + 3 x 4 x 2 = 64 bytes.
    ASSERT_EQ(dib.size(), 40u + 3 * 4 * 2);
    // Header size, width, height, planes and bits per pixel are little-endian, and all are below
    // 256, so checking the low byte of each is enough.
    EXPECT_EQ(dib[0], 40);
    EXPECT_EQ(dib[4], 3);
    EXPECT_EQ(dib[8], 2);
    EXPECT_EQ(dib[12], 1);
    EXPECT_EQ(dib[14], 32);
    // Bottom-up rows of blue, green, red.
    EXPECT_EQ(dib[40], 60);
    EXPECT_EQ(dib[42], 40);
    // A row is 3 x 4 = 12 bytes, so the second stored row starts at 52. It is the top row of the
    // image, whose blue is 30.
    EXPECT_EQ(dib[40 + 12], 30);
    EXPECT_TRUE(CPrntScreen::CreateDib(dc.Image(), CPrntScreen::BI_BITFIELDS).empty());
}
