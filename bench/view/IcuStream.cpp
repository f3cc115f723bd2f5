// The ICU server stand-in for measuring the real program by hand: serves the port request and one
// device stream at the device's pace (a beat every 250 samples) until it has played the given
// seconds or is stopped. Prints the port request's port, which goes into the setting ServerPort.
//   icu_stream [seconds]
#include "support/FakeIcuServer.h"
#include "support/FrameBuilder.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{

volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);

    mvtest::FrameBuilder frames;
    frames.sample = [](int channel, long n)
    { return channel == 1 && n % 250 < 8 ? 2048 + 1200 : 2048 + int(n % 37); };
    mvtest::FakeIcuServer server;
    server.Start();
    std::printf("%u\n", unsigned(server.RequestPort()));
    std::fflush(stdout);
    // Whole frames at the device's times (500 samples a second per channel, 63 channel words a
    // frame), as the device's link delivers them; a trickle of bytes would never let a tick end.
    const auto start = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration<double>(31.5 / 500.0);
    const int frameCount = int(seconds * 500.0 / 31.5) + 1;
    for (int i = 0; i < frameCount && !g_stop; ++i)
    {
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(period * i));
        server.Play(frames.Data());
    }
    server.Stop();
    return 0;
}
