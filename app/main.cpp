// Program entry: the one application object and the wx event loop.
#include "app/EcgApp.h"
#include "platform/wx/WxApp.h"

CEcgApp theApp;

class MirovantaWxApp : public uiwx::WxApp
{
public:
    bool OnInit() override
    {
        theApp.SetFrameHost(&FrameHost());
        return uiwx::WxApp::OnInit();
    }
};

wxIMPLEMENT_APP(MirovantaWxApp);
