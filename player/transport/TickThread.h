// Ticks the machine on a thread of its own, as the host's player thread does.
#pragma once

#include <windows.h>

#include <functional>

#include "player/transport/Transport.h"

namespace player {

class TickThread {
public:
    // Plays `transport`'s ticks on the tick thread as `clock` reaches them,
    // the first at once: `clock` gives seconds from the song's start (the
    // performance counter, or a sound's play position) and the tick thread
    // alone reads it. The transport and the clock must outlive the thread.
    // The constructor returns once the first tick has played.
    TickThread(Transport& transport, Lateness lateness, std::function<double()> clock);
    ~TickThread();  // stops the thread
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;

private:
    static DWORD WINAPI Run(void* self);

    Transport& transport_;
    Lateness lateness_;
    std::function<double()> clock_;
    HANDLE firstCallDone_;
    HANDLE stop_;  // set by the destructor on the UI thread
    HANDLE thread_;
};

}  // namespace player
