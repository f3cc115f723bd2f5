// Tone output through ALSA, and the recording sink used by tests.
#include "platform/sound/Sound.h"

#include <alsa/asoundlib.h>
#include <atomic>
#include <cmath>
#include <memory>
#include <thread>

namespace mv::sound
{

namespace
{

// Beep passes each tone to the sink in g_sink, or to g_alsa while that is null, and returns when
// the sink's Play does. AlsaSink writes a sine wave to the default PCM device and then sleeps to a
// deadline taken on entry, while RecordingSink appends to a list under a mutex and sleeps for a
// scaled time. g_sink is a plain pointer that owns nothing, so a sink must outlive its time in
// force and any Beep still running in it.
AlsaSink g_alsa;
std::atomic<Sink*> g_sink{nullptr};

// ALSA writes its own complaints to stderr when no card exists; the tone is then silent.
void SilenceAlsaErrors(const char*, int, const char*, int, const char*, ...) {}

struct PcmCloser
{
    void operator()(snd_pcm_t* p) const { snd_pcm_close(p); }
};

} // namespace

void AlsaSink::Play(int frequency, int milliseconds)
{
    if (milliseconds <= 0)
        return;
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(SilenceAlsaErrors); });

    // Taken before the device is opened, so opening, writing and draining count towards the tone's
    // length.
    auto start = std::chrono::steady_clock::now();
    auto end = start + std::chrono::milliseconds(milliseconds);
    snd_pcm_t* raw = nullptr;
    const unsigned rate = 48000;
    if (frequency > 0 && snd_pcm_open(&raw, "default", SND_PCM_STREAM_PLAYBACK, 0) == 0)
    {
        std::unique_ptr<snd_pcm_t, PcmCloser> pcm(raw);
        if (snd_pcm_set_params(pcm.get(), SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, rate, 1,
                               100000) == 0)
        {
            // 250 ms gives 12000 frames: eleven blocks of 1024 and a last one of 736 when each
            // write is taken whole.
            const size_t total = size_t(rate) * size_t(milliseconds) / 1000;
            std::vector<int16_t> block(1024);
            double phase = 0.0;
            const double step = 2.0 * M_PI * frequency / rate;
            for (size_t done = 0; done < total;)
            {
                size_t n = std::min(block.size(), total - done);
                for (size_t i = 0; i < n; ++i, phase += step)
                    block[i] = int16_t(std::sin(phase) * 12000.0);
                snd_pcm_sframes_t w = snd_pcm_writei(pcm.get(), block.data(), n);
                // A recovered error adds nothing to done, so the loop goes on; an unrecoverable
                // one ends the sound but not the wait below.
                if (w < 0 && snd_pcm_recover(pcm.get(), int(w), 1) < 0)
                    break;
                done += w > 0 ? size_t(w) : 0;
            }
            snd_pcm_drain(pcm.get());
        }
    }
    // The caller relies on the tone's length, heard or not.
    std::this_thread::sleep_until(end);
}

void RecordingSink::Play(int frequency, int milliseconds)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_tones.push_back({frequency, milliseconds, std::chrono::steady_clock::now()});
    }
    // The lock is released by now, so Tones and Clear do not wait for the sleep.
    if (m_scale > 0 && milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::microseconds(int64_t(milliseconds * 1000.0 * m_scale)));
}

std::vector<RecordingSink::Tone> RecordingSink::Tones() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_tones;
}

void RecordingSink::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_tones.clear();
}

void SetSink(Sink* sink)
{
    g_sink = sink;
}

void Beep(int frequency, int milliseconds)
{
    Sink* s = g_sink.load();
    (s ? s : &g_alsa)->Play(frequency, milliseconds);
}

} // namespace mv::sound
