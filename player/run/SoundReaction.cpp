#include "player/run/SoundReaction.h"

#include <cstdio>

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
    rules = react::ParseRules(texts, description, errors);
    ReportErrors(errors);
    return errors.empty();
}

}  // namespace

ExitCode LoadSoundReaction(const Options& options, const host::MachineDescription& description,
                           SoundReaction& loaded) {
    std::vector<react::ReactRule> rules;
    if (!LoadRules(options, description, rules)) return ExitCode::BadCommandLine;
    if (options.audioPath.empty()) return ExitCode::Done;
    sound::WavRead read = sound::LoadWav(options.audioPath, options.audioName);
    for (const std::string& note : read.notes) ReportNote(note);
    ReportReadErrors(read.errors);
    if (!read.Ok()) return ExitCode::Failure;
    loaded.sound = std::move(*read.value);
    Stopwatch took;
    loaded.analysis.emplace(*loaded.sound);
    char line[512];
    std::snprintf(line, sizeof line, "%s: %.1f s, %d Hz, %s; analysed in %.2f s: %s, %.1f beats a minute",
                  options.audioName.c_str(), loaded.sound->Seconds(), loaded.sound->sampleRate,
                  Counted(loaded.sound->channels, "channel").c_str(), took.Seconds(),
                  Counted(loaded.analysis->OnsetSeconds().size(), "hit").c_str(),
                  loaded.analysis->TempoAt(loaded.sound->Seconds()));
    Report(line);
    if (!rules.empty())
        loaded.reaction = react::Reaction(std::move(rules), *loaded.analysis, description.numGlobalParameters);
    return ExitCode::Done;
}

}  // namespace player
