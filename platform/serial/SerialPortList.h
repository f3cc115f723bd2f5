// The serial ports this machine offers, for a port chooser.
#pragma once

#include <string>
#include <vector>

struct SerialPortInfo
{
    std::string strDevPath;
    std::string strPortName;
    std::string strFriendlyName;
    int bUsbDevice = 0;
    std::string strPortDesc;
};

// The ports libserialport knows (ttyS with a driver behind it, ttyUSB, ttyACM ...) followed by the device
// paths the settings name ("Options" / "SerialDevice<n>") that it did not list. With probe, a port that
// cannot be opened for reading and writing, or is held by another program, is left out. Throws a
// std::string when the system's port list cannot be read.
void EnumerateSerialPorts(std::vector<SerialPortInfo>& ports, bool probe);

// An empty friendly name becomes the port name; an empty description the friendly name without a
// trailing " (...)" that starts after its first character.
void CompleteSerialPortNames(SerialPortInfo& info);
