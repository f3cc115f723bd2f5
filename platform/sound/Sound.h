// Tones: Beep(frequency, duration) played through a sink: ALSA in the program, a recorder in tests.
#pragma once

#include <chrono>
#include <mutex>
#include <vector>

namespace mv::sound
{

class Sink
{
public:
    virtual ~Sink() = default;
    // Plays one tone and returns when it has ended.
    virtual void Play(int frequency, int milliseconds) = 0;
};

// ALSA's default PCM device; when it cannot be opened the tone is silent but lasts as long.
class AlsaSink : public Sink
{
public:
    void Play(int frequency, int milliseconds) override;
};

// Records every tone; waits the tone's duration times the given scale (0 returns at once).
class RecordingSink : public Sink
{
public:
    struct Tone
    {
        int frequency;
        int milliseconds;
        std::chrono::steady_clock::time_point at;
    };

    explicit RecordingSink(double timeScale = 0.0) : m_scale(timeScale) {}
    void Play(int frequency, int milliseconds) override;
    std::vector<Tone> Tones() const;
    void Clear();

private:
    double m_scale;
    mutable std::mutex m_mutex;
    std::vector<Tone> m_tones;
};

// The sink in force; nullptr restores the ALSA sink.
void SetSink(Sink* sink);

// Plays a tone of the frequency (Hz) for the duration (ms); returns after it.
void Beep(int frequency, int milliseconds);

} // namespace mv::sound
