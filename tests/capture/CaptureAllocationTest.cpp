/*
 * Checks that delivering audio to a started Capture makes no heap allocation on the delivering
 * thread, with and without a take file. Global operator new is replaced by a version that counts
 * its calls while a thread-local flag is on. allocationsOf resets the counter, turns the flag on
 * around the work and then off, so only that thread's allocations within that span are counted.
 * Clock gaps, a callback larger than a chunk, a dropped callback and the peak reads all run inside
 * the counted span.
 */
#include "capture/Capture.h"

#include "fixtures/TestEnvironment.h"
#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioSystem.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// GCC pairs the inlined new-expressions of this file with the replaced delete below and warns of
// a malloc/delete mismatch that is not there: both sides are ours.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

// Counts the allocations made on this thread while `counting` is on.
thread_local bool counting = false;
// Only a thread whose own counting flag is on adds to this counter.
std::atomic<long> allocations{0};

} // namespace

void* operator new(std::size_t size) {
    if (counting)
        allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, so a zero-size request asks for one byte, which keeps new's
    // result non-null.
    if (void* memory = std::malloc(size == 0 ? 1 : size))
        return memory;
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace tolvane {
namespace {

/** Allocations made by `work` on this thread. */
template <typename Work>
long allocationsOf(Work&& work) {
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

// Guards against a count of zero that would come from the replacement not being used.
TEST(CaptureAllocation, TheCountingWorks) {
    EXPECT_EQ(allocationsOf([] { ::operator delete(::operator new(16)); }), 1);
}

TEST(CaptureAllocation, TheCallbackNeverAllocates) {
    SimAudioSystem sim;
    ScopedAudioSystem scope(sim);
    ManualExecutor executor;
    const AudioObjectID deck =
        sim.addDevice({"deck", "Deck One", AudioTransportType::usb, {{2}, {2}}, {}, 48000, true});
    SimAudioBuffers small({2, 2}, 512);
    SimAudioBuffers large({2, 2}, 40000); // split into chunks
    for (std::size_t frame = 0; frame < 512; ++frame)
        small.setFrame(frame, frame % 48 < 24 ? 0.5f : -0.5f);
    SimAudioBuffers spoiled({2, 2}, 512);
    // The second stream has no data, so the capture drops this callback; the later
    // droppedCallbacks of 1 confirms it.
    spoiled.list().buffers[1].data = nullptr;

    for (const bool withFile : {false, true}) {
        SCOPED_TRACE(withFile ? "with a file" : "without a file");
        const std::optional<std::filesystem::path> file =
            withFile ? std::optional(test::freshFolder() / "take.caf") : std::nullopt;
        Capture capture("deck", std::vector{1, 3}, file, TakeFormat::caf, executor);
        capture.start();
        AudioTimeStamp stamp;
        stamp.sampleTimeValid = true;
        const long made = allocationsOf([&] {
            // Each time i reaches a multiple of 50, the sample time advances by 64 extra frames,
            // so the clock-gap path also runs while allocations are counted.
            for (int i = 0; i < 200; ++i, stamp.sampleTime += 512 + (i % 50 == 0 ? 64 : 0))
                sim.deliver(deck, small.list(), stamp);
            sim.deliver(deck, large.list(), stamp);
            sim.deliver(deck, spoiled.list(), stamp);
            // The peak reads are part of the counted span as well.
            capture.takeBlockPeak();
            capture.takeChannelPeaks();
        });
        EXPECT_EQ(made, 0);
        const CaptureStats stats = capture.stop();
        EXPECT_EQ(stats.frames, 200 * 512 + 40000) << "the callbacks did run";
        EXPECT_EQ(stats.droppedCallbacks, 1);
        EXPECT_EQ(stats.writeErrors.value_or(0), 0);
    }
}

} // namespace
} // namespace tolvane
