// Command routing through view, document and frames; child frame and document lifetimes.
#include "platform/ui/Frame.h"

#include "platform/ui/Cursor.h"
#include "platform/ui/WinApp.h"

#include <algorithm>

namespace ui
{

bool CView::OnCmdMsg(unsigned id)
{
    return CCmdTarget::OnCmdMsg(id) || (m_pDocument && m_pDocument->OnCmdMsg(id));
}

bool CView::OnUpdateCmdMsg(CCmdUI& cmdUI)
{
    return CCmdTarget::OnUpdateCmdMsg(cmdUI) || (m_pDocument && m_pDocument->OnUpdateCmdMsg(cmdUI));
}

void CView::OnMouseMove(int, int)
{
    PointerMoved();
}

CMDIChildWnd::~CMDIChildWnd() = default;

bool CMDIChildWnd::PreCreateWindow(CREATESTRUCT&)
{
    return true;
}

void CMDIChildWnd::OnSize(int, int) {}

bool CMDIChildWnd::OnToolTipText(unsigned, std::string&)
{
    return false;
}

void CMDIChildWnd::MoveWindow(const Rect& rect)
{
    m_rect = rect;
    if (m_pMDIFrame && m_pMDIFrame->Host())
        m_pMDIFrame->Host()->MoveChildWindow(*this, rect);
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

void CMDIChildWnd::MDIDestroy()
{
    CMDIFrameWnd* frame = m_pMDIFrame;
    if (m_pView)
    {
        m_pView->OnDestroy();
        CDocument* doc = m_pView->m_pDocument;
        if (doc)
            std::erase(doc->m_viewList, m_pView.get());
        m_pView.reset();
        if (doc && doc->m_viewList.empty() && doc->m_pDocTemplate)
            doc->m_pDocTemplate->RemoveDocument(doc);
    }
    if (frame)
    {
        if (frame->Host())
            frame->Host()->DestroyChildWindow(*this);
        // Deletes this frame.
        frame->RemoveChild(this);
    }
}

bool CMDIChildWnd::RouteCommand(unsigned id)
{
    return (m_pView && m_pView->OnCmdMsg(id)) || CCmdTarget::OnCmdMsg(id);
}

bool CMDIChildWnd::RouteUpdate(CCmdUI& cmdUI)
{
    return (m_pView && m_pView->OnUpdateCmdMsg(cmdUI)) || CCmdTarget::OnUpdateCmdMsg(cmdUI);
}

CMDIFrameWnd::~CMDIFrameWnd()
{
    while (!m_children.empty())
        m_children.back()->MDIDestroy();
}

bool CMDIFrameWnd::LoadFrame(const MenuResource& menu, unsigned style, FrameHost* host)
{
    if (!host)
        return false;
    m_pHost = host;
    m_pMenu = &menu;
    m_style = style;
    if (!host->CreateMainWindow(*this, menu, style))
        return false;
    m_open = true;
    if (OnCreate() == -1)
        return false;
    OnUpdateFrameTitle();
    return true;
}

void CMDIFrameWnd::OnSize(int, int)
{
    Size s = GetClientSize();
    for (CMDIChildWnd* child : Children())
        child->OnSize(s.w, s.h);
}

void CMDIFrameWnd::ShowWindow(bool maximized)
{
    if (m_pHost)
        m_pHost->ShowMainWindow(maximized);
}

void CMDIFrameWnd::OnUpdateFrameTitle()
{
    std::string text = m_strTitle;
    CDocument* doc = m_pActive ? m_pActive->GetActiveDocument() : nullptr;
    if ((m_style & FWS_ADDTOTITLE) && doc && (m_pActive->GetStyle() & WS_MAXIMIZE) &&
        !doc->GetTitle().empty())
        text += " - " + doc->GetTitle();
    m_strWindowText = text;
    if (m_pHost && m_open)
        m_pHost->SetMainTitle(text);
}

Size CMDIFrameWnd::GetClientSize() const
{
    return m_pHost ? m_pHost->MainClientSize() : Size{};
}

CMDIChildWnd* CMDIFrameWnd::CreateChild(std::unique_ptr<CMDIChildWnd> child, CDocument* document,
                                        std::unique_ptr<CView> view)
{
    if (!m_pHost || !m_open || !child || !view || !document)
        return nullptr;
    child->m_pMDIFrame = this;
    CREATESTRUCT cs;
    cs.style = WS_CHILD | WS_VISIBLE | WS_OVERLAPPEDWINDOW;
    if (!child->PreCreateWindow(cs))
        return nullptr;
    child->m_rect = {cs.x, cs.y, cs.cx, cs.cy};
    child->m_style = cs.style;
    view->m_pDocument = document;
    view->m_pFrame = child.get();
    document->m_viewList.push_back(view.get());
    child->m_pView = std::move(view);
    if (!m_pHost->CreateChildWindow(*child, child->m_rect, child->m_style))
    {
        std::erase(document->m_viewList, child->m_pView.get());
        return nullptr;
    }
    CMDIChildWnd* raw = child.get();
    m_children.push_back(std::move(child));
    // A new window gets its first size message.
    raw->OnSize(raw->m_rect.w, raw->m_rect.h);
    return raw;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    if (child == m_pActive)
        return;
    CMDIChildWnd* old = m_pActive;
    m_pActive = child;
    if (old && old->GetActiveView())
        old->GetActiveView()->OnActivateView(false);
    if (child)
    {
        if (m_pHost)
            m_pHost->ActivateChildWindow(*child);
        if (child->GetActiveView())
            child->GetActiveView()->OnActivateView(true);
    }
    OnUpdateFrameTitle();
}

std::vector<CMDIChildWnd*> CMDIFrameWnd::Children() const
{
    std::vector<CMDIChildWnd*> out;
    for (const auto& c : m_children)
        out.push_back(c.get());
    return out;
}

bool CMDIFrameWnd::OnCommand(unsigned id)
{
    if (m_pActive && m_pActive->RouteCommand(id))
        return true;
    if (CCmdTarget::OnCmdMsg(id))
        return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(id);
}

void CMDIFrameWnd::OnUpdateCmdUI(CCmdUI& cmdUI)
{
    if (m_pActive && m_pActive->RouteUpdate(cmdUI))
        return;
    if (CCmdTarget::OnUpdateCmdMsg(cmdUI))
        return;
    CWinApp* app = AfxGetApp();
    if (app && app->OnUpdateCmdMsg(cmdUI))
        return;
    cmdUI.Enable(false);
}

std::string CMDIFrameWnd::GetToolTipText(unsigned id, const std::string& fallback)
{
    std::string text;
    if (m_pActive && m_pActive->OnToolTipText(id, text))
        return text;
    return fallback;
}

void CMDIFrameWnd::Close()
{
    if (m_pHost && m_open)
        m_pHost->CloseMainWindow();
}

void CMDIFrameWnd::PostCommand(unsigned id)
{
    if (m_pHost && m_open)
        m_pHost->PostCommand(id);
}

void CMDIFrameWnd::OnClose()
{
    while (!m_children.empty())
        m_children.back()->MDIDestroy();
    m_open = false;
}

void CMDIFrameWnd::RemoveChild(CMDIChildWnd* child)
{
    auto it =
        std::find_if(m_children.begin(), m_children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == m_children.end())
        return;
    std::unique_ptr<CMDIChildWnd> gone = std::move(*it);
    m_children.erase(it);
    if (m_pActive == child)
    {
        m_pActive = nullptr;
        if (!m_children.empty() && m_open)
            MDIActivate(m_children.back().get());
        else
            OnUpdateFrameTitle();
    }
}

CMultiDocTemplate::CMultiDocTemplate(int resourceId, DocFactory doc, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_doc(std::move(doc)), m_frame(std::move(frame)), m_view(std::move(view))
{
}

CMultiDocTemplate::~CMultiDocTemplate() = default;

CDocument* CMultiDocTemplate::OpenDocumentFile(const char*, bool makeVisible)
{
    CMDIFrameWnd* main = AfxGetMainWnd();
    if (!main)
        return nullptr;
    std::unique_ptr<CDocument> doc = m_doc();
    if (!doc)
        return nullptr;
    doc->m_pDocTemplate = this;
    CDocument* d = doc.get();
    m_docs.push_back(std::move(doc));
    std::unique_ptr<CMDIChildWnd> frame = m_frame();
    std::unique_ptr<CView> view = m_view();
    CView* v = view.get();
    CMDIChildWnd* child = main->CreateChild(std::move(frame), d, std::move(view));
    if (!child)
    {
        RemoveDocument(d);
        return nullptr;
    }
    if (!d->OnNewDocument())
    {
        child->MDIDestroy();
        return nullptr;
    }
    v->OnInitialUpdate();
    if (makeVisible)
        main->MDIActivate(child);
    main->OnUpdateFrameTitle();
    return d;
}

void CMultiDocTemplate::CloseDocument(CDocument* document)
{
    // The document goes with the frame of its last view.
    std::vector<CView*> views = document->Views();
    for (CView* v : views)
        if (CMDIChildWnd* f = v->GetParentFrame())
            f->MDIDestroy();
}

void CMultiDocTemplate::CloseAllDocuments(bool)
{
    while (!m_docs.empty())
    {
        CDocument* d = m_docs.back().get();
        if (d->Views().empty())
            RemoveDocument(d);
        else
            CloseDocument(d);
    }
}

std::vector<CDocument*> CMultiDocTemplate::Documents() const
{
    std::vector<CDocument*> out;
    for (const auto& d : m_docs)
        out.push_back(d.get());
    return out;
}

void CMultiDocTemplate::RemoveDocument(CDocument* document)
{
    auto it = std::find_if(m_docs.begin(), m_docs.end(), [&](const auto& d) { return d.get() == document; });
    if (it == m_docs.end())
        return;
    std::unique_ptr<CDocument> gone = std::move(*it);
    m_docs.erase(it);
}

} // namespace ui
