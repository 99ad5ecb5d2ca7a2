// The player's command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/host/MachineHost.h"
#include "player/song/Tempo.h"

namespace player {

// One --set NAME=VALUE, as given; the name is checked once the description is known.
struct ParameterSetting {
    std::string name;
    int32_t value;
};

struct StartChoice {
    bool videoItem;  // a --video value; else a --command value
    std::string name;
};

struct Options {
    std::string dllPath = "Gear/Generators/Glintwheel.dll";
    bool showInfo = false;
    bool showHelp = false;
    std::vector<ParameterSetting> settings;  // delivered on the first tick
    // The --video and --command values, in order: the labels of a Video item
    // and of a command, found in the machine's menu once it is loaded.
    std::vector<StartChoice> startChoices;
    // Their command numbers, filled by ResolveStartCommands: issued at start,
    // the Video items first.
    std::vector<int32_t> startCommands;
    // The display window's client size, from the last --video size.
    int videoWidth = 640;
    int videoHeight = 480;
    bool videoFullscreen = false;  // a --video fullscreen not undone by a later windowed
    bool exitWithDisplay = false;
    // The host's default tick (kHostDefaultTempo's, 119 ms); a song brings its own tempo.
    int tickMs = static_cast<int>(TickSeconds(kHostDefaultTempo) * 1000 + 0.5);
    std::string songPath;  // empty: ticks carry no values
    // Of a song saved by the host: the instance of the machine to play (empty:
    // the first), whether to list the song and end, where to convert it to.
    std::string machineName;
    bool listSong = false;
    std::string convertPath;  // empty: no conversion
    // Play only the first this many seconds of each scene of the song; 0: all of it.
    int sceneSeconds = 0;
    uint64_t frameLimit = 0;  // end after this many display frames; 0: no limit
    std::string captureDir;   // empty: no frames written
    uint64_t captureEvery = 1;
    std::string contactSheetPath;  // empty: no contact sheet
    bool showStats = false;
    std::string recordPath;  // empty: nothing recorded from the start
    bool overwrite = false;  // the outputs may replace existing files
    // A WAV file played on the sound device, whose play position times the
    // ticks, and that the --react rules follow; empty: none. Messages name it
    // audioName: --audio-name's, else the path.
    std::string audioPath;
    std::string audioName;
    // How much later than the sound the picture plays live, in milliseconds (negative: sooner).
    int avOffsetMs = 0;
    std::string tickLogPath;  // empty: no log of the ticks' moments
    // Render the song's frames in song time: "-" as raw BGRA on stdout,
    // otherwise a folder of PNG files. Empty: play in real time.
    std::string renderTarget;
    // The rules that make parameters follow the --audio sound (--react, then
    // the lines of each --react-file), and where to bake the song with the
    // rules' values in its cells.
    std::vector<std::string> reactRules;
    std::vector<std::string> reactFiles;
    std::string bakePath;  // empty: nothing baked
    int bakeTickMs = 0;    // the bake's rows, a tick some tempo gives exactly; 0: the song's ticks
    double renderSeconds = 0;     // the render's length; 0: the song's own
    double renderMaxSeconds = 0;  // the longest render; 0: no limit
    bool renderYuv420 = false;    // "-" writes I420 (yuv420p) instead of BGRA
    // Where the relative paths of the options after --paths-from are taken
    // from; empty: the working directory, which is where the machine finds its bitmaps.
    std::string pathsFrom;
    // What a bad command line points to for every option.
    std::string helpCommand = "glintwheel-host --help";
};

// Parses the arguments after the program name. On a bad argument returns false
// and says what was wrong in `error`.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error);

// A setting resolved against the description: the parameter's index and value.
struct ParameterValue {
    int index;
    int32_t value;
};

// Finds each setting's parameter and checks that the value is in its range
// (a switch's: 0 or 1), which leaves out the parameter's no-value mark.
bool ResolveSettings(const std::vector<ParameterSetting>& settings, const host::MachineDescription& description,
                     std::vector<ParameterValue>& values, std::string& error);

// Finds each of the options' start choices in the machine's menu, by label:
// a --command among its commands, a --video among the items of its Video
// submenu (which a machine made for the asking writes), and fills
// startCommands with their numbers: the Video items' first, then the
// commands', each in their order. False, with the reason, if one is not there.
bool ResolveStartCommands(const host::MachineLibrary& library, Options& options, std::string& error);

// The synopsis, every option with its help, and the exit codes.
std::string UsageText();

}  // namespace player
