// Serial ports by number, as the device links use them: open, configure, poll, read and write.
#pragma once

#include <cstdint>
#include <string>

namespace mv
{

// The process's table of serial ports, addressed by port number (0 for the first port). Port n is the
// device path of the setting "Options" / "SerialDevice<n+1>", by default /dev/ttyS<n>. Ports are driven
// through libserialport; a terminal it does not know as a serial port (a pty) is driven through termios.
// Every operation returns at once and may be called from any thread: opening on a worker thread while
// the GUI thread polls is safe. Results follow one rule: below 0 is a failure.
class SerialPorts
{
public:
    static constexpr int kMaxPorts = 256;

    static std::string DevicePath(int port);
    static std::string SettingName(int port);

    // Opens the port (closing it first when open) with receive and transmit queues of the given sizes.
    static int Open(int port, int rxQueue, int txQueue);
    static int SetBaud(int port, int baud);
    static int SetHardwareFlowControl(int port);
    // No parity, one stop bit, eight data bits.
    static int Set8N1(int port);
    // 1 while the carrier is present, 0 when it is not or the line hung up, below 0 on error. A port
    // without modem lines counts as carrier present.
    static int CarrierDetect(int port);
    // Bytes waiting in the receive queue.
    static int BytesWaiting(int port);
    static int Read(int port, uint8_t* buffer, int size);
    // Queues one byte and sends what the line takes without waiting; -1 when the queue is full.
    static int PutByte(int port, uint8_t byte);
    static int Close(int port);
    static bool IsOpen(int port);
};

} // namespace mv
