/*
 * Checks AppModel's observation: which fields notify on every assignment and which notify only
 * when the value changes, how timers and players compare, and how subscriptions end, including
 * during a notification and after the model is gone. counting attaches a callback that increments
 * the returned Counter's calls. It keeps that callback's Subscription alive in the same struct for
 * as long as the counter lives.
 */
#include "model/AppModel.h"

#include "fixtures/model/ModelRig.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;

struct Counter {
    int calls = 0;
    Subscription subscription;
};

Counter counting(AppModel& model, Field field) {
    Counter counter;
    counter.subscription = model.observe(field, [&calls = counter.calls] { ++calls; });
    return counter;
}

} // namespace

TEST(AppModelObservation, FieldsWithEqualityNotifyOnlyWhenTheValueMoved) {
    ModelRig rig;
    const auto model = rig.make();
    struct Case {
        Field field;
        std::function<void()> assign;
    };
    const Case cases[] = {
        {Field::selected, [&] { model->setSelected(SourceRef::device("usb")); }},
        {Field::levels,
         [&] {
             model->setLevels({-8.2f, -9.6f, -6.4f, -7.1f, false});
         }},
        {Field::history, [&] { model->setHistory(std::vector<float>(600, -12.0f)); }},
        {Field::takes,
         [&] {
             model->setTakes({Take{"/m/a.caf", SystemTime{}, 1, 2, 48000, 2}});
         }},
        {Field::menuBarElapsed, [&] { model->setMenuBarElapsed("0:00:01"); }},
        {Field::exporting,
         [&] {
             model->setExporting({{"/m/a.caf", 0.5}});
         }},
        {Field::windowPeak, [&] { model->setWindowPeak(-3.5f); }},
        {Field::playbackPosition, [&] { model->setPlaybackPosition(760.3); }},
        {Field::takesFolder, [&] { model->setTakesFolder("/media/dj/Gig"); }},
    };
    // Each case assigns the same value twice, with a fresh counter per case. Only the first
    // assignment may notify, because the second equals the value already stored.
    for (const auto& c : cases) {
        auto counter = counting(*model, c.field);
        c.assign();
        c.assign();
        EXPECT_EQ(counter.calls, 1) << static_cast<int>(c.field);
    }
}

TEST(AppModelObservation, FieldsWithoutEqualityNotifyOnEveryAssignment) {
    ModelRig rig;
    rig.captures->sources["usb"] = {};
    const auto model = rig.make();
    RecorderState state;
    state.pid = 4242;
    state.path = "/m/take.caf";
    struct Case {
        Field field;
        std::function<void()> assign;
    };
    const Case cases[] = {
        {Field::sources, [&] { model->setSources({}); }},
        {Field::recorder, [&] { model->setRecorder(state); }},
        {Field::memory, [&] { model->setMemory(SourceMemory{}); }},
        {Field::playingTags, [&] { model->setPlayingTags(std::nullopt); }},
        {Field::holdSince,
         [&] {
             model->setHoldSince({distantPast, distantPast});
         }},
        {Field::meter, [&] { model->setMeter(nullptr); }},
        {Field::hardwareWatch, [&] { model->setHardwareWatch(nullptr); }},
    };
    // Here both identical assignments must notify, because these fields are stored without being
    // compared first.
    for (const auto& c : cases) {
        auto counter = counting(*model, c.field);
        c.assign();
        c.assign();
        EXPECT_EQ(counter.calls, 2) << static_cast<int>(c.field);
    }
}

TEST(AppModelObservation, TimersAndPlayersAreEqualOnlyToThemselves) {
    ModelRig rig;
    rig.players->files["/m/a.caf"] = {};
    const auto model = rig.make();
    auto timer = counting(*model, Field::stateTimer);
    // An empty handle replacing an empty one does not notify. Each new timer does notify, since
    // handles are equal only to themselves. Replacing a timer cancels it, so only the second timer
    // ticks after half a second.
    model->setStateTimer(TimerHandle{});
    EXPECT_EQ(timer.calls, 0) << "none replaced by none";
    std::vector<std::string> ticks;
    model->setStateTimer(rig.executor.repeating(0.5, [&] { ticks.push_back("replaced"); }));
    model->setStateTimer(rig.executor.repeating(0.5, [&] { ticks.push_back("current"); }));
    EXPECT_EQ(timer.calls, 2);
    rig.executor.advance(0.5);
    EXPECT_EQ(ticks, std::vector<std::string>{"current"}) << "the replaced timer is cancelled";
    // Going back to an empty handle notifies a third time.
    model->setStateTimer(TimerHandle{});
    EXPECT_EQ(timer.calls, 3);

    auto player = counting(*model, Field::player);
    // Opening a player and then clearing it notifies twice. The second nullptr equals the stored
    // nullptr and does not notify. The player that was replaced must be released.
    model->setPlayer(rig.players->open("/m/a.caf"));
    model->setPlayer(nullptr);
    model->setPlayer(nullptr);
    EXPECT_EQ(player.calls, 2);
    EXPECT_TRUE(rig.players->opened.front()->released);
}

TEST(AppModelObservation, SubscriptionsEndWhenDestroyedOrEndedDuringACall) {
    ModelRig rig;
    const auto model = rig.make();
    std::vector<std::string> calls;
    Subscription second;
    // The first callback ends both itself and the second subscription in the middle of a
    // notification. The second must be skipped in that same round while the third still runs. The
    // subscription on the other field is never called.
    Subscription first = model->observe(Field::detecting, [&] {
        calls.push_back("first");
        first.end();  // ends itself while being called
        second.end(); // and the one after it, which must not be called this time
    });
    second = model->observe(Field::detecting, [&] { calls.push_back("second"); });
    auto third = model->observe(Field::detecting, [&] { calls.push_back("third"); });
    auto other = model->observe(Field::starting, [&] { calls.push_back("other field"); });

    model->setDetecting(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    model->setDetecting(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third", "third"}));
    { auto moved = std::move(third); }
    model->setDetecting(true);
    EXPECT_EQ(calls.size(), 3u);
}

TEST(AppModelObservation, ObserverMayAssignOtherFieldsAndOutliveTheModel) {
    ModelRig rig;
    auto model = rig.make();
    std::vector<std::string> calls;
    // This observer assigns showsTakes inside its own notification, and the nested notification
    // runs right after it. The expected order is showsTakes from setShowsTakes(true), then
    // starting, then the nested showsTakes.
    auto starting = model->observe(Field::starting, [&] {
        calls.push_back("starting");
        model->setShowsTakes(false);
    });
    auto showsTakes = model->observe(Field::showsTakes, [&] { calls.push_back("showsTakes"); });
    model->setShowsTakes(true);
    model->setStarting(true);
    EXPECT_EQ(calls, (std::vector<std::string>{"showsTakes", "starting", "showsTakes"}));
    // The subscription is ended only after the model has been destroyed.
    model.reset();
    starting.end(); // after the model is gone, ending does nothing harmful
}
