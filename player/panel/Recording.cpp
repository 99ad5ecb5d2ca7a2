/*
 * Carries a take from Start through one Write per tick to its end, which comes from Stop, the
 * destructor or a failed write. A non-null writer_ is what marks a take as running, and both ways
 * of ending go through Finish before clearing it. File work on a running take happens under
 * writeLock_, while lock_ is taken inside it just long enough to update the status.
 */
#include "player/panel/Recording.h"

#include <cstdio>
#include <ctime>

#include <windows.h>

#include "player/report/Report.h"

namespace player {
namespace {

std::string UtcNow() {
    std::time_t now = std::time(nullptr);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", std::gmtime(&now));
    return text;
}

}  // namespace

Recording::Recording(std::vector<SongColumn> columns, std::string source, const Performance& performance)
    : columns_(std::move(columns)), source_(std::move(source)), performance_(performance) {}

Recording::~Recording() { Stop(); }

std::string UnfinishedTakePath(const std::string& path) { return path + ".partial"; }

bool Recording::Start(const std::string& path, Existing existing, std::string& error) {
    DWORD found = GetFileAttributesA(path.c_str());
    if (found != INVALID_FILE_ATTRIBUTES && (found & FILE_ATTRIBUTE_DIRECTORY)) {
        error = path + " is a folder: a take is written to a file";
        return false;
    }
    if (found != INVALID_FILE_ATTRIBUTES && existing == Existing::Keep) {
        error = path + " exists and is kept: --overwrite replaces it";
        return false;
    }
    std::string unfinished = UnfinishedTakePath(path);
    if (GetFileAttributesA(unfinished.c_str()) != INVALID_FILE_ATTRIBUTES) {
        error = unfinished + " holds a take that never ended and is kept: move it away to record to " + path;
        return false;
    }
    // The writer stays local until Open succeeds, so a failed start leaves the members and the
    // status as they were. Creating the file before taking writeLock_ also spares the tick thread
    // that wait.
    auto writer = std::make_unique<SongWriter>(columns_);
    // The first row's tempo comes with it; this one is never written.
    const Tempo placeholder = kHostDefaultTempo;
    if (!writer->Open(unfinished, placeholder, {std::string("Recorded by ") + kProgramName + " on " + UtcNow(), "from " + source_},
                      error))
        return false;
    std::lock_guard<std::mutex> writing(writeLock_);
    writer_ = std::move(writer);
    path_ = path;
    replaces_ = existing == Existing::Replace;
    std::lock_guard<std::mutex> hold(lock_);
    status_ = {true, path, 0, ""};
    return true;
}

void Recording::Stop() {
    std::lock_guard<std::mutex> writing(writeLock_);
    // Makes a second Stop harmless, such as the destructor's after an explicit one, and keeps the
    // error of a take that had already stopped by itself.
    if (!writer_) return;
    std::string error = Finish(*writer_);
    writer_.reset();
    if (!error.empty()) Report("the recording ended: " + error);
    std::lock_guard<std::mutex> hold(lock_);
    status_.recording = false;
    status_.error = error;
}

Recording::Status Recording::Look() const {
    std::lock_guard<std::mutex> hold(lock_);
    return status_;
}

void Recording::Write(const SongRow& row, const Tempo& tempo) {
    std::lock_guard<std::mutex> writing(writeLock_);
    if (!writer_) return;
    writer_->ChangeTempo(tempo);
    // The take's first row sets the machine as it stands, whatever was delivered before the take began.
    bool first = writer_->RowsWritten() == 0;
    std::string error;
    // WholeRow takes the Performance's own lock while writeLock_ is held; Performance does not
    // call back into the recording, so the two cannot deadlock. It must follow this tick's
    // NextTick, or the first row would hold the previous tick's values.
    if (writer_->WriteRow(first ? performance_.WholeRow(row) : row, error)) {
        std::lock_guard<std::mutex> hold(lock_);
        status_.ticks = writer_->RowsWritten();
        return;
    }
    std::string unnamed = Finish(*writer_);
    if (!unnamed.empty()) error += "; " + unnamed;
    // With the writer gone, later ticks return at the top. The tick count still stands at the last
    // row that succeeded: if row 101 fails, 100 is reported.
    writer_.reset();
    std::lock_guard<std::mutex> hold(lock_);
    status_.recording = false;
    status_.error = error;
    Report("the recording stopped: " + error + "; the " + std::to_string(status_.ticks) + " ticks before are kept");
}

std::string Recording::Finish(SongWriter& writer) {
    std::string error;
    std::string unfinished = UnfinishedTakePath(path_);
    if (!writer.Close(error)) return error + "; the take is kept as " + unfinished;
    // Without the replace flag the move fails if a file has appeared at the path since Start
    // looked, so that file survives and the take keeps its unfinished name.
    if (MoveFileExA(unfinished.c_str(), path_.c_str(), replaces_ ? MOVEFILE_REPLACE_EXISTING : 0)) return "";
    return "cannot name the take " + path_ + ": " + Win32ErrorText(GetLastError()) + "; it is kept as " + unfinished;
}

}  // namespace player
