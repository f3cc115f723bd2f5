// Windows that wait for the user in a loop of their own, which wx's event loops do not show.
#pragma once

namespace uiwx
{

// Held while a message box, file chooser or print dialog waits for its answer.
class NativeModalScope
{
public:
    NativeModalScope();
    ~NativeModalScope();
    NativeModalScope(const NativeModalScope&) = delete;
    NativeModalScope& operator=(const NativeModalScope&) = delete;

    static bool Running();
};

} // namespace uiwx
