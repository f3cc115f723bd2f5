// Serial device link: threaded open reported through slot rows, carrier watch, buffered reads, unframing.
#include "recording/SerialDeviceLink.h"

#include "platform/serial/SerialPorts.h"

#include <array>
#include <chrono>

namespace
{

std::array<SerialSlotRow, SerialDeviceLink::kSlots> g_slots;

bool ValidSlot(int slot)
{
    return slot >= 0 && slot < SerialDeviceLink::kSlots;
}

std::mutex g_hookLock;
std::function<void(int)> g_beforeOpen;

void BeforeOpen(int port)
{
    std::function<void(int)> hook;
    {
        std::lock_guard<std::mutex> guard(g_hookLock);
        hook = g_beforeOpen;
    }
    if (hook)
        hook(port);
}

} // namespace

SerialSlotRow& SerialDeviceLink::SlotRow(int slot)
{
    return g_slots[static_cast<size_t>(slot)];
}

void SerialDeviceLink::SetBeforeOpenHook(std::function<void(int port)> hook)
{
    std::lock_guard<std::mutex> guard(g_hookLock);
    g_beforeOpen = std::move(hook);
}

uint32_t SerialDeviceLink::NewAttempt(SerialSlotRow& row)
{
    std::lock_guard<std::mutex> guard(row.lock);
    return ++row.attempt;
}

SerialDeviceLink::~SerialDeviceLink()
{
    if (!m_openThread.joinable())
        return;
    SerialSlotRow& row = SlotRow(m_nThreadSlot);
    NewAttempt(row);
    // An open can take long; the thread only touches the global tables, so it may finish on its own.
    if (row.busy)
        m_openThread.detach();
    else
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
    // An open thread still running keeps the row busy until it ends; its result is discarded.
    NewAttempt(row);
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
        uint32_t attempt = 0;
        {
            std::lock_guard<std::mutex> guard(row.lock);
            attempt = ++row.attempt;
            row.port = port;
            row.failed = 0;
            row.connected = 0;
            // Busy before the thread starts; the thread clears it as its last step.
            row.busy = 1;
        }
        // busy 0 means the previous thread has done its work and is at most returning.
        if (m_openThread.joinable())
            m_openThread.join();
        m_openThread = std::thread(&SerialDeviceLink::OpenPortThread, m_nSlot, port, attempt);
        m_nThreadSlot = m_nSlot;
        return PollRow(row, pending);
    }
    if (!pending)
        return false;
    return PollRow(row, pending);
}

void SerialDeviceLink::OpenPortThread(int slot, int port, uint32_t attempt)
{
    if (!ValidSlot(slot))
        return;
    SerialSlotRow& row = SlotRow(slot);
    BeforeOpen(port);
    mv::SerialPorts::Close(port);
    bool opened = mv::SerialPorts::Open(port, kQueueSize, kQueueSize) >= 0 &&
                  mv::SerialPorts::SetBaud(port, kBaud) >= 0;
    if (opened)
    {
        mv::SerialPorts::SetHardwareFlowControl(port);
        mv::SerialPorts::Set8N1(port);
    }
    else
    {
        mv::SerialPorts::Close(port);
    }
    std::lock_guard<std::mutex> guard(row.lock);
    if (row.attempt == attempt)
    {
        row.connected = opened ? 1 : 0;
        row.failed = opened ? 0 : 1;
    }
    else if (opened)
    {
        // Monitoring stopped or restarted during the open: nobody owns this port any more.
        mv::SerialPorts::Close(port);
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
    // An open still running is given up: its thread closes the port when the open ends.
    if (ValidSlot(m_nSlot))
        NewAttempt(SlotRow(m_nSlot));
    mv::SerialPorts::Close(port);
    m_nPort = -1;
    return -1;
}

void SerialDeviceLink::SendByte(uint8_t byte)
{
    mv::SerialPorts::PutByte(m_nPort, byte);
}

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
