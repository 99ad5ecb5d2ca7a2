// Waiting for something another thread or process does: asks `done` every
// `stepMs` until it says yes, for at most `limitMs`, a guard against a hang
// rather than a timing the test holds anything to. Without a message pump
// (PumpMessagesUntil pumps the thread's messages as it waits).
#pragma once

#include <functional>

// True once `done` said so; false if `limitMs` went by first.
bool PollUntil(const std::function<bool()>& done, unsigned limitMs, unsigned stepMs = 10);
