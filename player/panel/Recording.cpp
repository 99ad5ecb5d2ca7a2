#include "player/panel/Recording.h"

#include <cstdio>
#include <ctime>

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

Recording::Recording(std::vector<SongColumn> columns, std::string source)
    : columns_(std::move(columns)), source_(std::move(source)) {}

bool Recording::Start(const std::string& path, std::string& error) {
    auto writer = std::make_shared<SongWriter>(columns_);
    // The first row's tempo comes with it; this one is never written.
    const Tempo placeholder = kHostDefaultTempo;
    if (!writer->Open(path, placeholder, {"Recorded by glintwheel-host on " + UtcNow(), "from " + source_}, error))
        return false;
    std::lock_guard<std::mutex> hold(lock_);
    writer_ = std::move(writer);
    status_ = {true, path, 0, ""};
    return true;
}

void Recording::Stop() {
    std::shared_ptr<SongWriter> stopped;
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopped.swap(writer_);
        status_.recording = false;
    }
    // A row the tick thread is writing now ends the file; the last owner closes it.
}

Recording::Status Recording::Look() const {
    std::lock_guard<std::mutex> hold(lock_);
    return status_;
}

void Recording::Write(const SongRow& row, const Tempo& tempo) {
    std::shared_ptr<SongWriter> writer;
    {
        std::lock_guard<std::mutex> hold(lock_);
        writer = writer_;
    }
    if (!writer) return;
    writer->ChangeTempo(tempo);
    std::string error;
    bool written = writer->WriteRow(row, error);
    std::lock_guard<std::mutex> hold(lock_);
    if (writer != writer_) return;  // stopped meanwhile
    if (written) {
        status_.ticks = writer->RowsWritten();
        return;
    }
    status_.recording = false;
    status_.error = error;
    writer_.reset();
    Report("the recording stopped: " + error + "; the " + std::to_string(status_.ticks) + " ticks before are kept");
}

}  // namespace player
