// How the player tells the user what went wrong: every message on stderr
// under the program's name, the system's own text for a Win32 failure, and
// the exit codes the README promises. The machine's own message boxes are
// the DLL's and stay there.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "player/report/ReadResult.h"

namespace player {

// The program's name, as its messages, its window and its recordings give it.
inline constexpr char kProgramName[] = "glintwheel-host";

// The exit codes, as --help and the README list them.
enum class ExitCode {
    Done = 0,
    Failure = 1,         // the machine, a window, a file that cannot be written
    BadCommandLine = 2,  // an option the player cannot take
    BrokenSong = 3,      // a song that cannot be read, or a host song without a part to play
};

// "glintwheel-host: " and `line` on stderr.
void Report(const std::string& line);
// "glintwheel-host: note: " and `line` on stderr: something skipped or assumed.
void ReportNote(const std::string& line);
// Each of `errors` as Report says it, but at most 20, then how many more:
// a file of bad lines is not echoed whole.
void ReportErrors(const std::vector<std::string>& errors);
// A reader's errors on stderr, one line each, led by where each was found
// ("song.song:3:7: ..."), the way a compiler shows them.
void ReportReadErrors(const std::vector<ReadError>& errors);

// Reports `message` and gives `code`, for `return Fail(...)` out of a run.
ExitCode Fail(const std::string& message, ExitCode code = ExitCode::Failure);

// `count` and `noun`, the noun with an s unless the count is 1: "1 channel", "2 channels".
std::string Counted(size_t count, const std::string& noun);

// Why the file `path` did not open for reading, asked just after it failed:
// "it is a folder" (a folder fails as a file without permission would), or
// the C library's text for errno, "No such file or directory".
std::string OpenFailureText(const std::string& path);

// The system's text for a Win32 error code and the code itself:
// "Access is denied. (error 5)".
std::string Win32ErrorText(unsigned long code);
// The same for a COM result (the sound device, the shell's folders), its
// code in hexadecimal: "Access is denied. (0x80070005)".
std::string HresultText(long result);

}  // namespace player
