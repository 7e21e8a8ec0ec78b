/*
 * Kills a writer process at random moments, run after run, over one vault, and compares what a
 * vault scan finds with what the writer's journal says was done. A model of paths and digests
 * carries over between runs: finished journal steps move it forward, the scan is held against it,
 * and it is then replaced by what was found. The journal is read only once the writer is dead, so
 * nothing changes while the two are compared.
 */
#include <chrono>
#include <map>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "host/app.h"
#include "reliability/crash_journal.h"
#include "reliability/reliability_runs.h"
#include "support/child_process.h"
#include "support/temp_app.h"
#include "vault/vault_commands.h"

namespace orvane::testing {

namespace {

using Files = std::map<std::string, std::string>; // vault-relative path to content digest

// Finds the writer beside the running test binary through the /proc/self/exe link, so the current
// directory does not matter.
std::filesystem::path writer_path()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "vault_crash_writer";
}

// Works on its own copy, so the caller keeps the state before the step as well. For W and A the
// second field is a digest, but for R it is the new path: {a: d1} after "R a b" becomes {b: d1}. A
// rename of an unknown path changes nothing.
Files after_step(Files files, JournalStep const& step)
{
    if (step.kind == 'W' || step.kind == 'A') {
        files[step.first] = step.second;
    } else if (step.kind == 'R' && files.contains(step.first)) {
        files[step.second] = files[step.first];
        files.erase(step.first);
    }
    return files;
}

// How many paths hold something other than what they should.
int differences(Files const& actual, Files const& expected)
{
    int count = 0;
    for (auto const& [rel, digest] : expected)
        count += !actual.contains(rel) || actual.at(rel) != digest;
    // Only paths nobody expected are added here, so a wrong digest counts once, while a file found
    // under another name counts twice: once missing, once extra.
    for (auto const& [rel, digest] : actual)
        count += !expected.contains(rel);
    return count;
}

std::string describe(Files const& files)
{
    std::string text;
    for (auto const& [rel, digest] : files)
        text += "  " + rel + " " + digest + "\n";
    return text;
}

}

// A writer killed at random moments leaves every file whole, old or new, and scans show no part file.
TEST(CrashSafety, KilledWriterLeavesEveryFileWhole)
{
    auto settings = reliability_runs(12);
    SCOPED_TRACE(settings.describe());
    ASSERT_TRUE(std::filesystem::exists(writer_path())) << writer_path() << " is not built";
    TempApp vault;
    auto const journal = (vault.base() / "journal").string();
    std::mt19937_64 random(settings.seed);
    std::uniform_int_distribution<int> kill_after_ms(0, 60);

    Files model;
    size_t offset = 0;
    int lost_or_torn = 0;
    for (int run = 0; run < settings.runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        {
            // Each run gets its own seed, yet the same settings repeat it: seed 5 in run 2 gives
            // 5000017.
            ChildProcess writer(writer_path(),
                { { "HOME", vault.base().string() }, { "XDG_DATA_HOME", (vault.base() / "data").string() },
                    { "XDG_CONFIG_HOME", (vault.base() / "config").string() }, { "ORVANE_CRASH_JOURNAL", journal },
                    { "ORVANE_CRASH_SEED", std::to_string(settings.seed * 1000003ull + static_cast<unsigned>(run)) } });
            ASSERT_TRUE(writer.started());
            auto ready = writer.read_line(std::chrono::seconds(30));
            // The random delay starts only after this line, so slow startup does not use it up.
            ASSERT_TRUE(ready && ready->starts_with("ready")) << (ready ? *ready : "no answer") << "\n" << writer.standard_error();
            std::this_thread::sleep_for(std::chrono::milliseconds(kill_after_ms(random)));
        } // SIGKILL, then reaped.

        auto steps = read_journal(journal, offset);
        for (auto const& step : steps) {
            if (step.end == JournalStep::End::Failed)
                ADD_FAILURE() << step.kind << " " << step.first << " failed: " << step.failure;
            if (step.end == JournalStep::End::Done)
                model = after_step(model, step);
        }

        auto scanned = vault::vault_scan(vault.app());
        ASSERT_TRUE(scanned) << scanned.error().message;
        Files actual;
        for (auto const& entry : *scanned) {
            auto rel = entry["rel"].get<std::string>();
            EXPECT_FALSE(rel.ends_with(".part")) << rel;
            actual[rel] = content_digest(read_file(vault.vault() / rel));
        }

        // The step the kill interrupted may have happened or not, but only whole.
        int missed = differences(actual, model);
        // Only the last step can have been cut off. If it was writing a new digest over an old
        // one, finding the new one gives 1 difference from the model but 0 from the finished
        // state, so the smaller count passes. A torn file matches neither and still counts.
        if (missed && !steps.empty() && steps.back().end == JournalStep::End::Running) {
            auto finished = after_step(model, steps.back());
            missed = std::min(missed, differences(actual, finished));
        }
        EXPECT_EQ(missed, 0) << "expected:\n" << describe(model) << "found:\n" << describe(actual);
        lost_or_torn += missed;
        // The next writer starts from what is really on disk, and a loss already counted is not
        // counted again.
        model = actual;
    }
    print_figure("crash_safety_files_lost_or_torn", lost_or_torn, "files");
}

}
