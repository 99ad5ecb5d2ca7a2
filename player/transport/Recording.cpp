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

Recording::Recording(std::vector<SongColumn> columns, std::string source, TickExchange& exchange,
                     files::Inputs inputs)
    : columns_(std::move(columns)), source_(std::move(source)), exchange_(exchange), inputs_(std::move(inputs)) {}

Recording::~Recording() { Stop(); }

bool Recording::Start(const std::string& path, Existing existing, std::string& error) {
    Stop();  // a take that stopped by itself ends here, if it has not
    auto writer = std::make_unique<SongWriter>(columns_);
    // A take that fails on the way keeps its ticks under the unfinished name.
    files::WriteRules rules{existing, inputs_, files::Unfinished::Kept};
    // The first row's tempo comes with it; this one is never written.
    const Tempo placeholder = kHostDefaultTempo;
    if (!writer->Open(path, rules, placeholder,
                      {std::string("Recorded by ") + kProgramName + " on " + UtcNow(), "from " + source_}, error))
        return false;
    writer_ = std::move(writer);
    exchange_.StartTake(path);
    return true;
}

void Recording::Stop() {
    exchange_.StopTake("");
    exchange_.WaitUntilWritten();
    if (!writer_) return;
    std::string error;
    writer_->Close(error);
    writer_.reset();
    if (!error.empty()) Report("the recording ended: " + error);
    exchange_.StopTake(error);
}

void Recording::Write(const SongRow& row, const Tempo& tempo) {
    if (!writer_) return;
    writer_->ChangeTempo(tempo);
    std::string error;
    if (writer_->WriteRow(row, error)) {
        exchange_.TakeWrote(writer_->RowsWritten());
        return;
    }
    size_t kept = writer_->RowsWritten();
    // A value the song cannot hold leaves the file whole: it takes its name with the rows before.
    std::string unnamed;
    if (writer_->IsOpen()) writer_->Close(unnamed);
    if (!unnamed.empty()) error += "; " + unnamed;
    writer_.reset();
    exchange_.TakeFailed(error);
    Report("the recording stopped: " + error + "; the " + std::to_string(kept) + " ticks before are kept");
}

}  // namespace player
