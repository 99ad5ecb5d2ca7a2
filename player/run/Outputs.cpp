/*
 * Decides what a run may write and where. WriteRulesFor gathers the run's inputs and the overwrite
 * choice into the rules that the writers are also given, so CheckOutputs judges each path by the
 * same ones. CheckOutputs also compares the outputs with each other, which the rules for a single
 * path cannot do, and stops at the first refusal.
 */
#include "player/run/Outputs.h"

#include <windows.h>

#include <vector>

#include "player/capture/Capture.h"

namespace player {
namespace {

// An output of the run and the option that names it.
struct Output {
    const char* option;
    std::string path;
    // Chooses the check: CheckFrameFolder for a folder, CheckTarget for a single file.
    bool folderOfFrames;
};

// The path in full, in one case: two spellings of one file the run is about to make.
std::string FullPath(const std::string& path) {
    char full[MAX_PATH] = {};
    if (!GetFullPathNameA(path.c_str(), sizeof full, full, nullptr)) return path;
    // Windows file names normally ignore case, so "Out.song" and ".\out.song" must compare equal.
    // The result serves for comparing only; messages show the path as typed.
    CharLowerA(full);
    return full;
}

}  // namespace

files::WriteRules WriteRulesFor(const Options& options) {
    files::WriteRules rules;
    rules.existing = options.overwrite ? files::Existing::Replace : files::Existing::Keep;
    // Each input is added with its option's name; those that may be absent are added only when
    // given.
    rules.inputs.Add("--dll", options.dllPath);
    if (!options.songPath.empty()) rules.inputs.Add("--song", options.songPath);
    if (!options.audioPath.empty()) rules.inputs.Add("--audio", options.audioPath);
    for (const std::string& file : options.reactFiles) rules.inputs.Add("--react-file", file);
    return rules;
}

bool CheckOutputs(const Options& options, std::string& error) {
    const Output named[] = {
        {"--convert", options.convertPath, false},
        {"--bake", options.bakePath, false},
        {"--record", options.recordPath, false},
        {"--tick-log", options.tickLogPath, false},
        {"--contact-sheet", options.contactSheetPath, false},
        {"--capture", options.captureDir, true},
        {"--render", options.renderTarget == "-" ? "" : options.renderTarget, true},
    };
    const files::WriteRules rules = WriteRulesFor(options);
    std::vector<const Output*> checked;
    for (const Output& output : named) {
        // An option that was not given, or a render to stdout, which the table above turns into an
        // empty path.
        if (output.path.empty()) continue;
        // Comparing with the earlier outputs only is enough to meet each pair once, and puts the
        // option listed first in the table first in the message.
        for (const Output* before : checked) {
            if (FullPath(before->path) == FullPath(output.path)) {
                error = output.path + " is written by both " + before->option + " and " + output.option +
                        ": name two files";
                return false;
            }
        }
        checked.push_back(&output);
        bool may = output.folderOfFrames ? CheckFrameFolder(output.path, rules, error)
                                         : files::CheckTarget(output.path, rules, error);
        if (!may) return false;
    }
    return true;
}

}  // namespace player
