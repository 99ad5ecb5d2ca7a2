// Reads WAV files a block at a time, so that a sound of any length is read
// in the memory of a block: PCM of 8, 16, 24 and 32 bits and 32-bit float,
// plain or in WAVE_FORMAT_EXTENSIBLE, mono to 8 channels, 8 to 192 kHz;
// RIFF, or RF64 (files over 4 GB, whose "ds64" chunk gives the sizes), or a
// streamed file whose sizes were never filled in, read to its end. Chunks
// other than "fmt ", "ds64" and "data" (LIST, fact, cue, ...) and their
// padding bytes are skipped. A file that is not a WAV, or whose header is
// cut short or names sizes it cannot hold, is refused; a file cut inside its
// samples gives the samples it has, with a note.
#pragma once

#include <istream>
#include <memory>
#include <string>

#include "player/report/ReadResult.h"
#include "player/sound/SoundStream.h"

namespace player::sound {

// The sound, ready to be read from its start, or the error that stopped the
// reading of its header, where "NAME: byte N"; notes say what was read in
// spite of a fault.
using WavOpening = ReadResult<std::unique_ptr<SoundStream>>;

// The WAV file at `path`, named `name` (else its path) in the errors and the
// notes; a file that cannot be opened is an error naming it.
WavOpening OpenWav(const std::string& path, const std::string& name = {});

// The WAV that `bytes` holds from its start; `name` only names it in the
// error and the notes.
WavOpening OpenWav(std::unique_ptr<std::istream> bytes, const std::string& name);

}  // namespace player::sound
