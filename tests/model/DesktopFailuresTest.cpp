// What the user reads when the desktop does not show or open what they asked for, through the fake
// desktop, which fails as a desktop without a file manager, browser or mail program does.

#include "model/AppModel.h"

#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "recorder/TolvanePaths.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

// The one take withATake adds; the messages below name it back.
constexpr const char* takeName = "mix-2026-03-14_21-05-09.caf";

using Cause = DesktopFailure::Cause;

// One row: ask makes a desktop request, cause is the failure kind the fake desktop reports, and
// message is the exact text the user must then read.
struct Case {
    const char* name;
    std::function<void(ModelRig&, AppModel&)> ask;
    Cause cause;
    std::string message;
};

// Gives the model a single take in the takes folder, so showTakesFolder has a take to show rather
// than only the folder.
void withATake(AppModel& model) {
    model.setTakes({Take{TolvanePaths::takes() / takeName, SystemTime{}, 1000, 60, 48000, 2}});
}

} // namespace

// Ten requests covering show, open folder, open file, open page and mail, each failing with a
// given cause. Request and cause together choose the words. nothingInstalled names what to install
// or asks the user to do it by hand. refused asks to try again or do it by hand. notFound asks to
// connect the drive or says the file may have been moved. Paths under home appear shortened with
// ~.
TEST(DesktopFailures, TheUserReadsWhatIsMissingAndTheFileOrFolder) {
    const Case cases[] = {
        {"the takes folder's newest take",
         [](ModelRig&, AppModel& model) {
             withATake(model);
             model.showTakesFolder();
         },
         Cause::nothingInstalled,
         "No file manager is installed to show mix-2026-03-14_21-05-09.caf. Install one, such as Files or "
         "Dolphin, or open ~/Music/Tolvane yourself."},
        {"a take that a file manager did not show",
         [](ModelRig&, AppModel& model) {
             withATake(model);
             model.showTakesFolder();
         },
         Cause::refused,
         "The file manager did not show mix-2026-03-14_21-05-09.caf. Open ~/Music/Tolvane yourself."},
        {"the takes folder without takes", [](ModelRig&, AppModel& model) { model.showTakesFolder(); },
         Cause::nothingInstalled,
         "No file manager is installed to open ~/Music/Tolvane. Install one, such as Files or Dolphin."},
        {"a folder that a file manager did not open",
         [](ModelRig& rig, AppModel&) { rig.desktop->openFolder("/media/dj/Gig/Tolvane"); }, Cause::refused,
         "The file manager did not open /media/dj/Gig/Tolvane. Try again, or open the folder yourself."},
        {"the two logs",
         [](ModelRig& rig, AppModel&) {
             rig.desktop->reveal(
                 {TolvanePaths::support() / "trace.log", TolvanePaths::support() / "recorder.log"});
         },
         Cause::nothingInstalled,
         "No file manager is installed to show trace.log and recorder.log. Install one, such as Files or "
         "Dolphin, or open ~/.local/share/Tolvane yourself."},
        {"a take in its player",
         [](ModelRig& rig, AppModel&) { rig.desktop->openFile(TolvanePaths::takes() / takeName); },
         Cause::nothingInstalled,
         "No application is set up to open mix-2026-03-14_21-05-09.caf. Choose one for this kind of file in "
         "your desktop's settings, or open it from ~/Music/Tolvane yourself."},
        {"a page",
         [](ModelRig& rig, AppModel&) { rig.desktop->openURL("https://www.mixcloud.com/kay/mix-1/"); },
         Cause::nothingInstalled,
         "No web browser is set up to open https://www.mixcloud.com/kay/mix-1/. Install one, such as "
         "Firefox, then try again."},
        {"a copy by mail",
         [](ModelRig& rig, AppModel&) {
             rig.desktop->mailFile(TolvanePaths::takes() / "Copies" / "mix.m4a");
         },
         Cause::nothingInstalled,
         "No mail program is set up to attach mix.m4a. Attach it to a mail yourself: it is in "
         "~/Music/Tolvane/Copies."},
        {"a folder on a drive that is not there",
         [](ModelRig& rig, AppModel&) { rig.desktop->openFolder("/media/dj/Gig/Tolvane"); }, Cause::notFound,
         "Tolvane cannot find /media/dj/Gig/Tolvane. Connect the drive it is on, then try again."},
        {"a take deleted meanwhile",
         [](ModelRig& rig, AppModel&) { rig.desktop->openFile(TolvanePaths::takes() / takeName); },
         Cause::notFound,
         "Tolvane cannot find mix-2026-03-14_21-05-09.caf in ~/Music/Tolvane. It may have been moved or "
         "deleted."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRig rig;
        rig.traceOn();
        // A non-empty failure makes the fake desktop fail. This text is what is traced, while the
        // user's message follows cause.
        rig.desktop->failure = "nothing answered";
        rig.desktop->cause = c.cause;
        const auto model = rig.make();
        c.ask(rig, *model);
        // Nothing shows before drain, because the failure is only handled once the executor runs
        // the work posted back.
        EXPECT_EQ(model->errorMessage(), std::nullopt) << "the failure comes back through the executor";
        rig.executor.drain();
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_EQ(tracedStarting(rig, "desktop: "), std::vector<std::string>{"desktop: nothing answered"});
    }
}

// A message still on screen is not replaced by a later desktop failure. Once it is cleared with
// showError(nullopt), the next failure shows. A failure that arrives after the model is destroyed
// must do no harm.
TEST(DesktopFailures, AMessageNotYetSeenStaysAndAFailureAfterTheModelIsHarmless) {
    ModelRig rig;
    rig.desktop->failure = "nothing answered";
    auto model = rig.make();
    model->showError("The take is saved, but its FLAC, lossless copy did not finish. Export it from the "
                     "takes list.");
    model->showTakesFolder();
    rig.executor.drain();
    EXPECT_EQ(model->errorMessage(), "The take is saved, but its FLAC, lossless copy did not finish. Export "
                                     "it from the takes list.");

    model->showError(std::nullopt); // the user saw it
    model->showTakesFolder();
    rig.executor.drain();
    EXPECT_EQ(model->errorMessage(),
              "No file manager is installed to open ~/Music/Tolvane. Install one, such as Files or Dolphin.");

    // Dropping the model before draining means the posted failure runs with no model left to show
    // it.
    model.reset();
    rig.desktop->openFolder(TolvanePaths::takes());
    rig.executor.drain();
}
