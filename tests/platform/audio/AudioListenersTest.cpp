/*
 * Tests AudioListeners, which keeps listeners per object and property, each bound to an executor.
 * notify posts every matching listener to that listener's executor instead of running it, and
 * remove ends one registration so that runs of it already queued are skipped. The threaded tests
 * check that once remove returns, nothing more is posted to the listener's executor, so its owner
 * may retire it.
 */
#include "platform/audio/AudioListeners.h"
#include "support/ManualExecutor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <string>
#include <thread>
#include <vector>

using namespace tolvane;

namespace {

constexpr AudioObjectID deck = 10;
constexpr AudioObjectID mic = 11;

// note returns a listener that appends its tag, so the order of runs becomes visible.
struct Heard {
    std::vector<std::string> events;
    AudioSystem::Listener note(std::string what) {
        return [this, what] { events.push_back(what); };
    }
};

/** Counts the posts it receives once its owner has retired it; runs the work on drain(). */
struct RetiringExecutor final : Executor {
    ManualExecutor queue;
    std::atomic<bool> retired{false};
    std::atomic<int> posts{0};
    std::atomic<int> touchedAfterwards{0};

    void post(Work work) override {
        // Counts any post that arrives after retired was set; the tests require this to stay at
        // zero.
        touchedAfterwards += retired ? 1 : 0;
        ++posts;
        queue.post(std::move(work));
    }
    TimerHandle postAfter(double, Work) override { return {}; }
    TimerHandle repeating(double, Work) override { return {}; }
};

} // namespace

// Of the five registrations, notify on deck's nominal rate matches three: two on main, run in the
// order they were added, and one on other. The mic listener and the deviceIsAlive listener do not
// match.
TEST(AudioListeners, NotifyPostsTheListenersOfThatPropertyToTheirExecutors) {
    AudioListeners listeners;
    ManualExecutor main, other;
    Heard heard;
    listeners.add(deck, AudioProperty::nominalSampleRate, main, heard.note("rate 1"));
    listeners.add(deck, AudioProperty::deviceIsAlive, main, heard.note("alive"));
    listeners.add(mic, AudioProperty::nominalSampleRate, main, heard.note("mic rate"));
    listeners.add(deck, AudioProperty::nominalSampleRate, other, heard.note("rate other"));
    listeners.add(deck, AudioProperty::nominalSampleRate, main, heard.note("rate 2"));

    listeners.notify(deck, AudioProperty::nominalSampleRate);
    EXPECT_TRUE(heard.events.empty()) << "listeners run on their executor, not on the notifying thread";
    // drain returns the number of work items it ran.
    EXPECT_EQ(main.drain(), 2u);
    EXPECT_EQ(heard.events, (std::vector<std::string>{"rate 1", "rate 2"}));
    EXPECT_EQ(other.drain(), 1u);

    heard.events.clear();
    listeners.notify(systemAudioObject, AudioProperty::devices);
    listeners.notify(mic, AudioProperty::deviceIsAlive);
    // Notifying an object and property that nobody listens to posts nothing.
    EXPECT_EQ(main.drain() + other.drain(), 0u) << "nobody listens there";
    EXPECT_EQ(listeners.size(), 5u);
}

TEST(AudioListeners, RemovalEndsOneRegistrationEvenWithRunsQueued) {
    AudioListeners listeners;
    ManualExecutor main;
    Heard heard;
    const auto kept = listeners.add(deck, AudioProperty::nominalSampleRate, main, heard.note("kept"));
    const auto removed = listeners.add(deck, AudioProperty::nominalSampleRate, main, heard.note("removed"));

    // notify queues both runs before the removal. Draining afterwards runs only kept, so the
    // removed listener's queued run is dropped when it comes up.
    listeners.notify(deck, AudioProperty::nominalSampleRate);
    EXPECT_EQ(listeners.remove(deck, AudioProperty::nominalSampleRate, removed), audioNoError);
    main.drain();
    EXPECT_EQ(heard.events, std::vector<std::string>{"kept"})
        << "a queued run of a removed listener is skipped";

    // Each refused row mismatches the object, the property or the id. remove answers
    // audioBadObject and leaves kept registered, as the size check shows.
    const struct {
        const char* what;
        AudioObjectID object;
        AudioProperty property;
        AudioListenerID id;
    } refused[] = {
        {"removed already", deck, AudioProperty::nominalSampleRate, removed},
        {"another object", mic, AudioProperty::nominalSampleRate, kept},
        {"another property", deck, AudioProperty::deviceIsAlive, kept},
        {"never given", deck, AudioProperty::nominalSampleRate, removed + 1},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(listeners.remove(r.object, r.property, r.id), audioBadObject);
    }
    EXPECT_EQ(listeners.size(), 1u);
}

// A notification on another thread may be posting while one of its listeners is removed; once the
// removal has returned, the owner may retire that listener's executor.
TEST(AudioListeners, RemovalWaitsUntilItsExecutorIsNoLongerTouched) {
    // post blocks until the executor is opened, holding notify in the middle of its posting.
    struct HeldExecutor final : Executor {
        std::atomic<bool> entered{false};
        std::atomic<bool> open{false};
        void post(Work) override {
            entered = true;
            while (!open)
                std::this_thread::yield();
        }
        TimerHandle postAfter(double, Work) override { return {}; }
        TimerHandle repeating(double, Work) override { return {}; }
    };
    AudioListeners listeners;
    HeldExecutor held;
    RetiringExecutor retiring;
    // held is registered first; the test relies on notify blocking in held before it reaches
    // retiring.
    listeners.add(deck, AudioProperty::nominalSampleRate, held, [] {});
    const auto removed = listeners.add(deck, AudioProperty::nominalSampleRate, retiring, [] {});

    std::thread change([&] { listeners.notify(deck, AudioProperty::nominalSampleRate); });
    while (!held.entered)
        std::this_thread::yield();
    std::atomic<bool> returned{false};
    std::thread owner([&] {
        listeners.remove(deck, AudioProperty::nominalSampleRate, removed);
        retiring.retired = true;
        returned = true;
    });
    // remove may either wait for the held notify or return at once. Either way, once it has
    // returned and retiring is marked retired, notify must not post to retiring.
    for (int i = 0; i < 10000 && !returned; ++i)
        std::this_thread::yield();
    held.open = true;
    change.join();
    owner.join();
    EXPECT_EQ(retiring.touchedAfterwards, 0);
}

// Changes reported without pause on one thread while the owner keeps adding a listener, waiting
// for it to be told, removing it and running what its executor still holds: nothing may reach a
// retired executor, and no queued run of a removed listener may happen.
TEST(AudioListeners, ChangesRacingRemovalNeverReachARemovedListener) {
    AudioListeners listeners;
    std::atomic<bool> done{false};
    // Notifies without pause until done, so every add and remove races a notify.
    std::thread changes([&] {
        while (!done)
            listeners.notify(deck, AudioProperty::deviceIsAlive);
    });

    std::deque<RetiringExecutor> executors; // kept alive: a late post must be counted, not crash
    int touchedAfterwards = 0;
    int ranAfterRemoval = 0;
    for (int cycle = 0; cycle < 2000; ++cycle) {
        auto& executor = executors.emplace_back();
        bool removed = false;
        // The listener reads removed through a reference, so any run after the removal is counted.
        const auto id = listeners.add(deck, AudioProperty::deviceIsAlive, executor,
                                      [&] { ranAfterRemoval += removed ? 1 : 0; });
        // Waits until the notify thread has posted to this executor at least once, so removal
        // races live posting.
        while (executor.posts == 0)
            std::this_thread::yield();
        listeners.remove(deck, AudioProperty::deviceIsAlive, id);
        removed = true;
        executor.retired = true;
        // Draining after the removal must skip the queued runs, because removed is already true.
        executor.queue.drain();
    }
    done = true;
    changes.join();
    // Summed after the join, because the changes thread could still post until it stopped.
    for (const auto& executor : executors)
        touchedAfterwards += executor.touchedAfterwards;
    EXPECT_EQ(touchedAfterwards, 0);
    EXPECT_EQ(ranAfterRemoval, 0);
    EXPECT_EQ(listeners.size(), 0u);
}
