// Reads a WAV file into a Sound: PCM of 8, 16, 24 and 32 bits and 32-bit
// float, plain or in WAVE_FORMAT_EXTENSIBLE, mono to 8 channels, 8 to 192
// kHz. Chunks other than "fmt " and "data" (LIST, fact, cue, ...) and their
// padding bytes are skipped. A file that is not a WAV, or whose header is
// cut short or names sizes it cannot hold, is refused; a file cut inside its
// samples gives the samples it has, with a note.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/report/ReadResult.h"
#include "player/sound/Sound.h"

namespace player::sound {

// The sound, or the error that stopped the reading, where "NAME: byte N";
// notes say what was read in spite of a fault.
using WavRead = ReadResult<Sound>;

// The WAV in `bytes`; `name` only names it in the error and the notes.
WavRead ReadWav(const std::vector<uint8_t>& bytes, const std::string& name);

// The WAV file at `path`, named `name` (else its path) in the errors and the
// notes; a file that cannot be read is an error naming it.
WavRead LoadWav(const std::string& path, const std::string& name = {});

}  // namespace player::sound
