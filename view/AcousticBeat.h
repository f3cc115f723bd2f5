// The tone tables of the acoustic heart beat and the heart-rate alarm, and their tone threads.
#pragma once

#include <atomic>

// One row per device index 0..3, written by the GUI thread and read by that row's tone thread.
namespace AcousticBeat
{

struct Row
{
    std::atomic<int> state{-1}; // -1 idle (or: the thread is to stop), 0 a tone thread runs
    std::atomic<int> count{0};  // tones still to play; -1 endless
    std::atomic<int> frequency{1000};
    std::atomic<int> duration{90};
    std::atomic<bool> running{false}; // a tone thread of this row is alive
};

constexpr int kRows = 4;

// The row of a device; nullptr outside 0..3.
Row* RowOf(int device);
// State -1, count 0, 1000 Hz, 90 ms.
void InitRow(int device);
// Writes a tone pattern into the row and starts its thread when the row is idle; a running thread
// picks the new pattern up at its next tone. The caller never waits for a tone.
void Play(int device, int frequency, int duration, int count);
// Sets the row idle: a running sequence ends after its current tone.
void Stop(int device);

// The tone thread of one row.
void BeepThreadProc(int device);

// Test seam: called by a tone thread after it has read the count and before it takes one tone.
void SetTakeHook(void (*hook)(int device));

} // namespace AcousticBeat
