/*
 * Tests the microphone permission flow around listening. When the status is not determined,
 * beginListening shows the explainer alert first and asks the system only once it is answered;
 * listening then records the decision, traces it and starts a detection whatever the answer was.
 * Listening starts once per run and never in sample mode. An open question keeps the model alive
 * only until the detection starts. A refresh stores a changed permission and checks again, and the
 * Linux authority grants access asynchronously on its executor.
 */
#include "model/AppModel.h"
#include "model/MicrophoneExplainer.h"
#include "model/adapters/SystemMicrophoneAuthority.h"

#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"
#include "recorder/Preflight.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Status = MicrophoneAuthority::Status;

/** One interface that a detection opens, so that a detection shows as an opened capture; tracing on. */
void arrangeInterface(ModelRig& rig) {
    arrangeDevice(rig, inputDevice("usb", "USB Interface"));
    rig.traceOn();
}

} // namespace

// Each status ends with access decided and one detection opened, and the allowed flag follows the
// status or the user's answer; restricted counts as refused.
TEST(MicrophoneAccess, ListeningAsksOnceThenDetectsWhateverTheAnswer) {
    struct Case {
        const char* what;
        Status status;
        std::optional<bool> userAnswer; ///< the answer to the system's question, when it asks
        bool allowed;
    };
    const Case cases[] = {
        {"not asked yet, the user allows", Status::notDetermined, true, true},
        {"not asked yet, the user refuses", Status::notDetermined, false, false},
        {"allowed before", Status::authorized, std::nullopt, true},
        {"refused before", Status::denied, std::nullopt, false},
        {"restricted", Status::restricted, std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        arrangeInterface(rig);
        rig.microphone->current = c.status;
        const auto model = rig.make();
        model->beginListening();
        EXPECT_TRUE(model->listening());
        // Draining runs the queued listening step, which either shows the explainer or asks the
        // system right away.
        rig.executor.drain();

        if (c.userAnswer) {
            ASSERT_EQ(rig.prompts->alerts.size(), 1u);
            const auto& alert = rig.prompts->alerts[0];
            EXPECT_EQ(alert.message, "Tolvane needs to hear your audio input");
            EXPECT_EQ(alert.informative,
                      "Every input counts as a microphone, also a USB interface or a DJ controller. If your "
                      "computer asks for microphone access next, allow it.");
            EXPECT_EQ(alert.buttons, std::vector<std::string>{"Continue"});
            EXPECT_EQ(rig.microphone->requests, 0) << "the explainer comes first";
            ASSERT_TRUE(rig.prompts->answerAlert({}));
            EXPECT_EQ(rig.microphone->requests, 1);
            // Access stays undecided until the system's answer arrives.
            EXPECT_FALSE(model->accessDecided());
            rig.microphone->decide(*c.userAnswer);
        } else {
            EXPECT_TRUE(rig.prompts->alerts.empty());
            EXPECT_EQ(rig.microphone->requests, 1);
        }
        rig.executor.drain();

        EXPECT_TRUE(model->accessDecided());
        EXPECT_EQ(model->microphoneAllowed(), c.allowed);
        EXPECT_EQ(traced(rig),
                  std::vector<std::string>{c.allowed ? "microphone: allowed" : "microphone: blocked"});
        EXPECT_TRUE(model->detecting()) << "applications can be found without the microphone";
        EXPECT_EQ(rig.captures->opened.size(), 1u);
    }
}

// A second beginListening and a detectSources call during the open question start nothing more,
// and neither does a later beginListening: the counts stay at one alert, one request and one
// capture. A sample model never listens or asks.
TEST(MicrophoneAccess, ListeningStartsOnceARunAndNeverInSampleMode) {
    ModelRig rig;
    arrangeInterface(rig);
    rig.microphone->current = Status::notDetermined;
    const auto model = rig.make();
    model->beginListening();
    model->beginListening();
    rig.executor.drain();
    model->detectSources(true); // asked for while the question is open
    rig.executor.drain();
    EXPECT_EQ(rig.prompts->alerts.size(), 1u);
    rig.prompts->answerAlert({});
    rig.microphone->decide(true);
    // Advancing by a listening pass ends the one detection.
    rig.executor.advance(ListeningPass::seconds);
    model->beginListening();
    rig.executor.drain();
    EXPECT_EQ(rig.prompts->alerts.size(), 1u);
    EXPECT_EQ(rig.microphone->requests, 1);
    EXPECT_EQ(rig.captures->opened.size(), 1u) << "one detection";

    ModelRig sampleRig;
    const auto sample = sampleRig.make();
    sample->setIsSample(true);
    sample->beginListening();
    sampleRig.executor.drain();
    EXPECT_FALSE(sample->listening());
    EXPECT_EQ(sampleRig.microphone->requests, 0);
}

// While the microphone question is open, it keeps the model alive after the last outside owner
// lets go. Once the answer starts the detection, the model goes, and the detection's capture is
// released.
TEST(MicrophoneAccess, TheQuestionHoldsTheModelUntilTheDetectionStarts) {
    ModelRig rig;
    arrangeInterface(rig);
    rig.microphone->current = Status::notDetermined;
    auto model = rig.make();
    model->beginListening();
    rig.executor.drain();
    const std::weak_ptr<AppModel> weak = model;
    model.reset();
    ASSERT_FALSE(weak.expired()) << "the open question keeps the model";

    rig.prompts->answerAlert({});
    rig.microphone->decide(true);
    rig.executor.drain();
    EXPECT_EQ(traced(rig), std::vector<std::string>{"microphone: allowed"});
    EXPECT_TRUE(weak.expired()) << "the detection does not";
    EXPECT_TRUE(rig.captures->opened.at(0)->released);
    // The clock moves well past a listening pass to check that the released detection leaves
    // nothing that runs on the gone model.
    rig.executor.advance(60);
}

// The cases show that a refresh stores a change in the allowed flag and runs the checks again only
// when the flag changed; not determined counts as allowed. Checks that run after a change to
// allowed report that there is no source, and checks after a change to refused report the denied
// microphone.
TEST(MicrophoneAccess, ARefreshStoresAChangedPermissionAndChecksAgain) {
    struct Case {
        Status status;
        bool allowedBefore;
        bool allowedAfter;
        bool checked;
    };
    const Case cases[] = {
        {Status::authorized, false, true, true}, {Status::notDetermined, false, true, true},
        {Status::denied, true, false, true},     {Status::restricted, true, false, true},
        {Status::authorized, true, true, false}, {Status::notDetermined, true, true, false},
        {Status::denied, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(static_cast<int>(c.status)) +
                     (c.allowedBefore ? " allowed" : " refused"));
        ModelRig rig;
        rig.microphone->current = c.status;
        const auto model = rig.make();
        model->setMicrophoneAllowed(c.allowedBefore);
        model->refreshMicrophoneAccess();
        EXPECT_EQ(model->microphoneAllowed(), c.allowedAfter);
        if (!c.checked)
            EXPECT_TRUE(model->findings().empty());
        else if (c.allowedAfter)
            EXPECT_EQ(model->findings(), Preflight::noSource({}));
        else
            EXPECT_EQ(model->findings(), std::vector{Preflight::microphoneDenied()});
    }
}

// On Linux the status is authorized without asking, but requestAccess still answers on the
// executor rather than during the call; the explainer has a single button.
TEST(MicrophoneAccess, LinuxAllowsWithoutAsking) {
    ManualExecutor executor;
    SystemMicrophoneAuthority authority(executor);
    EXPECT_EQ(authority.status(), Status::authorized);
    std::optional<bool> answer;
    authority.requestAccess([&](bool granted) { answer = granted; });
    EXPECT_FALSE(answer) << "the answer comes later, on the executor";
    executor.drain();
    EXPECT_EQ(answer, true);
    EXPECT_EQ(microphoneExplainer().buttons.size(), 1u);
}
