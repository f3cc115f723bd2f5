// Serial device link: threaded open reported through slot rows, carrier watch, buffered reads, unframing.
#include "recording/SerialDeviceLink.h"

#include "platform/serial/SerialPorts.h"

#include <array>
#include <chrono>

namespace
{

std::array<SerialSlotRow, SerialDeviceLink::kSlots> g_slots;

bool ValidSlot(int slot) { return slot >= 0 && slot < SerialDeviceLink::kSlots; }

} // namespace

SerialSlotRow& SerialDeviceLink::SlotRow(int slot) { return g_slots[static_cast<size_t>(slot)]; }

SerialDeviceLink::~SerialDeviceLink()
{
    if (m_openThread.joinable())
        m_openThread.join();
}

void SerialDeviceLink::SelectSlot(int slot)
{
    if (!ValidSlot(slot))
    {
        m_nSlot = -1;
        return;
    }
    m_nSlot = slot;
    SerialSlotRow& row = SlotRow(slot);
    row.busy = 0;
    row.connected = 0;
    row.failed = 0;
    row.port = -1;
}

bool SerialDeviceLink::PollRow(SerialSlotRow& row, bool& pending)
{
    if (row.failed)
    {
        pending = false;
        return false;
    }
    if (row.connected)
    {
        pending = false;
        return true;
    }
    pending = true;
    return false;
}

bool SerialDeviceLink::OpenPortAsync(int port, bool& pending)
{
    if (!ValidSlot(m_nSlot))
    {
        pending = false;
        return false;
    }
    SerialSlotRow& row = SlotRow(m_nSlot);
    if (!row.busy && !pending)
    {
        m_bBufferEmpty = true;
        m_nReadPos = 0;
        m_nBytes = 0;
        m_nPort = port;
        m_unframer.Reset();
        row.port = port;
        row.failed = 0;
        row.connected = 0;
        // Busy before the thread starts; the thread clears it as its last step.
        row.busy = 1;
        // busy 0 means the previous thread has done its work and is at most returning.
        if (m_openThread.joinable())
            m_openThread.join();
        m_openThread = std::thread(&SerialDeviceLink::OpenPortThread, m_nSlot);
        return PollRow(row, pending);
    }
    if (!pending)
        return false;
    return PollRow(row, pending);
}

void SerialDeviceLink::OpenPortThread(int slot)
{
    if (!ValidSlot(slot))
        return;
    SerialSlotRow& row = SlotRow(slot);
    const int port = row.port;
    mv::SerialPorts::Close(port);
    if (mv::SerialPorts::Open(port, kQueueSize, kQueueSize) < 0 || mv::SerialPorts::SetBaud(port, kBaud) < 0)
    {
        mv::SerialPorts::Close(port);
        row.connected = 0;
        row.failed = 1;
    }
    else
    {
        mv::SerialPorts::SetHardwareFlowControl(port);
        mv::SerialPorts::Set8N1(port);
        row.connected = 1;
        row.failed = 0;
    }
    row.busy = 0;
}

bool SerialDeviceLink::CheckCarrier()
{
    if (!ValidSlot(m_nSlot))
        return true;
    SerialSlotRow& row = SlotRow(m_nSlot);
    if (mv::SerialPorts::CarrierDetect(m_nPort) < 1)
    {
        row.connected = 0;
        row.failed = 1;
    }
    return row.failed != 0;
}

int SerialDeviceLink::Close(int port)
{
    mv::SerialPorts::Close(port);
    m_nPort = -1;
    return -1;
}

void SerialDeviceLink::SendByte(uint8_t byte) { mv::SerialPorts::PutByte(m_nPort, byte); }

void SerialDeviceLink::SendDeviceCommand(char command)
{
    ::SendDeviceCommand(command, [this](uint8_t b) { SendByte(b); });
}

uint8_t SerialDeviceLink::ReadByte(bool& got)
{
    got = false;
    if (m_bBufferEmpty && mv::SerialPorts::BytesWaiting(m_nPort) > 0)
    {
        const int n = mv::SerialPorts::Read(m_nPort, m_buffer, static_cast<int>(sizeof m_buffer));
        if (n > 0)
        {
            m_nBytes = n;
            m_nReadPos = 0;
            m_bBufferEmpty = false;
        }
    }
    if (m_bBufferEmpty)
        return 0;
    got = true;
    const uint8_t byte = m_buffer[m_nReadPos++];
    if (m_nReadPos >= m_nBytes)
    {
        m_nReadPos = 0;
        m_nBytes = 0;
        m_bBufferEmpty = true;
    }
    return byte;
}

uint16_t SerialDeviceLink::ReadDeviceWord(bool& got)
{
    return m_unframer.ReadDeviceWord(got, [this](bool& have) { return ReadByte(have); });
}

void SerialDeviceLink::EnterCommandMode()
{
    std::this_thread::sleep_for(std::chrono::seconds(1));
    for (int i = 0; i < 3; ++i)
        SendByte('+');
    std::this_thread::sleep_for(std::chrono::seconds(1));
}
