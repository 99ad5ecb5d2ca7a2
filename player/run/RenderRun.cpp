#include "player/capture/Capture.h"
#include "player/host/MachineMenu.h"
#include "player/render/Renderer.h"
#include "player/run/FromOptions.h"
#include "player/run/Runs.h"
#include "player/run/Session.h"

namespace player {

ExitCode RunRender(const Options& options, const host::MachineLibrary& library, const Song& song,
                   const std::vector<ParameterValue>& firstValues, SoundReaction& listening) {
    std::string error;
    if (options.renderTarget != "-" && !MakeFolder(options.renderTarget, error)) return Fail(error);
    if (song.rows.empty()) return Fail(options.songPath + ": the song has no rows to render", ExitCode::BrokenSong);
    // Song time instead of a tick thread: the render plays the ticks due by each frame.
    Session session(library, options, song, listening);
    if (ExitCode opened = session.Open(firstValues); opened != ExitCode::Done) return opened;
    session.Ticks().PlayUntil(0);  // the first tick comes before the start commands, as in a play
    session.IssueStartCommands();
    const host::MenuEntry* display = host::FindEntry(host::MenuEntries(library.Description()), "Display");
    if (!display) return Fail("the machine has no Display command to draw the song with");
    session.Machine().Command(display->command);
    ExitCode rendered = RenderFrames(session.Ticks(), RenderSettingsFor(options, song));
    // A --record take that failed on the way said why when it did; it fails the run too.
    session.Take().Stop();
    return session.Take().Look().error.empty() ? rendered : ExitCode::Failure;
}

}  // namespace player
