// A tick allocates nothing on the thread that plays it, whatever it goes to:
// the machine, a take, the tick log, the meters, the rules and the changes by
// hand. The writer thread writes the take and the log; the tick only leaves
// their lines in the exchange.
#include <gtest/gtest.h>

#include "player/react/ReactRules.h"
#include "player/transport/TickWriter.h"
#include "player/transport/Transport.h"
#include "testsupport/AllocationCount.h"
#include "testsupport/Files.h"
#include "testsupport/SoundInMemory.h"
#include "testsupport/SoundSignals.h"

namespace player {
namespace {

TEST(TickAllocations, ATickAllocatesNothingWhereverItGoes) {
    host::MachineLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load("Gear/Generators/Glintwheel.dll", error)) << error;
    const host::MachineDescription& description = library.Description();
    host::HostCallbacks callbacks;
    host::HostedMachine machine(library, callbacks);
    machine.Init();

    // The demo's tempo, a row that sets the swarm, and kicks under four rules on the reaction's 20 ms ticks.
    Song song;
    song.tempo = {120, 4};
    song.rows.assign(4, SongRow(16));
    song.rows[0][0] = 1;
    song.rows[0][1] = 0x100;
    std::mt19937 random(4);
    std::vector<double> beats;
    sound::testing::Sound sound = sound::testing::Silence(12);
    AddHits(sound, sound::testing::Pulse(120, 12, {}, {}, beats), random);
    sound::SoundAnalysis analysis = sound::testing::Analyse(sound);
    std::vector<react::RuleText> texts;
    for (const char* rule : {"Red=level:00-FE", "Trigger1=onset", "Mode=beat:01-06", "Param5=bass:00-FE"})
        texts.push_back({"--react", rule});
    std::vector<std::string> errors;
    react::Reaction reaction(react::ParseRules(texts, description, errors));
    ASSERT_TRUE(errors.empty());

    ScratchFile takeFile("allocation-take.song"), logFile("allocation-ticks.txt");
    TickExchange exchange(description);
    Recording take(host::ParametersOf(description), "the allocation test", exchange);
    TickLog log;
    files::WriteRules replacing;
    replacing.existing = files::Existing::Replace;
    ASSERT_TRUE(log.Open(logFile.path, replacing, error)) << error;
    ASSERT_TRUE(take.Start(takeFile.path, Recording::Existing::Replace, error)) << error;
    TickWriter writer(exchange, take, &log);
    TickSchedule schedule(song);
    schedule.ReactEvery(NearestTempo(0.02));
    TickPipeline pipeline(&song, description.numGlobalParameters, &analysis, reaction, exchange,
                          schedule.ReactionTempo(), {&machine, nullptr});
    Transport transport(schedule, pipeline);

    // The count sees an allocation: this program's operator new is the counting one.
    CountAllocations(true);
    std::vector<double> seen(1);
    CountAllocations(false);
    ASSERT_EQ(AllocationsCounted(), seen.size());
    uint64_t counted = 0;
    for (int frame = 0; frame < 500; ++frame) {
        if (frame % 7 == 0) exchange.Change(13, frame % 0xFE);  // a hand on Green
        uint64_t before = schedule.Next().number;
        CountAllocations(true);
        transport.PlayUntil(frame * 0.02);
        CountAllocations(false);
        counted += schedule.Next().number - before;
    }
    EXPECT_EQ(counted, 560u);  // 500 of the reaction's, 80 of the song's, 20 of them both
    EXPECT_EQ(AllocationsCounted(), 1u);  // none since
    take.Stop();
    EXPECT_EQ(take.Look().ticks, 500u);
    EXPECT_EQ(take.Look().error, "");
    machine.Delete();
}

}  // namespace
}  // namespace player
