// Plays the user at every box the machine shows during the soak, from a thread
// of its own so that no modal box blocks the run: the About box is looked at
// for a moment and closed, the full-screen question is answered either way,
// the close that follows a "No" is acknowledged. Any other box is a failure.
#pragma once

#include <windows.h>

#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

namespace soak {

class BoxUser {
public:
    explicit BoxUser(uint32_t seed);
    ~BoxUser();
    BoxUser(const BoxUser&) = delete;
    BoxUser& operator=(const BoxUser&) = delete;

    // Stops the thread. Returns what went wrong; `seen` gets each box's
    // caption and text with how often it appeared.
    std::vector<std::string> Finish(std::map<std::string, int>& seen);

private:
    static DWORD WINAPI Run(void* self);
    void Answer();
    void AnswerOne(HWND box);

    std::mt19937 random_;  // the box thread's own
    std::mutex lock_;      // guards failures_ and seen_
    std::vector<std::string> failures_;
    std::map<std::string, int> seen_;
    std::atomic<bool> stop_{false};
    HANDLE thread_;
};

}  // namespace soak
