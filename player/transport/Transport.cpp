#include "player/transport/Transport.h"

namespace player {

bool Transport::PlayUntil(double seconds) {
    while (schedule_.Next().due <= seconds + kSameMoment) {
        if (!pipeline_.Play(schedule_.Next(), seconds)) return false;
        schedule_.Pop();
    }
    return true;
}

bool Transport::PlayBefore(double seconds) {
    while (schedule_.Next().due < seconds - kSameMoment) {
        if (!pipeline_.Play(schedule_.Next(), schedule_.Next().due)) return false;
        schedule_.Pop();
    }
    return true;
}

double Transport::Advance(double now, Lateness lateness) {
    if (schedule_.Next().due > now) return schedule_.Next().due;  // woken early
    pipeline_.Play(schedule_.Next(), now);
    schedule_.Pop();
    // More than a tick late: go on from now instead of playing the missed ticks back to back.
    if (schedule_.Next().due <= now && lateness == Lateness::GoOnFromNow) schedule_.GoOnFrom(now);
    return schedule_.Next().due;
}

}  // namespace player
