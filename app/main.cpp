// Program entry: the one application object and the wx event loop.
#include "app/EcgApp.h"
#include "platform/wx/WxApp.h"
#include "res/Resource.h"

CEcgApp theApp;

class MirovantaWxApp : public uiwx::WxApp
{
public:
    bool OnInit() override
    {
        theApp.SetFrameHost(&FrameHost());
        uiwx::WxProbe::DialogFinder() = &res::FindDialog;
        return uiwx::WxApp::OnInit();
    }
};

wxIMPLEMENT_APP(MirovantaWxApp);
