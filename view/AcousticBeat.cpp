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

} // namespace

Row* RowOf(int device) { return device >= 0 && device < kRows ? &TheTables().rows[device] : nullptr; }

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
        r->state = -1;
}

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
        int count = r->count.load();
        if (count == 0)
        {
            // Nothing left to play: end instead of spinning.
            r->state = -1;
            continue;
        }
        if (count > 0)
            r->count = count - 1;
        mv::sound::Beep(r->frequency.load(), r->duration.load());
        if (r->count.load() == 0)
            r->state = -1;
    }
}

} // namespace AcousticBeat
