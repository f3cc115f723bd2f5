// Serial port list on libserialport, with the ports the settings name.
#include "platform/serial/SerialPortList.h"

#include "platform/serial/SerialPorts.h"
#include "platform/ui/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <libserialport.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

std::string Text(const char* s)
{
    return s ? std::string(s) : std::string();
}

// Opened for reading and writing and not locked by another program (serial programs take an
// exclusive flock, as the lock files of old did).
bool CanOpen(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

} // namespace

void CompleteSerialPortNames(SerialPortInfo& info)
{
    if (info.strFriendlyName.empty())
        info.strFriendlyName = info.strPortName;
    if (info.strPortDesc.empty())
    {
        info.strPortDesc = info.strFriendlyName;
        const size_t open = info.strPortDesc.find(" (");
        if (open != std::string::npos && open > 0 && info.strPortDesc.back() == ')')
            info.strPortDesc.erase(open);
    }
}

void EnumerateSerialPorts(std::vector<SerialPortInfo>& ports, bool probe)
{
    sp_port** list = nullptr;
    const sp_return rc = sp_list_ports(&list);
    if (rc != SP_OK)
    {
        char message[80];
        std::snprintf(message, sizeof message, "sp_list_ports failed. (err=%x)", unsigned(-rc));
        throw std::string(message);
    }
    std::vector<SerialPortInfo> found;
    for (sp_port** p = list; *p; ++p)
    {
        SerialPortInfo info;
        info.strDevPath = Text(sp_get_port_name(*p));
        info.strPortName = std::filesystem::path(info.strDevPath).filename().string();
        info.bUsbDevice = sp_get_port_transport(*p) == SP_TRANSPORT_USB ? 1 : 0;
        if (info.bUsbDevice)
        {
            const std::string product = Text(sp_get_port_usb_product(*p));
            if (!product.empty())
                info.strFriendlyName = product + " (" + info.strPortName + ")";
        }
        else
            info.strFriendlyName = Text(sp_get_port_description(*p));
        found.push_back(std::move(info));
    }
    sp_free_port_list(list);

    // The paths an installation set for its port numbers, when the system did not list them.
    if (ui::CWinApp* app = ui::AfxGetApp())
        for (int port = 0; port < mv::SerialPorts::kMaxPorts; ++port)
        {
            const std::string path = app->GetProfileString("Options", mv::SerialPorts::SettingName(port), "");
            if (path.empty() || std::any_of(found.begin(), found.end(),
                                            [&](const SerialPortInfo& i) { return i.strDevPath == path; }))
                continue;
            SerialPortInfo info;
            info.strDevPath = path;
            info.strPortName = std::filesystem::path(path).filename().string();
            found.push_back(std::move(info));
        }

    for (SerialPortInfo& info : found)
    {
        if (probe && !CanOpen(info.strDevPath))
            continue;
        CompleteSerialPortNames(info);
        ports.push_back(std::move(info));
    }
}
