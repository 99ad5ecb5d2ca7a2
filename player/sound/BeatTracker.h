// Follows the pulse of a whole sound from its onset strength, as a listener
// who hears the piece would tap it, future included: the sound is known
// before it plays.
//
// The music is cut where it stops (2 s without a hit); each stretch is
// tracked on its own, so no beat falls in silence and the pulse is found
// anew when the music comes back. In each stretch the tempo, every second,
// is the period whose comb over the onset strength's autocorrelation (6 s
// around that second; its teeth at one, two, three and four periods, so the
// beat's and the bar's levels inform each other) scores best under a prior
// around 120 beats a minute; a Viterbi path through those seconds keeps it
// steady unless the music clearly moves. The beats are the dynamic
// programming choice of Ellis (2007): the chain of hops of strong onsets
// whose gaps keep nearest the tempo, traced back from the stretch's end.
#pragma once

#include <cstddef>
#include <vector>

namespace player::sound {

struct Pulse {
    std::vector<double> beats;  // the beats' moments, in seconds, in order
    std::vector<float> tempo;   // by hop: the tempo in beats a minute; 0 where no pulse is held
};

// `strength` the onset strength of every hop, `hopSeconds` apart, hop n
// describing the moment (n + 1) x hopSeconds - delaySeconds; `hits` the
// onsets' moments, in order.
Pulse TrackPulse(const std::vector<float>& strength, const std::vector<double>& hits, double hopSeconds,
                 double delaySeconds);

}  // namespace player::sound
