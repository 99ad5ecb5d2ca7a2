/*
 * Turns the command line into an Options value and, once the machine is loaded, turns the names in
 * it into the machine's own indices and command numbers. One table drives both halves of the text
 * interface: ParseOptions looks each argument up in it and runs the entry's handler, and UsageText
 * prints the same entries as help. Handlers see one value at a time, so rules about combinations
 * wait until all arguments are read. Parameter, menu and Video names cannot be judged without the
 * machine, so ParseOptions keeps them as text and ResolveSettings and ResolveStartCommands must
 * run after the library is loaded. Each step stops at the first problem, returning false with one
 * sentence in `error`.
 */
#include "player/Options.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>

#include "player/host/MachineMenu.h"
#include "player/host/Parameters.h"
#include "player/song/Song.h"
#include "player/sound/SoundClock.h"
#include "player/sound/SoundFeatures.h"

namespace player {

namespace {

// A positive number of seconds, decimals allowed, at most a day.
bool ParseSeconds(const std::string& option, const std::string& text, double& seconds, std::string& error) {
    // `end` stays null for an empty text, so the emptiness test has to come first in the condition
    // below, before *end is read.
    char* end = nullptr;
    errno = 0;
    double number = text.empty() ? 0 : std::strtod(text.c_str(), &end);
    // The range is written as a negated "inside" test because strtod also reads "nan", and every
    // comparison with NaN is false: !(number > 0 && ...) refuses it where number <= 0 would let it
    // pass. "inf" fails the upper bound. Text without a number leaves `end` at its start, so *end
    // is not the terminator.
    if (text.empty() || errno != 0 || *end != '\0' || !(number > 0 && number <= 86400)) {
        error = option + " needs a number of seconds above 0 and at most 86400, not " + text;
        return false;
    }
    seconds = number;
    return true;
}

// Decimal or 0x-hex, nothing after the digits.
bool ParseNumber(const std::string& text, long& number) {
    // strtol would take a leading sign, so a text that starts with one is refused before it gets
    // there.
    if (text.empty() || text[0] == '-' || text[0] == '+') return false;
    // The base is chosen here instead of passing 0 to strtol, which would read a leading 0 as
    // octal: "010" is 10, not 8. "0x1F" is 31. A bare "0x" is too short to count as hex, so base
    // 10 reads the 0, stops at the x and the text is refused.
    bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    char* end = nullptr;
    errno = 0;
    number = std::strtol(text.c_str(), &end, hex ? 16 : 10);
    // errno tells a number too large for a long, for which strtol returns the nearest limit as if
    // it had been typed. `number` is written even on failure, so callers must look at the result
    // first.
    return errno == 0 && *end == '\0';
}

// A whole number from `low` to `high` for `option`.
template <typename Number>
bool ParseCount(const std::string& option, const std::string& text, long low, long high, const char* unit,
                Number& count, std::string& error) {
    long number = 0;
    // The range is checked while the number is still a long, so `low` and `high` must also fit the
    // type of the field it goes to; the cast below then loses nothing. On failure `count` keeps
    // its old value.
    if (!ParseNumber(text, number) || number < low || number > high) {
        error = option + " needs a number of " + unit + " from " + std::to_string(low) + " to " +
                std::to_string(high) + ", not " + text;
        return false;
    }
    count = static_cast<Number>(number);
    return true;
}

// NAME=VALUE, the value in hexadecimal as songs, the panel and the host show
// it, with or without 0x before it.
bool ParseSetting(const std::string& text, ParameterSetting& setting, std::string& error) {
    // The first = divides name from value: "Red=80" gives the name Red and the value 0x80, which
    // is 128. An = in the first place means an empty name and is refused. Whether the machine has
    // such a parameter, and takes the value, is left to ResolveSettings.
    size_t equals = text.find('=');
    std::optional<int32_t> value = TypedHexNumber(equals == std::string::npos ? "" : text.substr(equals + 1));
    if (equals == 0 || !value) {
        error = "--set needs NAME=VALUE with a hexadecimal value (0x before it allowed), not " + text;
        return false;
    }
    setting = {text.substr(0, equals), *value};
    return true;
}

// Each option of the command line: its value's placeholder in --help (none:
// the option takes no value), its help lines and what it does with the value,
// and whether the value names a file or folder (kPath).
struct OptionSpec {
    // Compared exactly, so it holds the dashes too; -h is the one short form, and ParseOptions
    // maps it to --help.
    const char* name;
    // Decides whether ParseOptions takes the next argument as well: with null here the handler
    // gets an empty value and the next argument is read as an option.
    const char* value;
    // The first line must make sense alone, since ParseOptions quotes just that line when the
    // value is left out.
    const char* help;  // lines separated by \n
    // A plain function pointer, so the lambdas in the table cannot capture: whatever a handler
    // learns has to go into `options`. It returns false only after setting `error`. `option` is
    // the argument as typed, for use in messages.
    bool (*handle)(const std::string& option, const std::string& value, Options& options, std::string& error);
    bool path = false;
};
// Gives the bare true at the end of a table entry a readable name; entries without it keep the
// default, false.
constexpr bool kPath = true;

// `path` as --paths-from's `folder` gives it: a relative path is taken from
// there; an absolute one (/a, \a, C:\a) and - (the standard output) stay.
std::string FromFolder(const std::string& folder, const std::string& path) {
    // A colon in second place counts as absolute whatever follows it, so a drive-relative C:a
    // stays as it is too.
    bool absolute = !path.empty() && (path[0] == '/' || path[0] == '\\' || (path.size() > 1 && path[1] == ':'));
    if (folder.empty() || path.empty() || absolute || path == "-") return path;
    char last = folder.back();
    // A slash is added only where the folder does not end in one: "D:\in" and "a.song" give
    // "D:\in/a.song", while "D:\in\" gives "D:\in\a.song". Windows takes both kinds of slash in
    // one path.
    return folder + (last == '/' || last == '\\' ? "" : "/") + path;
}

// The order here is the order of the list in --help; lookup does not depend on it. An option that
// can be given several times has a handler that appends to a vector, while the others assign, so
// their last use wins. A new entry appears in the option list by itself, but the synopsis at the
// top of UsageText is written by hand.
const OptionSpec kOptions[] = {
    {"--dll", "PATH", "the machine library (default Gear/Generators/Glintwheel.dll)",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.dllPath = value;
         return true;
     }, kPath},
    {"--info", nullptr, "print the machine's description and exit",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         options.showInfo = true;
         return true;
     }},
    {"--set", "NAME=VALUE",
     "a parameter's value on the first tick, in hexadecimal as songs and the\n"
     "window show it (0x before it allowed), e.g. Red=80 or Param1=03E8",
     [](const std::string&, const std::string& value, Options& options, std::string& error) {
         // Settings are collected in the order given, and a name given twice is kept twice.
         ParameterSetting setting;
         if (!ParseSetting(value, setting, error)) return false;
         options.settings.push_back(setting);
         return true;
     }},
    {"--video", "SETTING", "fullscreen, windowed, 16, 32, 640x480, 800x600, 1024x768 or 1280x1024",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         // The value is kept as typed and checked against the machine's own Video submenu in
         // ResolveStartCommands. The fields set below are a second reading of it for code that
         // needs the mode itself, such as CheckRenderOptions, which refuses a render in full
         // screen.
         options.startChoices.push_back({true, value});
         if (value == "fullscreen" || value == "windowed") options.videoFullscreen = value == "fullscreen";
         // Only sizes hold an x: "640x480" sets 640 and 480, while "16" or "windowed" leaves the
         // size alone. A text with an x that is no size is accepted here and refused later, when
         // no Video item matches it.
         if (value.find('x') != std::string::npos)
             std::sscanf(value.c_str(), "%dx%d", &options.videoWidth, &options.videoHeight);
         return true;
     }},
    {"--command", "NAME", "display or about, issued at start, after every --video setting",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         // false marks a command of the main menu, as opposed to an item of the Video submenu.
         options.startChoices.push_back({false, value});
         return true;
     }},
    {"--exit-with-display", nullptr, "end when the display window closes",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         options.exitWithDisplay = true;
         return true;
     }},
    {"--tick-ms", "N", "the tick length in milliseconds without a song (default 119)",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseCount(option, value, 1, 10000, "milliseconds", options.tickMs, error);
     }},
    {"--song", "FILE",
     "play the song at its tempo, one row a tick, from the top again at its end;\n"
     "a song saved by the host plays one Glintwheel's part and repeats its loop",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.songPath = value;
         return true;
     }, kPath},
    {"--machine", "NAME", "the Glintwheel of the host's song to play (default: the first)",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.machineName = value;
         return true;
     }},
    {"--list", nullptr,
     "print the host's song: tempo, length, loop, machines, and each\n"
     "Glintwheel's patterns and sequence; then end",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         options.listSong = true;
         return true;
     }},
    {"--convert", "OUT.song", "write the song's part in the player's own format, then end",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.convertPath = value;
         return true;
     }, kPath},
    {"--scene-seconds", "N", "play only the first N seconds of each scene of the song",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseCount(option, value, 1, 3600, "seconds", options.sceneSeconds, error);
     }},
    {"--frames", "N", "end after N frames of the display",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseCount(option, value, 1, 1000000000, "frames", options.frameLimit, error);
     }},
    {"--capture", "DIR", "write frames of the display as PNG files into DIR",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.captureDir = value;
         return true;
     }, kPath},
    {"--capture-every", "K", "only every K-th frame (default 1)",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseCount(option, value, 1, 1000000, "frames", options.captureEvery, error);
     }},
    {"--contact-sheet", "FILE",
     "write one PNG with a frame from the middle of each scene of the song,\n"
     "then end",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.contactSheetPath = value;
         return true;
     }, kPath},
    {"--stats", nullptr, "print frame and tick timings at the end",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         options.showStats = true;
         return true;
     }},
    {"--record", "FILE", "write every tick played (the song's and the window's values) as a song file",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.recordPath = value;
         return true;
     }, kPath},
    {"--overwrite", nullptr,
     "let the outputs (--record, --convert, --bake, --tick-log, --contact-sheet,\n"
     "--capture, --render) replace existing files, each once the new one is whole",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         options.overwrite = true;
         return true;
     }},
    {"--audio", "WAV",
     "play the WAV file on the sound device; the ticks follow its play position,\n"
     "so the picture keeps with the sound (without a device: in silence, timed alike);\n"
     "read and analysed for the --react rules before anything plays",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.audioPath = value;
         return true;
     }, kPath},
    {"--audio-name", "NAME", "the name messages give the --audio file (a script's WAV: the file it was made from)",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.audioName = value;
         return true;
     }},
    {"--av-offset", "MS",
     "play the picture MS milliseconds later than the sound (negative: sooner), for\n"
     "a projector or a sound system that adds its own delay; -1000 to 1000 (the\n"
     "field beside the sound's meters changes it while it plays)",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         // Read here and not through ParseCount, because ParseNumber refuses a sign and a negative
         // offset has a meaning of its own. Base 10 only, so no hex form.
         char* end = nullptr;
         errno = 0;
         long ms = std::strtol(value.c_str(), &end, 10);
         if (value.empty() || errno != 0 || *end != '\0' || std::labs(ms) > sound::kMostAvOffsetMs) {
             error = option + " needs a whole number of milliseconds from -" + std::to_string(sound::kMostAvOffsetMs) +
                     " to " + std::to_string(sound::kMostAvOffsetMs) + ", not " + value;
             return false;
         }
         options.avOffsetMs = static_cast<int>(ms);
         return true;
     }},
    {"--tick-log", "FILE",
     "write a line per tick: its number, the moment it was due and the moment it\n"
     "played on the song's clock, and the performance counter then, in seconds",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.tickLogPath = value;
         return true;
     }, kPath},
    {"--render", "DIR",
     "draw the song into DIR/frame-000000.png, frame-000001.png, ...: frame K shows\n"
     "the machine after the ticks due by K x 20 ms (50 frames a second of song\n"
     "time, however long each takes to draw), then end; - instead of DIR writes\n"
     "the frames to stdout as raw BGRA pixels, for a video encoder",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.renderTarget = value;
         return true;
     }, kPath},
    {"--seconds", "N", "the render's length in seconds (default: the song's rows once)",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseSeconds(option, value, options.renderSeconds, error);
     }},
    {"--max-seconds", "N", "render the song's length, but at most N seconds",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         return ParseSeconds(option, value, options.renderMaxSeconds, error);
     }},
    {"--render-pixels", "FORMAT",
     "what --render - writes: bgra (the default) or yuv420p (I420, BT.601 limited\n"
     "range, as an H.264 encoder takes it: 1.5 bytes a pixel instead of 4)",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         if (value != "bgra" && value != "yuv420p") {
             error = option + " is bgra or yuv420p, not " + value;
             return false;
         }
         // Assigned for both formats, so a later bgra takes back an earlier yuv420p.
         options.renderYuv420 = value == "yuv420p";
         return true;
     }},
    {"--react", "RULE",
     "make a parameter follow the --audio sound: PARAM=FEATURE[:LOW-HIGH], values\n"
     "in hexadecimal, the parameter's range if left out; FEATURE is one of those\n"
     "below: a level mapped onto LOW-HIGH, or an event, on which a trigger fires,\n"
     "Mode steps to the next scene of the range and another parameter is HIGH on\n"
     "its tick. E.g. Red=level:00-FE, Trigger1=onset, Mode=beat:01-06. Repeat for\n"
     "more parameters",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         // Kept as text: what the rule names belongs to the machine's description, which is not
         // loaded yet.
         options.reactRules.push_back(value);
         return true;
     }},
    {"--react-file", "FILE", "rules as --react takes them, one a line, # starts a comment",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.reactFiles.push_back(value);
         return true;
     }, kPath},
    {"--bake", "OUT.song",
     "write the song with the rules' values in its cells, one row a tick up to\n"
     "the sound's end (the song repeating as it plays), then end; without a\n"
     "--song, a tick every --tick-ms with only the reacting cells set",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         options.bakePath = value;
         return true;
     }, kPath},
    {"--bake-tick", "MS",
     "the bake's rows MS milliseconds apart instead of the song's ticks, each with\n"
     "the rules' values at its moment and the song's rows since the one before;\n"
     "MS is a tick some tempo gives exactly, such as 10, 20 or 25",
     [](const std::string& option, const std::string& value, Options& options, std::string& error) {
         if (!ParseCount(option, value, 1, 10000, "milliseconds", options.bakeTickMs, error)) return false;
         // A song stores a tempo and not a tick length, so the milliseconds must survive the way
         // there and back: 20 ms becomes 0.02 s, NearestTempo picks a tempo, and TickSeconds of
         // that tempo must give 0.02 again. The comparison allows kSameMoment because the two are
         // floating-point results that need not be bit for bit equal.
         Tempo tempo = NearestTempo(options.bakeTickMs / 1000.0);
         if (std::fabs(TickSeconds(tempo) - options.bakeTickMs / 1000.0) <= kSameMoment) return true;
         error = option + " " + value + ": no tempo has ticks of " + value +
                 " ms, and a song writes its tick as a tempo; 10, 20 or 25 have";
         return false;
     }},
    {"--paths-from", "DIR",
     "take the relative paths of the options after it from DIR instead of the\n"
     "working directory (a script's: the folder it was started in)",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         // Works from its place on the command line onwards: paths before it have already been
         // stored as given, and a second one replaces the first for what follows. It is not marked
         // kPath itself, so a second relative folder is not joined to the first.
         options.pathsFrom = value;
         return true;
     }},
    {"--help-command", "TEXT", "what a bad command line points to for the options (default glintwheel-host --help)",
     [](const std::string&, const std::string& value, Options& options, std::string&) {
         // Should come before the other options: when a later argument is refused, the caller
         // still reads this field from the partly filled `options` to say where help is found.
         options.helpCommand = value;
         return true;
     }},
    {"--help", nullptr, "show this text",
     [](const std::string&, const std::string&, Options& options, std::string&) {
         // Sets a flag and does not stop the parsing: later arguments and the checks on
         // combinations still run, and the text is printed only if they pass.
         options.showHelp = true;
         return true;
     }},
};

// The result points into the static table, so it stays valid; null means no such option. Names are
// matched whole and with their case: abbreviations and --name=value forms are not found.
const OptionSpec* FindOption(const std::string& name) {
    for (const OptionSpec& option : kOptions)
        if (name == option.name) return &option;
    return nullptr;
}

// A render makes its own frames from a song, in a window of its chosen size.
bool CheckRenderOptions(const Options& options, std::string& error) {
    // "-" is a render target too, so an empty target means no render was asked for. ParseSeconds
    // refuses 0, which is why a length above 0 shows that the option was given.
    if (options.renderTarget.empty()) {
        if (options.renderSeconds > 0 || options.renderMaxSeconds > 0) {
            error = "--seconds and --max-seconds need a --render";
            return false;
        }
        return true;
    }
    // The first case that applies supplies the message; with several conflicts the user sees them
    // one run at a time.
    if (options.songPath.empty()) {
        error = "--render needs a --song: the frames show the song";
    } else if (options.renderYuv420 && options.renderTarget != "-") {
        error = "--render-pixels yuv420p is for the frames on stdout, --render -";
    } else if (options.videoFullscreen) {
        error = "--render draws into a window: --video fullscreen cannot be used with it";
    } else if (options.frameLimit > 0 || !options.captureDir.empty() || !options.contactSheetPath.empty() ||
               options.exitWithDisplay) {
        error = "--render makes its own frames and ends by itself: --frames, --capture, --contact-sheet and "
                "--exit-with-display cannot be used with it";
    }
    // Success is read off `error` itself, so it must be empty on entry. ParseOptions never clears
    // it: its caller has to pass an empty string.
    return error.empty();
}

// "a, b and c".
std::string Listed(const std::vector<std::string>& names) {
    std::string list;
    // With three names the separators are "", ", " and " and ": the last name is the one where i +
    // 1 equals the size. Two names give "a and b", one stands alone, and none gives an empty
    // string, which ResolveStartCommands tests for.
    for (size_t i = 0; i < names.size(); ++i) list += (i == 0 ? "" : i + 1 < names.size() ? ", " : " and ") + names[i];
    return list;
}

// What `choice` could have been, as the machine's menu and Video submenu label them.
std::string KnownChoices(const StartChoice& choice, const std::vector<host::MenuEntry>& entries,
                         const std::vector<host::SubMenuItem>& videoItems) {
    // Lists just what ResolveStartCommands would accept: separators cannot be chosen, and a menu
    // entry with subMenu of 0 or more opens a submenu and issues no command.
    std::vector<std::string> names;
    if (choice.videoItem) {
        for (const host::SubMenuItem& item : videoItems)
            if (!item.separator) names.push_back(host::ShortChoice(item.label));
    } else {
        for (const host::MenuEntry& entry : entries)
            if (entry.subMenu < 0) names.push_back(host::ShortChoice(entry.label));
    }
    return Listed(names);
}

// The rules and the bake follow a sound; the bake ends the run by itself.
bool CheckSoundOptions(const Options& options, std::string& error) {
    // Rules may come from either option or both. A file counts by being named; its contents are
    // not read here.
    bool reacting = !options.reactRules.empty() || !options.reactFiles.empty();
    bool baking = !options.bakePath.empty();
    // Comes first, so the checks below can take it that a bake or a rule has a sound to follow. If
    // both are given without one, the message names the rules.
    if ((reacting || baking) && options.audioPath.empty()) {
        error = std::string(reacting ? "--react and --react-file need" : "--bake needs") +
                " an --audio: the rules follow its sound";
        return false;
    }
    // An offset of 0 is the same as none, so --av-offset 0 passes even without a sound. A bake or
    // a render has no live playback for the picture to be shifted against.
    if (options.avOffsetMs != 0 && (options.audioPath.empty() || baking || !options.renderTarget.empty())) {
        error = "--av-offset needs an --audio played live: it moves the picture against the sound heard";
        return false;
    }
    if (baking && !reacting) {
        error = "--bake needs a --react or --react-file: it writes the rules' values";
        return false;
    }
    // ParseCount lets no value below 1 into bakeTickMs, so anything above 0 means --bake-tick was
    // given.
    if (options.bakeTickMs > 0 && !baking) {
        error = "--bake-tick needs a --bake: it sets the baked rows' tick";
        return false;
    }
    // Run tests for the list and the conversion before the bake, and for the bake before the
    // render, so without this refusal one of the two would be dropped in silence.
    if (baking && (options.listSong || !options.convertPath.empty() || !options.renderTarget.empty())) {
        error = "--bake ends the run by itself: --list, --convert and --render cannot be used with it";
        return false;
    }
    return true;
}

}  // namespace

// Fills `options` as it goes: after a failure it holds what came before the refused argument, and
// the caller relies on that for helpCommand. The combination checks after the loop do not depend
// on the order in which options were given.
bool ParseOptions(const std::vector<std::string>& arguments, Options& options, std::string& error) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const OptionSpec* option = FindOption(argument == "-h" ? "--help" : argument);
        if (!option) {
            error = "unknown option " + argument;
            return false;
        }
        std::string value;
        // The next argument is taken as the value whatever it looks like, which lets --av-offset
        // have a negative number and --render a lone -. It also means that "--song --list" names a
        // file called --list.
        if (option->value) {
            if (i + 1 >= arguments.size()) {
                // What the value is, as --help says it first: the choices of --video, for one.
                std::string help = option->help;
                // For --video the message reads "--video needs a value: SETTING, fullscreen,
                // windowed, 16, ...". In a one-line help find returns npos, and substr then takes
                // the whole text.
                error = argument + " needs a value: " + option->value + ", " + help.substr(0, help.find('\n'));
                return false;
            }
            value = arguments[++i];
            // Joined before the handler runs, so every path stored in `options` is already final.
            if (option->path) value = FromFolder(options.pathsFrom, value);
        }
        if (!option->handle(argument, value, options, error)) return false;
    }
    // These options only make sense with a song file. Just the first pair spells out its type; the
    // braced ones after it take the same.
    for (auto [given, option] : {std::pair{!options.machineName.empty(), "--machine"},
                                 {options.listSong, "--list"}, {!options.convertPath.empty(), "--convert"}}) {
        if (given && options.songPath.empty()) {
            error = std::string(option) + " needs a --song";
            return false;
        }
    }
    if (!options.audioName.empty() && options.audioPath.empty()) {
        error = "--audio-name needs an --audio: it names that file";
        return false;
    }
    // Filled in after the loop because --audio may come after --audio-name or without it. The
    // default is the path after --paths-from was applied, so messages show the file that is really
    // opened.
    if (options.audioName.empty()) options.audioName = options.audioPath;
    // The options that create files, matching the list in the message below; a new output option
    // belongs in both. A render to stdout has no file to replace, so --render - with --overwrite
    // and no other output is refused.
    bool writes = !options.recordPath.empty() || !options.convertPath.empty() || !options.bakePath.empty() ||
                  !options.tickLogPath.empty() || !options.contactSheetPath.empty() || !options.captureDir.empty() ||
                  (!options.renderTarget.empty() && options.renderTarget != "-");
    if (options.overwrite && !writes) {
        error = "--overwrite needs an output to replace: --record, --convert, --bake, --tick-log, --contact-sheet, "
                "--capture or --render DIR";
        return false;
    }
    if (options.listSong && !options.convertPath.empty()) {
        error = "--list and --convert each end the run: give one of them";
        return false;
    }
    if (options.sceneSeconds > 0 && options.songPath.empty()) {
        error = "--scene-seconds needs a --song";
        return false;
    }
    if (!options.contactSheetPath.empty() && options.songPath.empty()) {
        error = "--contact-sheet needs a --song: the sheet shows one frame of each of its scenes";
        return false;
    }
    // The sound check goes first, so a bake combined with a render is reported as the bake's
    // conflict.
    if (!CheckSoundOptions(options, error)) return false;
    return CheckRenderOptions(options, error);
}

// Needs a loaded library, as both the menu and the Video submenu come from the machine. On failure
// startCommands may already hold the choices before the unknown one, so it is meaningful only
// after true.
bool ResolveStartCommands(const host::MachineLibrary& library, Options& options, std::string& error) {
    std::vector<host::MenuEntry> entries = host::MenuEntries(library.Description());
    std::vector<host::SubMenuItem> videoItems;
    bool video = std::any_of(options.startChoices.begin(), options.startChoices.end(),
                             [](const StartChoice& choice) { return choice.videoItem; });
    // The submenu is asked for only if a --video was given. Otherwise videoItems stays empty and
    // unread, since commands are looked up in `entries`.
    if (video) videoItems = host::AskSubMenu(library, "Video");
    // The Video items before the commands, whatever the order they were given
    // in: a display opened at start opens as they chose, as after choosing
    // them in the menu.
    std::vector<StartChoice> choices = options.startChoices;
    // Stable, so each group keeps its own order: "--command display --video windowed --video 32"
    // becomes windowed, 32, display. It works on a copy, and startChoices keeps the order of the
    // command line.
    std::stable_partition(choices.begin(), choices.end(), [](const StartChoice& choice) { return choice.videoItem; });
    // Makes the result depend on startChoices alone, so a second call does not issue the commands
    // twice.
    options.startCommands.clear();
    for (const StartChoice& choice : choices) {
        // One lookup is made and the other pointer stays null, so a Video item given to --command
        // is not found by way of the submenu, nor a command given to --video.
        const host::MenuEntry* entry = choice.videoItem ? nullptr : host::FindEntry(entries, choice.name);
        const host::SubMenuItem* item = choice.videoItem ? host::FindItem(videoItems, choice.name) : nullptr;
        // An entry that only opens a submenu is found by name but has no command to issue; it
        // falls through to the error like an unknown name.
        if (entry && entry->subMenu < 0) {
            options.startCommands.push_back(entry->command);
        } else if (item) {
            options.startCommands.push_back(item->command);
        } else {
            std::string known = KnownChoices(choice, entries, videoItems);
            error = std::string("unknown ") + (choice.videoItem ? "--video" : "--command") + " value " + choice.name +
                    (known.empty() ? "" : ": it is one of " + known);
            return false;
        }
    }
    return true;
}

// The synopsis is fixed text and does not follow the option table, so a new or renamed option must
// be entered in it by hand; the list below it is built from the table.
std::string UsageText() {
    std::string text =
        "usage: glintwheel-host [--dll PATH] [--info] [--set NAME=VALUE]... [--video SETTING]...\n"
        "                       [--command display|about]... [--exit-with-display] [--tick-ms N]\n"
        "                       [--song FILE [--machine NAME] [--list] [--convert OUT.song] [--scene-seconds N]]\n"
        "                       [--frames N] [--capture DIR [--capture-every K]]\n"
        "                       [--contact-sheet FILE] [--stats] [--record FILE] [--help]\n"
        "                       [--tick-log FILE] [--overwrite]\n"
        "                       [--audio WAV [--audio-name NAME] [--av-offset MS] [--react RULE]...\n"
        "                        [--react-file FILE]... [--bake OUT.song [--bake-tick MS]]]\n"
        "                       [--paths-from DIR] [--help-command TEXT]\n"
        "       glintwheel-host --song FILE --render DIR|- [--render-pixels FORMAT] [--seconds N] [--max-seconds N]\n"
        "                       [--video WxH] [--stats] [--audio WAV [--react RULE]... [--react-file FILE]...]\n"
        "                       [--record FILE] [--overwrite]\n"
        "\n";
    // Each option's name and placeholder, then its help lines from column 24.
    const std::string indent(24, ' ');
    for (const OptionSpec& option : kOptions) {
        std::string synopsis = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
        // Pads to column 24 but leaves at least two spaces: "  --dll PATH" is 12 characters long
        // and gets 12 spaces, while "  --render-pixels FORMAT" is already 24 long and gets 2, so
        // its help starts a little further right.
        text += synopsis + std::string(std::max(indent.size(), synopsis.size() + 2) - synopsis.size(), ' ');
        // Copied character by character so that each line break in the help is followed by the
        // indent, which keeps continuation lines under the first.
        for (const char* line = option.help; *line; ++line) {
            text += *line;
            if (*line == '\n') text += indent;
        }
        text += '\n';
    }
    text += "\nThe sound's features, for --react:\n";
    for (const sound::FeatureSpec& feature : sound::kFeatureSpecs) {
        std::string name = std::string("  ") + feature.name;
        // Unlike the options above, this has no minimum gap and the subtraction is unsigned: with
        // its two leading spaces a feature's name must stay within 24 characters.
        text += name + std::string(indent.size() - name.size(), ' ') + feature.meaning +
                (feature.level ? " (a level, 0 to 1)\n" : " (an event)\n");
    }
    // The 50 frames a second in the example match the 20 ms between frames that --render uses
    // (1000 / 20). The exit codes are the numbers main returns from ExitCode, so this text has to
    // change along with them.
    return text +
           "\n"
           "Rendered frames become a video with ffmpeg (ffmpeg.org), for example:\n"
           "  ffmpeg -framerate 50 -i DIR\\frame-%06d.png [-i sound.wav -c:a aac] -c:v libx264 -pix_fmt yuv420p "
           "out.mp4\n"
           "\n"
           "Exit codes: 0 done, 1 failure, 2 bad command line, 3 broken song or no part to play.\n";
}

// Appends one index and value per setting, in the order given, so a parameter set twice yields two
// entries. `values` is not cleared, and after a failure it still holds the settings before the
// refused one.
bool ResolveSettings(const std::vector<ParameterSetting>& settings, const host::MachineDescription& description,
                     std::vector<ParameterValue>& values, std::string& error) {
    const std::vector<host::Parameter> parameters = host::ParametersOf(description);
    for (const ParameterSetting& setting : settings) {
        int index = host::IndexOf(parameters, setting.name);
        if (index < 0) {
            error = "the machine has no parameter " + setting.name;
            return false;
        }
        // The parameter's range, which leaves out its no-value mark: a value
        // the host delivers as "nothing new" would be taken and do nothing.
        const host::Parameter& parameter = parameters[index];
        bool isSwitch = parameter.IsSwitch();
        int32_t lowest = parameter.Lowest();
        int32_t highest = parameter.Highest();
        if (!parameter.Takes(setting.value)) {
            // Two hex digits a byte, so the message shows values at the parameter's width: a
            // one-byte parameter reads like 0x80, a two-byte one like 0x03E8.
            int digits = 2 * host::ValueBytes(parameter.type);
            auto hex = [digits](int32_t value) { return "0x" + HexValue(value, digits); };
            error = "--set " + setting.name + "=" + hex(setting.value) + ": " + setting.name +
                    (isSwitch ? " is 0 or 1" : " takes " + hex(lowest) + " to " + hex(highest));
            // The no-value mark gets an extra word because it fits the parameter's type, and its
            // refusal would look arbitrary next to the range alone.
            if (setting.value == parameter.noValue) error += "; " + hex(parameter.noValue) + " means no value";
            return false;
        }
        values.push_back({index, setting.value});
    }
    return true;
}

}  // namespace player
