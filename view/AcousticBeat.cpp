// Tone threads of the acoustic heart beat and the alarm.
#include "view/AcousticBeat.h"

#include "platform/sound/Sound.h"

#include <thread>

namespace AcousticBeat
{

namespace
{

struct Tables
{
    Row rows[kRows];
    std::thread threads[kRows];

    ~Tables()
    {
        for (int i = 0; i < kRows; ++i)
        {
            rows[i].state = -1;
            if (threads[i].joinable())
                threads[i].join();
        }
    }
};

Tables& TheTables()
{
    static Tables tables;
    return tables;
}

std::atomic<void (*)(int)> g_takeHook{nullptr};

} // namespace

Row* RowOf(int device)
{
    return device >= 0 && device < kRows ? &TheTables().rows[device] : nullptr;
}

void InitRow(int device)
{
    if (Row* r = RowOf(device))
    {
        r->state = -1;
        r->count = 0;
        r->frequency = 1000;
        r->duration = 90;
    }
}

void Play(int device, int frequency, int duration, int count)
{
    Row* r = RowOf(device);
    if (!r)
        return;
    r->frequency = frequency;
    r->duration = duration;
    r->count = count;
    if (r->state.load() != -1)
        return;
    r->state = 0;
    // Only one tone thread per row: a thread that is just ending hands over through 'running'.
    if (!r->running.exchange(true))
    {
        std::thread& t = TheTables().threads[device];
        if (t.joinable())
            t.join();
        t = std::thread(BeepThreadProc, device);
    }
}

void Stop(int device)
{
    if (Row* r = RowOf(device))
    {
        // The count first: a thread that sees the row idle must not find a stale endless count and
        // take it for a new request.
        r->count = 0;
        r->state = -1;
    }
}

void SetTakeHook(void (*hook)(int device))
{
    g_takeHook = hook;
}

namespace
{

// Takes one tone of the row's count: false when none is left. A count written meanwhile (an alarm
// replacing a beat) makes the exchange fail and is read again, so it is never overwritten.
bool TakeTone(Row& r, int device)
{
    int count = r.count.load();
    if (void (*hook)(int) = g_takeHook.load())
        hook(device);
    for (;;)
    {
        if (count == 0)
            return false;
        if (count < 0)
            return true;
        if (r.count.compare_exchange_weak(count, count - 1))
            return true;
    }
}

// The row's count has run out: idle, unless a request arrived while the thread was still running
// (that request found the row busy and started no thread of its own).
void Finish(Row& r)
{
    r.state = -1;
    if (r.count.load() != 0)
    {
        int idle = -1;
        r.state.compare_exchange_strong(idle, 0);
    }
}

} // namespace

void BeepThreadProc(int device)
{
    Row* r = RowOf(device);
    if (!r)
        return;
    for (;;)
    {
        if (r->state.load() == -1)
        {
            r->running = false;
            // A request may have set the row busy between the check and the line above: take it over.
            if (r->state.load() != -1 && !r->running.exchange(true))
                continue;
            return;
        }
        if (!TakeTone(*r, device))
        {
            // Nothing left to play: end instead of spinning.
            Finish(*r);
            continue;
        }
        mv::sound::Beep(r->frequency.load(), r->duration.load());
        if (r->count.load() == 0)
            Finish(*r);
    }
}

} // namespace AcousticBeat
