// Printing: the print information, the print dialog, print targets and the framework's print loop.
#pragma once

#include "platform/ui/Dc.h"

#include <filesystem>
#include <memory>
#include <string>

namespace ui
{

class CView;

enum Orientation : int
{
    DMORIENT_NONE = 0,
    DMORIENT_PORTRAIT = 1,
    DMORIENT_LANDSCAPE = 2,
};

// What a print job knows of its pages while it runs.
struct CPrintInfo
{
    int m_nMinPage = 1;
    int m_nMaxPage = 0xFFFF;
    int m_nFromPage = 1;
    int m_nToPage = 0xFFFF;
    int m_nCurPage = 1;
    CRect m_rectDraw;
    bool m_bPreview = false;
    // The view showed its own dialog; the loop asks nothing more.
    bool m_bDirect = false;
    // Orientation the view asked of the printer's defaults.
    int m_nOrientation = DMORIENT_NONE;

    void SetMinPage(int n) { m_nMinPage = n; }
    void SetMaxPage(int n) { m_nMaxPage = n; }
    int GetMinPage() const { return m_nMinPage; }
    int GetMaxPage() const { return m_nMaxPage; }
};

// The print dialog: page range and the answer.
enum PrintDialogFlags : unsigned
{
    PD_NOSELECTION = 0x4,
    PD_PAGENUMS = 0x2,
    PD_USEDEVMODECOPIES = 0x40000,
};

struct PrintDialogRequest
{
    unsigned flags = 0;
    int minPage = 1, maxPage = 1, fromPage = 1, toPage = 1;
    int orientation = DMORIENT_NONE;
};

struct PrintDialogAnswer
{
    enum Choice
    {
        Cancel,
        AllPages,
        PageRange,
    } choice = AllPages;
    int fromPage = 1, toPage = 1;
};

class PrintDialogBackend
{
public:
    virtual ~PrintDialogBackend() = default;
    virtual PrintDialogAnswer Run(const PrintDialogRequest& request) = 0;
    // The print setup dialog (printer, paper, orientation); its choice holds for the next print jobs.
    // False when cancelled or there is no such dialog.
    virtual bool RunSetup() { return false; }
};

// The backend in force; without one every dialog answers "all pages".
void SetPrintDialogBackend(PrintDialogBackend* backend);
PrintDialogAnswer RunPrintDialog(const PrintDialogRequest& request);
// The framework's Print Setup command.
bool RunPrintSetup();

// Test backend: answers from a queue (all pages when empty) and keeps every request.
class ScriptedPrintDialogs : public PrintDialogBackend
{
public:
    PrintDialogAnswer Run(const PrintDialogRequest& request) override;
    bool RunSetup() override
    {
        ++setups;
        return setupAnswer;
    }
    std::vector<PrintDialogRequest> requests;
    std::vector<PrintDialogAnswer> answers;
    int setups = 0;
    bool setupAnswer = true;
};

// Where a print job's pages go: a printer, a preview, a file.
class PrintTarget
{
public:
    virtual ~PrintTarget() = default;
    // The context that every page is drawn on; nullptr when the job cannot start.
    virtual CDC* StartDoc(const std::string& name, int orientation) = 0;
    virtual bool StartPage() = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
};

// A printer that writes a PDF file: A4 at the given resolution, orientation as the job asks.
class PdfPrintTarget : public PrintTarget
{
public:
    explicit PdfPrintTarget(std::filesystem::path file, int dotsPerInch = 300);
    ~PdfPrintTarget() override;
    CDC* StartDoc(const std::string& name, int orientation) override;
    bool StartPage() override;
    bool EndPage() override;
    bool EndDoc() override;
    int Pages() const { return m_nPages; }

private:
    std::filesystem::path m_file;
    int m_nDpi;
    double m_widthPt = 0, m_heightPt = 0;
    cairo_surface_t* m_surface = nullptr;
    cairo_t* m_cr = nullptr;
    std::unique_ptr<CDC> m_dc;
    int m_nPages = 0;
    bool m_bFailed = false;
};

// The framework's print loop: prepare, begin, one OnPrint per page from the info's range, end.
// false when the view declines or the target fails.
bool RunPrintJob(CView& view, PrintTarget& target, const std::string& docName, bool preview = false);

// The program's printer (print and preview), set by the toolkit backend; tests leave it empty.
class PrintBackend
{
public:
    virtual ~PrintBackend() = default;
    virtual bool Print(CView& view, bool preview) = 0;
    // The default printer without a dialog; nullptr when there is none.
    virtual std::unique_ptr<PrintTarget> DefaultPrinter() = 0;
};

void SetPrintBackend(PrintBackend* backend);
PrintBackend* GetPrintBackend();

} // namespace ui
