// The player's command line: what each option gives, and the errors.
#include <gtest/gtest.h>

#include <algorithm>

#include "common/FramePeriod.h"
#include "player/Options.h"
#include "player/host/MachineHost.h"

namespace {

// The start commands are found by label in the built machine's menu: the
// Video items come first, so that a display opened at start opens as they
// chose, and each kind keeps its order.
TEST(OptionsTest, StartCommandsAreTheVideoItemsThenTheCommandsEachInTheirOrder) {
    // The path is relative, so the test has to run from the folder that holds Gear. ASSERT ends
    // the test here if the load fails, since the steps below need the machine's menu.
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    player::Options options;
    // Parsing only keeps the words after --video and --command. It has no library to look them up
    // in, so the menu items become numbers in the separate ResolveStartCommands step, which has to
    // come after it.
    ASSERT_TRUE(player::ParseOptions({"--video", "1024x768", "--video", "32", "--command", "display", "--video",
                                      "fullscreen", "--command", "about", "--exit-with-display", "--set",
                                      "Red=0x80", "--set", "Param1=FFFE", "--tick-ms", "20"},
                                     options, error))
        << error;
    ASSERT_TRUE(player::ResolveStartCommands(library, options, error)) << error;
    // Given in the order 1024x768, 32, display, fullscreen, about: the three video items move to
    // the front as 264, 260, 256, then display (1) and about (2) follow. Neither group is sorted
    // by number.
    EXPECT_EQ(options.startCommands, (std::vector<int32_t>{264, 260, 256, 1, 2}));
    EXPECT_TRUE(options.exitWithDisplay);
    EXPECT_EQ(options.tickMs, 20);
    // The count is asserted before the elements are read, so a lost setting ends the test instead
    // of indexing past the end.
    ASSERT_EQ(options.settings.size(), 2u);
    EXPECT_EQ(options.settings[0].name, "Red");
    EXPECT_EQ(options.settings[0].value, 0x80);
    EXPECT_EQ(options.settings[1].value, 0xFFFE);
}

// --set takes a value in hexadecimal, as songs, the window and the host show it, 0x before it or not.
TEST(OptionsTest, SetTakesItsValueInHexadecimal) {
    // The parser has no machine description, so it takes 0x1FFFFFF for Red although that is far
    // beyond what the parameter holds; the range is checked later, in ResolveSettings. Seven
    // digits are the longest value here, and leading zeros are dropped: 03E8 gives 0x3E8, which is
    // 1000.
    const std::pair<const char*, int32_t> taken[] = {
        {"Red=80", 0x80}, {"Red=FE", 0xFE}, {"Red=fe", 0xFE}, {"Red=0x80", 0x80}, {"Red=0X1f", 0x1F},
        {"Param1=03E8", 0x3E8}, {"Param1=FFFE", 0xFFFE}, {"Mode=0", 0}, {"Red=0x0", 0}, {"Red=1FFFFFF", 0x1FFFFFF},
    };
    for (const auto& [text, value] : taken) {
        // A new Options for each text, because every --set adds an entry to settings and the count
        // below expects exactly one.
        player::Options options;
        std::string error;
        ASSERT_TRUE(player::ParseOptions({"--set", text}, options, error)) << text << ": " << error;
        ASSERT_EQ(options.settings.size(), 1u);
        // The expected name is whatever stands before the equals sign: for "Red=80" find gives 3,
        // and the first three characters are "Red".
        EXPECT_EQ(options.settings[0].name, std::string(text).substr(0, std::string(text).find('=')));
        EXPECT_EQ(options.settings[0].value, value) << text;
    }
    // Signs, a leading blank and trailing characters are among what the strtol family would accept
    // or stop at quietly, so the parser has to hold the whole text to hexadecimal digits. A sign
    // is refused after the 0x as well, and so is a prefix with no digits behind it. The last text
    // has eight digits, one more than the longest accepted above.
    for (const char* text : {"Red", "=80", "Red=", "Red=0x", "Red=-1", "Red=+1", "Red=12g", "Red= 80", "Red=8.0",
                             "Red=0x-1", "Red=12345678"}) {
        player::Options options;
        std::string error;
        EXPECT_FALSE(player::ParseOptions({"--set", text}, options, error)) << text;
        // The whole message is compared, and it ends with the argument exactly as it was given.
        EXPECT_EQ(error, std::string("--set needs NAME=VALUE with a hexadecimal value (0x before it allowed), not ") +
                             text);
    }
    const std::string usage = player::UsageText();
    // Cuts the --set entry out of the help, from its own line up to the --video line. This relies
    // on --set standing before --video; if the --set line were missing, substr would throw instead
    // of failing the check.
    const std::string help = usage.substr(usage.find("  --set "), usage.find("  --video ") - usage.find("  --set "));
    EXPECT_NE(help.find("in hexadecimal"), std::string::npos) << help;
}

// One command line holds all of these options, so the test also shows that they can be given
// together. --scene-seconds and --contact-sheet are accepted only because a --song is there.
TEST(OptionsTest, TheRunOptionsAreKept) {
    player::Options options;
    std::string error;
    ASSERT_TRUE(player::ParseOptions({"--song", "demo.song", "--scene-seconds", "3", "--frames", "500", "--capture",
                                      "frames", "--capture-every", "0x10", "--contact-sheet", "sheet.png", "--stats"},
                                     options, error))
        << error;
    EXPECT_EQ(options.songPath, "demo.song");
    EXPECT_EQ(options.sceneSeconds, 3);
    EXPECT_EQ(options.frameLimit, 500u);
    EXPECT_EQ(options.captureDir, "frames");
    // Counts take a 0x prefix too: 0x10 is 16. Without the prefix they are decimal, as 500 is
    // above, unlike the values of --set.
    EXPECT_EQ(options.captureEvery, 16u);
    EXPECT_EQ(options.contactSheetPath, "sheet.png");
    EXPECT_TRUE(options.showStats);
    // The first pair spells out its type because the bare braces after it have none to deduce
    // from. A value may start with a minus or a plus here, and "-250" is read as the value, not as
    // another option. 1000 is the largest offset taken; 1001 is refused in the table of bad
    // arguments. Each pass parses into the same options, so a later offset replaces the earlier
    // one.
    for (auto [given, ms] : {std::pair{"-250", -250}, {"1000", 1000}, {"+40", 40}}) {
        ASSERT_TRUE(player::ParseOptions({"--audio", "a.wav", "--av-offset", given}, options, error)) << error;
        EXPECT_EQ(options.avOffsetMs, ms) << given;
    }
}

TEST(OptionsTest, TheHostSongOptionsAreKept) {
    player::Options options;
    std::string error;
    ASSERT_TRUE(player::ParseOptions({"--song", "a.bmx", "--machine", "Glint 2 ", "--convert", "a.song"}, options,
                                     error))
        << error;
    // The blank at the end of the name is kept; trimming it would give a different name.
    EXPECT_EQ(options.machineName, "Glint 2 ");
    EXPECT_EQ(options.convertPath, "a.song");
    EXPECT_FALSE(options.listSong);
    // The listing gets its own Options and command line, since --list and --convert are refused
    // together. Here --list stands before the --song it needs, so that need can't be judged until
    // the whole line has been read.
    player::Options listing;
    ASSERT_TRUE(player::ParseOptions({"--list", "--song", "a.bmx"}, listing, error)) << error;
    EXPECT_TRUE(listing.listSong);
}

// Under a script the player runs in the installed tree: --paths-from takes
// the relative paths of the options after it from the user's folder, every
// option that names a file or folder alike; absolute ones, the standard
// output and the values that are no paths stay as given.
TEST(OptionsTest, PathsFromTakesTheRelativePathsAfterItFromItsFolder) {
    player::Options options;
    std::string error;
    // The second --song replaces the first. The machine name has a slash in it and still must not
    // be joined to the folder, so the choice goes by the option and not by how the value looks. A
    // drive letter and a leading backslash both count as absolute, next to the plain slash.
    ASSERT_TRUE(player::ParseOptions(
                    {"--song", "before.song", "--paths-from", "/home/user/work", "--dll", "my/Glintwheel.dll",
                     "--song", "take.song", "--machine", "a/b", "--capture", "frames", "--contact-sheet",
                     "/abs/sheet.png", "--record", "rec.song", "--audio", "sound.wav", "--tick-log", "C:\\ticks.txt",
                     "--react-file", "../rules.txt", "--bake", "\\baked.song", "--react", "Red=level"},
                    options, error))
        << error;
    EXPECT_EQ(options.dllPath, "/home/user/work/my/Glintwheel.dll");
    EXPECT_EQ(options.songPath, "/home/user/work/take.song");
    EXPECT_EQ(options.machineName, "a/b");
    EXPECT_EQ(options.captureDir, "/home/user/work/frames");
    EXPECT_EQ(options.contactSheetPath, "/abs/sheet.png");
    EXPECT_EQ(options.recordPath, "/home/user/work/rec.song");
    EXPECT_EQ(options.audioPath, "/home/user/work/sound.wav");
    EXPECT_EQ(options.audioName, options.audioPath);  // messages name the file as the player reads it
    EXPECT_EQ(options.tickLogPath, "C:\\ticks.txt");
    // The path is joined as text: the ".." stays in it and is not folded away.
    EXPECT_EQ(options.reactFiles, std::vector<std::string>{"/home/user/work/../rules.txt"});
    EXPECT_EQ(options.bakePath, "\\baked.song");
    player::Options rendering;
    ASSERT_TRUE(player::ParseOptions({"--tick-log", "ticks.txt", "--paths-from", "C:\\work\\", "--song", "in.song",
                                      "--render", "-"},
                                     rendering, error))
        << error;
    EXPECT_EQ(rendering.tickLogPath, "ticks.txt");  // before --paths-from
    // This folder already ends in a separator, so none is added, while /home/user/work above got a
    // slash.
    EXPECT_EQ(rendering.songPath, "C:\\work\\in.song");
    EXPECT_EQ(rendering.renderTarget, "-");
}

// A script names the sound it converted as the user gave it, and points a
// bad command line to its own --help.
TEST(OptionsTest, AScriptNamesTheSoundAndItsHelp) {
    player::Options options;
    std::string error;
    ASSERT_TRUE(player::ParseOptions({"--help-command", "play.sh --help", "--audio", "/build/play-x.wav",
                                      "--audio-name", "take.mp3"},
                                     options, error))
        << error;
    EXPECT_EQ(options.audioName, "take.mp3");
    EXPECT_EQ(options.helpCommand, "play.sh --help");
    // A default Options names the host's own help, which is what holds when no --help-command is
    // given.
    EXPECT_EQ(player::Options().helpCommand, "glintwheel-host --help");
    player::Options unnamed;
    // Without --audio-name the name is the --audio path itself, as the --paths-from test checks.
    // The name alone has no file to stand for, so it is an error.
    EXPECT_FALSE(player::ParseOptions({"--audio-name", "take.mp3"}, unnamed, error));
    EXPECT_EQ(error, "--audio-name needs an --audio: it names that file");
}

// With --render the --video values give the size and the window state of the picture. The last of
// fullscreen and windowed counts, so this line passes, while a render left at fullscreen is
// refused in the table of bad arguments.
TEST(OptionsTest, ARenderKeepsItsTargetLengthAndSize) {
    player::Options options;
    std::string error;
    ASSERT_TRUE(player::ParseOptions({"--song", "demo.song", "--video", "fullscreen", "--video", "1280x1024",
                                      "--video", "windowed", "--render", "-", "--seconds", "2.5", "--max-seconds",
                                      "100", "--stats"},
                                     options, error))
        << error;
    EXPECT_EQ(options.renderTarget, "-");
    // The length may be a fraction. 2.5 is exact in binary, so comparing for equality is sound.
    EXPECT_EQ(options.renderSeconds, 2.5);
    EXPECT_EQ(options.renderMaxSeconds, 100);
    EXPECT_EQ(options.videoWidth, 1280);
    EXPECT_EQ(options.videoHeight, 1024);
    EXPECT_FALSE(options.videoFullscreen);
}

TEST(OptionsTest, BadArgumentsAreRefusedWithAReason) {
    struct Case {
        std::vector<std::string> arguments;
        const char* reason;
    };
    // A reason may be just the start of its message, enough to tell which rule refused the line.
    // Some rows fix the order of the checks: --bake-tick 0 and 7 complain about the number
    // although there is no --bake, while 20 is a good number and so gets as far as the missing
    // --bake. --overwrite with --render - is refused because the standard output is no file to
    // replace.
    const Case cases[] = {
        {{"--command"}, "--command needs a value"},
        {{"--tick-ms", "0"}, "--tick-ms needs"},
        {{"--frames", "0"}, "--frames needs a number of frames from 1"},
        {{"--capture-every", "x"}, "--capture-every needs a number of frames from 1"},
        {{"--song", "a.song", "--scene-seconds", "0"}, "--scene-seconds needs a number of seconds from 1"},
        {{"--scene-seconds", "3"}, "--scene-seconds needs a --song"},
        {{"--contact-sheet", "sheet.png"}, "--contact-sheet needs a --song"},
        {{"--machine", "Glint"}, "--machine needs a --song"},
        {{"--list"}, "--list needs a --song"},
        {{"--convert", "a.song"}, "--convert needs a --song"},
        {{"--overwrite"}, "--overwrite needs an output to replace"},
        {{"--song", "a.song", "--render", "-", "--overwrite"}, "--overwrite needs an output to replace"},
        {{"--song", "a.bmx", "--list", "--convert", "a.song"}, "--list and --convert each end the run"},
        {{"--machine"}, "--machine needs a value"},
        {{"--capture"}, "--capture needs a value"},
        {{"--bogus"}, "unknown option --bogus"},
        {{"--render", "-"}, "--render needs a --song"},
        {{"--song", "a.song", "--render", "-", "--video", "fullscreen"}, "--render draws into a window"},
        {{"--song", "a.song", "--render", "-", "--capture", "frames"}, "--render makes its own frames"},
        {{"--song", "a.song", "--render", "-", "--frames", "5"}, "--render makes its own frames"},
        {{"--song", "a.song", "--seconds", "2"}, "--seconds and --max-seconds need a --render"},
        {{"--song", "a.song", "--render", "-", "--seconds", "0"}, "--seconds needs a number of seconds above 0"},
        {{"--song", "a.song", "--render", "-", "--max-seconds", "2s"}, "--max-seconds needs a number of seconds"},
        {{"--react", "Red=level"}, "--react and --react-file need an --audio"},
        {{"--react-file", "rules.txt"}, "--react and --react-file need an --audio"},
        {{"--bake", "out.song"}, "--bake needs an --audio"},
        {{"--audio", "a.wav", "--bake", "out.song"}, "--bake needs a --react or --react-file"},
        {{"--song", "a.song", "--audio", "a.wav", "--react", "Red=bass", "--bake", "o.song", "--render", "-"},
         "--bake ends the run by itself"},
        {{"--audio", "a.wav", "--av-offset", "1001"}, "--av-offset needs a whole number of milliseconds from -1000"},
        {{"--audio", "a.wav", "--av-offset", "40ms"}, "--av-offset needs a whole number of milliseconds"},
        {{"--audio", "a.wav", "--av-offset", ""}, "--av-offset needs a whole number of milliseconds"},
        {{"--av-offset", "40"}, "--av-offset needs an --audio played live"},
        {{"--song", "a.song", "--audio", "a.wav", "--render", "-", "--av-offset", "-40"},
         "--av-offset needs an --audio played live"},
        {{"--audio", "a.wav", "--react", "Red=bass", "--bake-tick", "20"}, "--bake-tick needs a --bake"},
        {{"--bake-tick", "0"}, "--bake-tick needs a number of milliseconds from 1 to 10000"},
        {{"--bake-tick", "7"}, "--bake-tick 7: no tempo has ticks of 7 ms"},
    };
    for (const Case& c : cases) {
        player::Options options;
        std::string error;
        EXPECT_FALSE(player::ParseOptions(c.arguments, options, error)) << c.arguments[0];
        // rfind with position 0 can match only at the very start, so 0 means the message begins
        // with the reason and anything else gives npos.
        EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
    }
}

// Each option line of the help names an option the parser takes, and names it
// once; every option of the synopsis has its line.
TEST(OptionsTest, TheHelpListsEachOptionOnce) {
    const std::string usage = player::UsageText();
    std::vector<std::string> listed;
    // An option line is a newline, two blanks and the dashes; lines indented further don't match.
    // With line at the newline, line + 3 is the first dash and the name runs to the next blank, so
    // "\n  --set NAME" gives "--set". A name in the help therefore needs a blank right after it,
    // or the cut would run on into the next line.
    for (size_t line = usage.find("\n  --"); line != std::string::npos; line = usage.find("\n  --", line + 1))
        listed.push_back(usage.substr(line + 3, usage.find(' ', line + 3) - line - 3));
    for (const std::string& name : listed) {
        EXPECT_EQ(std::count(listed.begin(), listed.end(), name), 1) << name;
        player::Options options;
        std::string error;
        // The result is ignored on purpose. Many options fail when given alone, for want of a
        // value or of another option; only the "unknown option" message would show that the parser
        // doesn't know the name.
        player::ParseOptions({name}, options, error);
        EXPECT_EQ(error.find("unknown option"), std::string::npos) << name << ": " << error;
    }
    // The synopsis is everything before the first empty line of the help.
    const std::string synopsis = usage.substr(0, usage.find("\n\n"));
    for (size_t at = synopsis.find("--"); at != std::string::npos; at = synopsis.find("--", at + 2)) {
        // A name ends at a blank, a closing bracket or a line end, so "[--list]" gives "--list".
        // The search goes on from at + 2, past the dashes just found.
        std::string name = synopsis.substr(at, synopsis.find_first_of(" ]\n", at) - at);
        EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
    }
}

// Every --video value --help names is an item of the machine's Video submenu,
// and what the menu does not hold is refused.
// Without a song the ticks come at the host's default tempo, and --help says so.
TEST(OptionsTest, TheDefaultTickIsTheHostsDefaultTempos) {
    const player::Options options;
    EXPECT_EQ(options.tickMs, 119);
    const std::string said = "(default " + std::to_string(options.tickMs) + ")";
    EXPECT_NE(player::UsageText().find(said), std::string::npos) << said;
    // NearestTempo takes the tick length in seconds: 119 ms becomes 0.119. The tick is kept in
    // whole milliseconds, so this checks that the rounded length still leads back to the default
    // tempo.
    EXPECT_EQ(player::NearestTempo(options.tickMs / 1000.0), player::kHostDefaultTempo);
}

// --help's render lines name the display's frame period and rate.
TEST(OptionsTest, TheHelpSaysTheFramePeriod) {
    const std::string usage = player::UsageText();
    // Both texts are built from the shared constants, so help text with a fixed number in it fails
    // once they change. The blank after the frame rate keeps a longer number that starts with the
    // same digits from matching.
    for (const std::string& said : {"K x " + std::to_string(kFramePeriodMs) + " ms (" +
                                        std::to_string(kFramesPerSecond) + " frames a second",
                                    "-framerate " + std::to_string(kFramesPerSecond) + " "})
        EXPECT_NE(usage.find(said), std::string::npos) << said << "\n" << usage;
}

TEST(OptionsTest, StartChoicesAreTheMachinesMenuItems) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    // The numbers come out in the order given, not sorted: about before display gives 2, 1.
    // Fullscreen and windowed both stay in the list, one command each, unlike videoFullscreen,
    // where the later one wins.
    const std::pair<std::vector<std::string>, std::vector<int32_t>> found[] = {
        {{"--video", "fullscreen", "--video", "windowed", "--video", "16", "--video", "32"}, {256, 257, 259, 260}},
        {{"--video", "640x480", "--video", "800x600", "--video", "1024x768", "--video", "1280x1024"},
         {262, 263, 264, 265}},
        {{"--command", "about", "--command", "display"}, {2, 1}},
    };
    for (const auto& [arguments, commands] : found) {
        player::Options options;
        ASSERT_TRUE(player::ParseOptions(arguments, options, error)) << error;
        ASSERT_TRUE(player::ResolveStartCommands(library, options, error)) << error;
        EXPECT_EQ(options.startCommands, commands) << arguments[1];
    }
    // Each refusal lists the values there are, from the machine's own menu.
    const std::string videoItems =
        ": it is one of fullscreen, windowed, 16, 32, 640x480, 800x600, 1024x768 and 1280x1024";
    const std::string commands = ": it is one of display and about";
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--video", "2048x1536"}, "unknown --video value 2048x1536" + videoItems},
        {{"--video", "--------"}, "unknown --video value --------" + videoItems},
        {{"--video", "bit"}, "unknown --video value bit" + videoItems},
        {{"--command", "play"}, "unknown --command value play" + commands},
        {{"--command", "video"}, "unknown --command value video" + commands},
    };
    for (const auto& [arguments, reason] : refused) {
        player::Options options;
        // The parser accepts all of these values, even one made only of dashes. The refusal has to
        // come from ResolveStartCommands, which has the menu to compare them with.
        ASSERT_TRUE(player::ParseOptions(arguments, options, error)) << error;
        EXPECT_FALSE(player::ResolveStartCommands(library, options, error)) << arguments[1];
        EXPECT_EQ(error, reason);
    }
}

// ResolveSettings turns names into parameter indices and checks each value against the machine's
// description, which the parser can't do.
TEST(OptionsTest, SettingsResolveAgainstTheDescription) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    std::vector<player::ParameterValue> values;
    ASSERT_TRUE(player::ResolveSettings({{"Mode", 4}, {"Param1", 0xFFFE}, {"Blue", 254}, {"Trigger2", 1}},
                                        library.Description(), values, error))
        << error;
    ASSERT_EQ(values.size(), 4u);
    // The results keep the order of the settings, not that of the parameters: Blue (15) comes
    // before Trigger2 (10). 0xFFFE and 254 (0xFE) are the highest values that Param1 and Blue
    // take, one below the no-value mark.
    EXPECT_EQ(values[0].index, 0);
    EXPECT_EQ(values[1].index, 1);
    EXPECT_EQ(values[2].index, 15);
    EXPECT_EQ(values[2].value, 254);
    EXPECT_EQ(values[3].index, 10);

    // A no-value mark would be taken and deliver nothing: it is refused with the range, as a value too wide is.
    const struct {
        // Names are matched by case, so red is unknown although Red exists. The messages pad
        // numbers to the parameter's width, two digits or four: 5 is shown as 0x05, while 0x1FF
        // and 0x10000 keep their extra digit. The "means no value" part appears only for the mark
        // itself, not for other values out of range.
        player::ParameterSetting setting;
        const char* error;
    } refused[] = {
        {{"red", 1}, "the machine has no parameter red"},
        {{"Red", 0xFF}, "--set Red=0xFF: Red takes 0x00 to 0xFE; 0xFF means no value"},
        {{"Red", 0x1FF}, "--set Red=0x1FF: Red takes 0x00 to 0xFE"},
        {{"Param1", 0xFFFF}, "--set Param1=0xFFFF: Param1 takes 0x0000 to 0xFFFE; 0xFFFF means no value"},
        {{"Param2", 0x10000}, "--set Param2=0x10000: Param2 takes 0x0000 to 0xFFFE"},
        {{"Trigger1", 0xFF}, "--set Trigger1=0xFF: Trigger1 is 0 or 1; 0xFF means no value"},
        {{"Trigger1", 5}, "--set Trigger1=0x05: Trigger1 is 0 or 1"},
    };
    for (const auto& [setting, expected] : refused) {
        // Both are shared by all rows, so they are emptied first; a message left from the row
        // before can't be taken for this one's.
        values.clear();
        error.clear();
        EXPECT_FALSE(player::ResolveSettings({setting}, library.Description(), values, error)) << setting.name;
        EXPECT_EQ(error, expected);
    }
}

}  // namespace
