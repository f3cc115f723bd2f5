// Documents, views, the MDI main frame and its child frames, and the template that makes them together.
#pragma once

#include "platform/ui/CmdTarget.h"
#include "platform/ui/FrameHost.h"
#include "platform/ui/Resources.h"
#include "platform/ui/Timer.h"

#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace ui
{

class CMultiDocTemplate;
class CView;
class CMDIChildWnd;
class CDC;
struct CPrintInfo;

// The stream a document is stored to or loaded from.
class CArchive
{
public:
    enum Mode
    {
        load,
        store
    };
    CArchive(std::iostream& stream, Mode mode) : m_stream(stream), m_mode(mode) {}
    bool IsStoring() const { return m_mode == store; }
    bool IsLoading() const { return m_mode == load; }
    std::iostream& Stream() { return m_stream; }

private:
    std::iostream& m_stream;
    Mode m_mode;
};

class CDocument : public CCmdTarget
{
public:
    ~CDocument() override = default;

    virtual bool OnNewDocument() { return true; }
    virtual void Serialize(CArchive& /*ar*/) {}

    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }
    const std::vector<CView*>& Views() const { return m_viewList; }
    CMultiDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

private:
    friend class CMDIChildWnd;
    friend class CMDIFrameWnd;
    friend class CMultiDocTemplate;
    std::string m_strTitle;
    std::vector<CView*> m_viewList;
    CMultiDocTemplate* m_pDocTemplate = nullptr;
};

// A view: commands reach it first, then its document. It has no window of its own here; the backend
// gives each child frame an (empty) view window.
class CView : public CCmdTarget, public CWnd
{
public:
    ~CView() override = default;

    CDocument* GetDocument() const { return m_pDocument; }
    CMDIChildWnd* GetParentFrame() const { return m_pFrame; }

    virtual void OnInitialUpdate() {}
    virtual void OnActivateView(bool /*activate*/) {}
    // The frame is about to destroy the view: end what runs (timers, links).
    virtual void OnDestroy() {}

    // The device state the frames show in captions and tool tips.
    virtual bool IsMonitoring() const { return false; }
    virtual bool IsRecording() const { return false; }

    bool OnCmdMsg(unsigned id) override;
    bool OnUpdateCmdMsg(CCmdUI& cmdUI) override;

    // One paint of the view, on the window, a printer page or an image.
    virtual void OnDraw(CDC* /*dc*/) {}
    // The print loop (RunPrintJob, platform/ui/Print.h) calls these four in the framework's order.
    virtual bool OnPreparePrinting(CPrintInfo* /*info*/) { return false; }
    virtual void OnBeginPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}
    virtual void OnPrint(CDC* dc, CPrintInfo* /*info*/) { OnDraw(dc); }
    virtual void OnEndPrinting(CDC* /*dc*/, CPrintInfo* /*info*/) {}
    // Test drivers show a stored recording with this; false when the view cannot show it.
    virtual bool ShowStoredFile(const std::string& /*path*/) { return false; }

    // A mouse button pressed in the view's window, in client pixels; the second press of a double
    // click arrives with doubleClick set, as the window system reports it.
    enum class MouseButton
    {
        Left,
        Right
    };
    virtual void OnMouseDown(MouseButton /*button*/, int /*x*/, int /*y*/, bool /*doubleClick*/) {}
    // A button released, the pointer moved, a key released over the view's window. The pointer's
    // default handling gives a cursor set for the moment back to the window's arrow.
    virtual void OnMouseUp(MouseButton /*button*/, int /*x*/, int /*y*/) {}
    virtual void OnMouseMove(int /*x*/, int /*y*/);
    virtual void OnKeyUp(unsigned /*key*/, unsigned /*repeat*/, unsigned /*flags*/) {}

    // A context menu at the pointer: the index of the chosen item, -1 when none was chosen or no window
    // shows the view. Empty texts are separators.
    using PopupMenuHandler = std::function<int(const std::vector<std::string>& items)>;
    void SetPopupMenuHandler(PopupMenuHandler handler) { m_popupMenu = std::move(handler); }
    int TrackPopupMenu(const std::vector<std::string>& items)
    {
        return m_popupMenu ? m_popupMenu(items) : -1;
    }

    // The window that shows the view asks to hear of every repaint request.
    void SetWindowInvalidator(std::function<void()> invalidate)
    {
        m_invalidateWindow = std::move(invalidate);
    }
    void InvalidateWindow()
    {
        if (m_invalidateWindow)
            m_invalidateWindow();
    }
    // Only a rectangle of the window needs repainting; without a window that can say so, all of it.
    void SetWindowRectInvalidator(std::function<void(int left, int top, int right, int bottom)> invalidate)
    {
        m_invalidateRect = std::move(invalidate);
    }
    void InvalidateWindowRect(int left, int top, int right, int bottom)
    {
        if (m_invalidateRect)
            m_invalidateRect(left, top, right, bottom);
        else
            InvalidateWindow();
    }

private:
    friend class CMDIChildWnd;
    friend class CMDIFrameWnd;
    std::function<void()> m_invalidateWindow;
    std::function<void(int, int, int, int)> m_invalidateRect;
    PopupMenuHandler m_popupMenu;
    CDocument* m_pDocument = nullptr;
    CMDIChildWnd* m_pFrame = nullptr;
};

class CMDIFrameWnd;

struct CREATESTRUCT
{
    int x = 0, y = 0, cx = 0, cy = 0;
    unsigned style = 0;
};

class CMDIChildWnd : public CCmdTarget, public CWnd
{
public:
    ~CMDIChildWnd() override;

    virtual bool PreCreateWindow(CREATESTRUCT& cs);
    virtual void OnSize(int cx, int cy);
    // Text of the tool tip for a command; false leaves it to the toolbar's own text.
    virtual bool OnToolTipText(unsigned id, std::string& text);

    CView* GetActiveView() const { return m_pView.get(); }
    CDocument* GetActiveDocument() const { return m_pView ? m_pView->GetDocument() : nullptr; }
    CMDIFrameWnd* GetMDIFrame() const { return m_pMDIFrame; }
    // Position and size inside the main frame's area for children.
    const Rect& GetWindowRect() const { return m_rect; }
    unsigned GetStyle() const { return m_style; }
    void MoveWindow(const Rect& rect);
    void MDIActivate();
    // Destroys the view and this frame; the document goes with its last view.
    void MDIDestroy();

    bool RouteCommand(unsigned id);
    bool RouteUpdate(CCmdUI& cmdUI);

private:
    friend class CMDIFrameWnd;
    CMDIFrameWnd* m_pMDIFrame = nullptr;
    std::unique_ptr<CView> m_pView;
    Rect m_rect;
    unsigned m_style = 0;
};

class CMDIFrameWnd : public CCmdTarget, public CWnd
{
public:
    ~CMDIFrameWnd() override;

    // Creates the window with its menu through the host, then runs OnCreate; false when either fails.
    bool LoadFrame(const MenuResource& menu, unsigned style, FrameHost* host);
    virtual int OnCreate() { return 0; }
    // The main window got a new client size: every child lays itself out again.
    virtual void OnSize(int cx, int cy);

    void ShowWindow(bool maximized);
    void SetTitle(const std::string& title) { m_strTitle = title; }
    const std::string& GetTitle() const { return m_strTitle; }
    // "title - document" while the active child is maximised, else the title alone.
    void OnUpdateFrameTitle();
    const std::string& WindowText() const { return m_strWindowText; }

    Size GetClientSize() const;
    FrameHost* Host() const { return m_pHost; }
    const MenuResource* Menu() const { return m_pMenu; }
    bool IsOpen() const { return m_open; }

    // Takes the frame, creates its window with the view and activates it; nullptr when it fails.
    CMDIChildWnd* CreateChild(std::unique_ptr<CMDIChildWnd> child, CDocument* document,
                              std::unique_ptr<CView> view);
    CMDIChildWnd* MDIGetActive() const { return m_pActive; }
    void MDIActivate(CMDIChildWnd* child);
    std::vector<CMDIChildWnd*> Children() const;

    // From the backend: a menu item or toolbar button was chosen. Routed to the active view, its
    // document and frame, this frame, then the application; false when nobody handled it.
    bool OnCommand(unsigned id);
    // From the backend at idle time; a command nobody handles is disabled.
    void OnUpdateCmdUI(CCmdUI& cmdUI);
    std::string GetToolTipText(unsigned id, const std::string& fallback);

    // Asks the host to close the main window (the Exit command).
    void Close();
    // The command reaches this frame after the present event, as a posted message does.
    void PostCommand(unsigned id);
    // From the host while the main window closes: every child frame is destroyed.
    void OnClose();

protected:
    using CCmdTarget::OnCommand;

private:
    friend class CMDIChildWnd;
    void RemoveChild(CMDIChildWnd* child);

    FrameHost* m_pHost = nullptr;
    const MenuResource* m_pMenu = nullptr;
    std::vector<std::unique_ptr<CMDIChildWnd>> m_children;
    CMDIChildWnd* m_pActive = nullptr;
    std::string m_strTitle;
    std::string m_strWindowText;
    unsigned m_style = 0;
    bool m_open = false;
};

// Makes a document, its child frame and its view together, and owns the documents.
class CMultiDocTemplate
{
public:
    using DocFactory = std::function<std::unique_ptr<CDocument>()>;
    using FrameFactory = std::function<std::unique_ptr<CMDIChildWnd>()>;
    using ViewFactory = std::function<std::unique_ptr<CView>()>;

    CMultiDocTemplate(int resourceId, DocFactory doc, FrameFactory frame, ViewFactory view);
    ~CMultiDocTemplate();

    // A new document in a new child of the main frame; nullptr when any step fails.
    CDocument* OpenDocumentFile(const char* path, bool makeVisible = true);
    void CloseDocument(CDocument* document);
    void CloseAllDocuments(bool endSession);
    std::vector<CDocument*> Documents() const;
    int ResourceId() const { return m_nIDResource; }

private:
    friend class CMDIChildWnd;
    void RemoveDocument(CDocument* document);

    int m_nIDResource;
    DocFactory m_doc;
    FrameFactory m_frame;
    ViewFactory m_view;
    std::vector<std::unique_ptr<CDocument>> m_docs;
};

} // namespace ui
