/*
 * Turns the command line's rules and sound file into the reaction a run plays through. Rules are
 * parsed first, so a bad one ends the run before the slower reading and analysis of the sound. The
 * analysis is then built inside `loaded`, and the rules are moved in last, once nothing can fail
 * any more.
 */
#include "player/run/SoundReaction.h"

#include <cstdio>
#include <new>

#include "player/sound/WavReader.h"
#include "player/stats/Stopwatch.h"

namespace player {
namespace {

// The --react rules, then the lines of each --react-file.
bool LoadRules(const Options& options, const host::MachineDescription& description,
               std::vector<react::ReactRule>& rules) {
    std::vector<react::RuleText> texts;
    for (const std::string& rule : options.reactRules) texts.push_back({"--react", rule});
    std::vector<std::string> errors;
    for (const std::string& path : options.reactFiles) {
        std::string error;
        if (!react::ReadRuleFile(path, texts, error)) errors.push_back(error);
    }
    // ParseRules adds to the same list as the unreadable files, so one run reports the bad rules
    // and the bad files together.
    rules = react::ParseRules(texts, description, errors);
    ReportErrors(errors);
    return errors.empty();
}

}  // namespace

ExitCode LoadSoundReaction(const Options& options, const host::MachineDescription& description,
                           SoundReaction& loaded) {
    std::vector<react::ReactRule> rules;
    if (!LoadRules(options, description, rules)) return ExitCode::BadCommandLine;
    // Without a sound the rules have still been checked, but `loaded` stays as it was given.
    if (options.audioPath.empty()) return ExitCode::Done;
    sound::WavOpening opened = sound::OpenWav(options.audioPath, options.audioName);
    for (const std::string& note : opened.notes) ReportNote(note);
    ReportReadErrors(opened.errors);
    if (!opened.Ok()) return ExitCode::Failure;
    sound::SoundStream& sound = **opened.value;
    Stopwatch took;
    try {
        // Built in place inside the optional; if the constructor throws, the optional is left
        // empty.
        loaded.analysis.emplace(sound);
    } catch (const std::bad_alloc&) {
        char line[256];
        std::snprintf(line, sizeof line, "the sound is %.1f hours long: its features do not fit in memory",
                      sound.Seconds() / 3600);
        Report(options.audioName + ": " + line);
        return ExitCode::Failure;
    }
    char line[512];
    std::snprintf(line, sizeof line, "%s: %.1f s, %d Hz, %s; analysed in %.2f s: %s, %.1f beats a minute",
                  options.audioName.c_str(), loaded.analysis->Seconds(), sound.SampleRate(),
                  Counted(sound.Channels(), "channel").c_str(), took.Seconds(),
                  Counted(loaded.analysis->OnsetSeconds().size(), "hit").c_str(),
                  loaded.analysis->TempoAt(loaded.analysis->Seconds()));
    // Reported only after the analysis has succeeded, as its figures are read from it.
    Report(line);
    loaded.reaction = react::Reaction(std::move(rules));
    return ExitCode::Done;
}

}  // namespace player
