// The files a run writes, as the command line names them, and the rules they
// are written by: the run's inputs (--dll, --song, --audio, each --react-file)
// are never written over, and an existing file is replaced only with
// --overwrite. Every output is checked before anything is read or written,
// so that a run refused for one of them writes none.
#pragma once

#include <string>

#include "player/Options.h"
#include "player/files/OutputFile.h"

namespace player {

// How every output of the run is written.
files::WriteRules WriteRulesFor(const Options& options);

// Each output (--convert, --bake, --record, --tick-log, --contact-sheet, and
// the folders of --capture and --render) as its writer will find it: false,
// with the first reason one of them would be refused.
bool CheckOutputs(const Options& options, std::string& error);

}  // namespace player
