// Where the tick thread meets the UI thread, and the writer thread that
// writes what the ticks leave for files: TickExchange and what it guards.
// While the ticks run, the threads share nothing else.
//
// Who writes what, on which thread; all of it under the exchange's one lock:
//
// - the changes by hand waiting for the next song tick: written by the panel,
//   its keys and the snapshots (UI thread, Change); taken by that tick (the
//   tick thread, Deliver).
// - the values in force: written by every tick (Deliver); read by the panel
//   and the snapshots (UI thread, ValuesInForce).
// - where the play is and what the sound does: the song ticks played, the
//   song's row last played, the features the last of the reaction's ticks
//   read and the hits and beats counted: written by every tick (Played); read
//   by the status bar, the frames and the meters (UI thread, Position and
//   Features).
// - what the ticks leave for the writer thread, in a ring of kWaitingTicks
//   slots made before the first tick: each tick's Tick time and tick log line,
//   and the take's row: left by every tick while a writer thread is attached
//   (Played); taken by the writer thread, all that wait at once, when it
//   wakes (TakeLeft), and written without the lock.
// - the picture's offset against the sound: set by --av-offset and the
//   meters' field (UI thread, SetAvOffsetMs); read by the tick thread's clock
//   (AvOffsetMs).
// - the take: started and stopped by the UI thread (StartTake, StopTake), its
//   rows counted by the writer thread (TakeWrote), which ends it when its file
//   fails (TakeFailed); read by every tick (Played: whether it leaves a row,
//   and the first one whole) and by the window (UI thread, TakeLook).
//
// The lock is held while a few values or one row are copied (the writer
// thread copies the rows waiting, one or two at its wake-ups): never across a
// Tick, a file's writing, closing or renaming, or a dialog. So a tick waits
// at most for such a copy, and allocates nothing. Nor does it wait for the
// writer thread, nor wake it but when the ring is half full: a tick that
// finds the ring full leaves nothing, and the take it would have written to
// stops, saying why.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "player/song/Song.h"
#include "player/sound/SoundFeatures.h"
#include "player/transport/Performance.h"
#include "player/transport/Tick.h"

namespace player {

// Where the playing is: the song ticks played so far and the song's row last played.
struct PlayPosition {
    uint64_t ticks = 0;
    size_t row = 0;
};

// The sound as the ticks last read it, for the meters.
struct FeatureReading {
    sound::SoundFeatures latest;
    std::array<uint64_t, sound::kFeatureCount> happened{};  // each event's count since the start, by Feature
};

// What a tick did, for the exchange to keep and to leave for the writer thread.
struct TickDone {
    const sound::SoundFeatures* features = nullptr;  // the features read, on the reaction's ticks
    const SongRow* row = nullptr;  // the row a take writes on this tick, at `tempo`; null: none
    Tempo tempo;
    double played = 0;     // the run's clock when it played
    int64_t counter = 0;   // the performance counter then
    double tickMs = 0;     // how long the machine's Tick took
};

// A tick as the writer thread gets it.
struct LeftTick {
    uint64_t number = 0;
    double due = 0, played = 0;
    int64_t counter = 0;
    double tickMs = 0;
    bool forTake = false;  // `row` is the take's, at `tempo`
    SongRow row;
    Tempo tempo;
};

// The take as the window shows it.
struct TakeStatus {
    bool recording = false;
    std::string path;   // the file of the latest take
    size_t ticks = 0;   // the rows in it
    std::string error;  // why the latest take stopped by itself or kept its unfinished name; empty if neither
};

class TickExchange {
public:
    // The ticks one ring holds for the writer thread: 40 s of the reaction's 20 ms ticks.
    static constexpr size_t kWaitingTicks = 2048;

    // Every parameter starts at its default, a trigger off.
    explicit TickExchange(const host::MachineDescription& description);
    ~TickExchange();
    TickExchange(const TickExchange&) = delete;
    TickExchange& operator=(const TickExchange&) = delete;

    // UI thread: the changes by hand, and what the window shows.
    void Change(int index, int32_t value);
    std::vector<int32_t> ValuesInForce() const;
    PlayPosition Position() const;
    FeatureReading Features() const;
    TakeStatus TakeLook() const;
    // How much later than the sound the picture plays, in milliseconds; set
    // on the UI thread, read by the tick thread's clock.
    void SetAvOffsetMs(int milliseconds);
    int AvOffsetMs() const;

    // Tick thread: the tick's row, as Performance::Deliver makes it, before the machine gets it.
    void Deliver(SongRow& row, bool handChanges);
    // Tick thread, once the tick has played.
    void Played(const Tick& tick, const TickDone& done);

    // The writer thread, attached from its start to its end: ticks are left
    // for it only while it is. It wakes every kWriterWakeMs, or at once when
    // `wake` is set: by a tick that finds the ring half full, and by
    // WaitUntilWritten.
    static constexpr DWORD kWriterWakeMs = 50;
    void AttachWriter(bool attached);
    HANDLE WakeEvent() const { return wake_; }
    // Every tick waiting, oldest first, copied into `into` (whose slots it
    // reuses); then, once they are written, Written.
    void TakeLeft(std::vector<LeftTick>& into);
    void Written(size_t ticks);
    // Any thread but the writer's: returns once every tick left so far is written.
    void WaitUntilWritten() const;

    // UI thread: a take starts with the next tick that writes a row, its first
    // row holding every value in force; or it stops, and no more rows are left for it.
    void StartTake(const std::string& path);
    void StopTake(const std::string& error);
    // Writer thread: the take's file has `rows` rows; or it failed, and the take stops.
    void TakeWrote(size_t rows);
    void TakeFailed(const std::string& error);

private:
    mutable std::mutex lock_;
    Performance hands_;
    PlayPosition position_;
    FeatureReading features_;
    int avOffsetMs_ = 0;
    bool writerAttached_ = false;
    std::vector<LeftTick> ring_;  // kWaitingTicks, each row made once
    size_t first_ = 0, waiting_ = 0;
    uint64_t leftTotal_ = 0, writtenTotal_ = 0;
    bool takeRows_ = false;  // the ticks leave rows for the take
    bool wholeRowNext_ = false;
    TakeStatus take_;
    HANDLE wake_;
};

}  // namespace player
