#include "player/transport/Recording.h"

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

Recording::Recording(std::vector<SongColumn> columns, std::string source, const Performance& performance,
                     files::Inputs inputs)
    : columns_(std::move(columns)),
      source_(std::move(source)),
      performance_(performance),
      inputs_(std::move(inputs)) {}

Recording::~Recording() { Stop(); }

bool Recording::Start(const std::string& path, Existing existing, std::string& error) {
    auto writer = std::make_unique<SongWriter>(columns_);
    // A take that fails on the way keeps its ticks under the unfinished name.
    files::WriteRules rules{existing, inputs_, files::Unfinished::Kept};
    // The first row's tempo comes with it; this one is never written.
    const Tempo placeholder = kHostDefaultTempo;
    if (!writer->Open(path, rules, placeholder,
                      {std::string("Recorded by ") + kProgramName + " on " + UtcNow(), "from " + source_}, error))
        return false;
    std::lock_guard<std::mutex> writing(writeLock_);
    writer_ = std::move(writer);
    std::lock_guard<std::mutex> hold(lock_);
    status_ = {true, path, 0, ""};
    return true;
}

void Recording::Stop() {
    std::lock_guard<std::mutex> writing(writeLock_);
    if (!writer_) return;
    std::string error;
    writer_->Close(error);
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
    if (writer_->WriteRow(first ? performance_.WholeRow(row) : row, error)) {
        std::lock_guard<std::mutex> hold(lock_);
        status_.ticks = writer_->RowsWritten();
        return;
    }
    // A value the song cannot hold leaves the file whole: it takes its name with the rows before.
    std::string unnamed;
    if (writer_->IsOpen()) writer_->Close(unnamed);
    if (!unnamed.empty()) error += "; " + unnamed;
    writer_.reset();
    std::lock_guard<std::mutex> hold(lock_);
    status_.recording = false;
    status_.error = error;
    Report("the recording stopped: " + error + "; the " + std::to_string(status_.ticks) + " ticks before are kept");
}

}  // namespace player
