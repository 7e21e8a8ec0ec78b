/*
 * Drives SpeechGate with synthetic blocks and checks what it would send. While it is quiet the
 * gate only holds back recent audio; the first voiced block releases that pre-roll together with
 * itself, and later blocks follow as they come. An utterance is committed after 500 ms of silence
 * or 20 seconds of speech. The gate keeps state between ticks, so each case starts with a new one.
 */
#include <string>

#include <gtest/gtest.h>

#include "stt/rt_events.h"
#include "stt/speech_gate.h"

namespace orvane::stt {
namespace {

// Blocks of 100 ms at 24 kHz.
constexpr size_t TICK_SAMPLES = 2400;

std::vector<int16_t> quiet(int16_t value = 50, size_t size = TICK_SAMPLES) { return std::vector<int16_t>(size, value); }
std::vector<int16_t> loud(size_t size = TICK_SAMPLES) { return std::vector<int16_t>(size, 1000); }
std::vector<int16_t> loud_tail()
{
    auto block = quiet();
    std::fill(block.end() - GATE_WINDOW, block.end(), 1000);
    return block;
}

// One word per tick: "-" nothing sent, "A<n>" an append of n samples, "C" a commit.
std::string run(SpeechGate& gate, std::vector<std::vector<int16_t>> const& blocks)
{
    // One tick can both append and commit, which gives a word such as "A2400C".
    std::string trace;
    for (auto const& block : blocks) {
        auto tick = gate.tick(block);
        std::string word = tick.append ? "A" + std::to_string(tick.append->size()) : "";
        if (tick.commit)
            word += "C";
        trace += (trace.empty() ? "" : " ") + (word.empty() ? "-" : word);
    }
    return trace;
}

TEST(SpeechGate, CutsUtterances)
{
    // Five silent ticks of 100 ms end an utterance, and the fifth is still appended before the
    // commit. A12000 is four held blocks plus the voiced one, 4 * 2400 + 2400. Empty ticks advance
    // the silence without an append, so their commit stands alone as "C". A loud block after four
    // silent ones starts the count again.
    struct Case {
        char const* name;
        std::vector<std::vector<int16_t>> blocks;
        char const* trace;
    } const cases[] = {
        { "silence sends nothing", { quiet(), quiet(), quiet(), quiet(), quiet(), quiet() }, "- - - - - -" },
        { "onset carries the full pre-roll", { quiet(), quiet(), quiet(), quiet(), quiet(), loud() }, "- - - - - A12000" },
        { "onset with a short pre-roll", { quiet(), loud() }, "- A4800" },
        { "voiced last window, then 500 ms of silence",
            { quiet(), quiet(), quiet(), quiet(), loud_tail(), quiet(), quiet(), quiet(), quiet(), quiet(), quiet() },
            "- - - - A12000 A2400 A2400 A2400 A2400 A2400C -" },
        { "empty ticks count as silence", { loud(), {}, {}, {}, {}, {}, {} }, "A2400 - - - - C -" },
        { "silence ends only after 500 ms", { loud(), quiet(), quiet(), quiet(), quiet(), loud(), quiet() }, "A2400 A2400 A2400 A2400 A2400 A2400 A2400" },
        { "new utterance after a commit starts a fresh pre-roll", { loud(), {}, {}, {}, {}, {}, quiet(), loud() }, "A2400 - - - - C - A4800" },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.name);
        SpeechGate gate;
        EXPECT_EQ(run(gate, test.blocks), test.trace);
    }
}

TEST(SpeechGate, PreRollKeepsTheLatestFourHundredMilliseconds)
{
    SpeechGate gate;
    // Each block is filled with its tick number, so the released samples show which ticks were
    // kept. The values stay far below the voice threshold.
    for (int16_t tick = 1; tick <= 10; ++tick)
        (void)gate.tick(quiet(tick));
    auto onset = gate.tick(loud());
    ASSERT_TRUE(onset.append);
    ASSERT_EQ(onset.append->size(), PRE_ROLL_LIMIT + TICK_SAMPLES);
    // Ticks 7 to 10, then the loud block.
    EXPECT_EQ(onset.append->front(), 7);
    EXPECT_EQ((*onset.append)[PRE_ROLL_LIMIT - 1], 10);
    EXPECT_EQ(onset.append->back(), 1000);
}

TEST(SpeechGate, ContinuousSpeechIsCommittedEveryTwentySeconds)
{
    SpeechGate gate;
    std::vector<int> commit_ticks;
    size_t appended_after_first_commit = 0;
    // 200 ticks of 100 ms make 20 seconds. Tick 201 shows that speech goes on without a repeat of
    // audio already sent, and the commit at 400 that the count restarts after each commit.
    for (int tick = 1; tick <= 401; ++tick) {
        auto result = gate.tick(loud());
        if (tick == 201)
            appended_after_first_commit = result.append ? result.append->size() : 0;
        if (result.commit)
            commit_ticks.push_back(tick);
    }
    EXPECT_EQ(commit_ticks, (std::vector<int> { 200, 400 }));
    EXPECT_EQ(appended_after_first_commit, TICK_SAMPLES) << "the pre-roll is empty after continuous speech";
}

TEST(SpeechGate, LevelAndVoiceThreshold)
{
    // In the last case the final window holds just 10 and 3000: sqrt((100 + 9000000) / 2) is about
    // 2121. Dividing by a full window's length would give a much lower level.
    struct Case {
        std::vector<int16_t> block;
        Json event;
    } const cases[] = {
        { {}, { { "kind", "level" }, { "rms", 0 }, { "voiced", false } } },
        { quiet(300, 480), { { "kind", "level" }, { "rms", 300 }, { "voiced", true } } },
        // RMS 299.5008: rounds to 300 but stays below the threshold.
        { { 299, 300, 299, 300 }, { { "kind", "level" }, { "rms", 300 }, { "voiced", false } } },
        // The loudest window counts, also a short last one.
        { [] { auto block = quiet(10, 482); block.back() = 3000; return block; }(), { { "kind", "level" }, { "rms", 2121 }, { "voiced", true } } },
    };
    for (auto const& test : cases) {
        SCOPED_TRACE(test.event.dump());
        SpeechGate gate;
        auto tick = gate.tick(test.block);
        EXPECT_EQ(level_event(tick.level), test.event);
        // On a new gate the first tick appends only if it is voiced; otherwise its block is held
        // as pre-roll.
        EXPECT_EQ(tick.append.has_value(), test.event["voiced"].get<bool>());
    }
}

}
}
