// The serial device link: opens the port on a worker thread, watches the carrier, reads device words.
#pragma once

#include "recording/DeviceWord.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

// One row of the slot tables shared by the GUI thread and the open thread of that slot.
struct SerialSlotRow
{
    std::atomic<uint8_t> busy{0};      // an open thread is running for this slot
    std::atomic<uint8_t> connected{0}; // the port was opened and configured
    std::atomic<uint8_t> failed{0};    // the open failed, or the carrier was lost
    std::atomic<int> port{-1};         // the port the open thread is to open; -1 none
    // The open attempt that owns connected and failed. Reusing the row or closing the port makes a new
    // one, so a thread still opening for a given-up attempt neither reports nor leaves its port open.
    std::atomic<uint32_t> attempt{0};
    // Keeps an open thread's report apart from the GUI thread giving its attempt up.
    std::mutex lock;
};

// A device on a serial port (port numbers count from 0). Everything but the open runs on the GUI thread;
// the open thread reports only through its slot's row, which the caller's timer polls.
class SerialDeviceLink
{
public:
    static constexpr int kSlots = 4;
    static constexpr int kQueueSize = 2048;
    static constexpr int kBaud = 115200;

    SerialDeviceLink() = default;
    // Gives up an open still running; its thread closes the port when the open ends.
    ~SerialDeviceLink();
    SerialDeviceLink(const SerialDeviceLink&) = delete;
    SerialDeviceLink& operator=(const SerialDeviceLink&) = delete;

    void SelectSlot(int slot);
    // Starts or polls the open: true once connected; false with pending true while the thread runs.
    bool OpenPortAsync(int port, bool& pending);
    // The open thread of one attempt: opens and configures the port, then reports through the row only
    // while the attempt is still the row's; otherwise it closes the port it opened.
    static void OpenPortThread(int slot, int port, uint32_t attempt);
    // True when the open failed or the carrier is lost.
    bool CheckCarrier();
    int Close(int port);
    void SendByte(uint8_t byte);
    void SendDeviceCommand(char command);
    uint8_t ReadByte(bool& got);
    uint16_t ReadDeviceWord(bool& got);
    void EnterCommandMode();

    int Slot() const { return m_nSlot; }
    int Port() const { return m_nPort; }
    const DeviceUnframer& Unframer() const { return m_unframer; }
    static SerialSlotRow& SlotRow(int slot);

    // Test seam: called by every open thread before it opens its port.
    static void SetBeforeOpenHook(std::function<void(int port)> hook);

private:
    bool PollRow(SerialSlotRow& row, bool& pending);
    // Makes a new attempt of the row the owner of its flags; the previous one is given up.
    static uint32_t NewAttempt(SerialSlotRow& row);

    int m_nPort = -1;
    int m_nReadPos = 0;
    int m_nBytes = 0;
    bool m_bBufferEmpty = true;
    uint8_t m_buffer[4096];
    DeviceUnframer m_unframer;
    int m_nSlot = -1;
    std::thread m_openThread;
    // The slot m_openThread was started for.
    int m_nThreadSlot = 0;
};
