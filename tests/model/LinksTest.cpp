#include "model/AppModel.h"

#include "fixtures/model/ModelJobs.h"
#include "fixtures/model/ModelRig.h"
#include "fixtures/model/SourceRecords.h"

#include <gtest/gtest.h>

using namespace tolvane;
using namespace tolvane::test;

namespace {

using Field = AppModel::Field;

/** A model that could record from a connected interface, with links allowed or not. */
std::shared_ptr<AppModel> readyModel(ModelRig& rig, bool allowed) {
    arrangeDevice(rig, inputDevice("usb", "USB Interface"));
    rig.preferences->set("allowsURLControl", allowed);
    auto model = rig.make();
    model->setAccessDecided(true);
    model->setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
    model->setSelected(SourceRef::device("usb"));
    return model;
}

} // namespace

TEST(Links, WhileNotAllowedEveryLinkIsRefusedNamingWhatItAskedFor) {
    const std::pair<std::string, std::string> cases[] = {
        {"tolvane://record", "record"}, {"tolvane://stop-playback?now", "stop-playback"},
        {"tolvane://dance", "dance"},   {"tolvane://Re%63ord", "Re%63ord"},
        {"tolvane:record", "act"},      {"tolvane://", "act"},
        {"not a link", "act"},          {"http://record", "act"},
        {"tolvanex://record", "act"},
    };
    for (const auto& [link, asked] : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, false);
        model->setShowsTakes(true);
        const auto refusal = model->handleLink(link);
        EXPECT_EQ(model->errorMessage(), "A link asked Tolvane to " + asked +
                                             ". Links are ignored until you allow them in Settings.");
        EXPECT_EQ(refusal, "A link asked Tolvane to " + asked +
                               ". Links are ignored until you allow them in Settings (\"Let links control "
                               "recording\").");
        EXPECT_EQ(traced(rig).front(), "link: " + link + ", allowed false");
        EXPECT_FALSE(model->starting()) << link;
        EXPECT_TRUE(model->showsTakes()) << link;
    }
}

TEST(Links, WhenAllowedTheHostNamesTheAction) {
    struct Case {
        std::string link;
        std::function<void(AppModel&)> arrange;
        std::function<bool(AppModel&, ModelRig&)> done;
    };
    const auto recording = [](AppModel& model) { model.setRecorder(runningTake("usb", "USB Interface")); };
    const auto nothing = [](AppModel&) {};
    const auto stopAsked = [](AppModel&, ModelRig& rig) { return rig.background->pending() == 1; };
    const auto untouched = [](AppModel& model, ModelRig& rig) {
        return rig.background->pending() == 0 && !model.starting() && model.showsTakes() &&
               !model.isAdvanced();
    };
    const Case cases[] = {
        {"tolvane://record", nothing, [](AppModel& model, ModelRig&) { return model.starting(); }},
        {"tolvane://toggle", nothing, [](AppModel& model, ModelRig&) { return model.starting(); }},
        {"tolvane://toggle", recording, stopAsked},
        {"tolvane://stop", recording, stopAsked},
        {"tolvane://stop", nothing, untouched},
        {"tolvane://deck", nothing, [](AppModel& model, ModelRig&) { return !model.showsTakes(); }},
        {"tolvane://takes", [](AppModel& model) { model.setShowsTakes(false); },
         [](AppModel& model, ModelRig&) { return model.showsTakes(); }},
        {"tolvane://advanced", nothing,
         [](AppModel& model, ModelRig& rig) {
             return model.isAdvanced() && !model.showsTakes() &&
                    rig.memoryPreferences().writes("isAdvanced") == 1;
         }},
        {"tolvane://simple", [](AppModel& model) { model.setIsAdvanced(true); },
         [](AppModel& model, ModelRig& rig) {
             return !model.isAdvanced() && !model.showsTakes() &&
                    rig.memoryPreferences().writes("isAdvanced") == 2;
         }},
        {"tolvane://play", nothing, untouched},
        {"tolvane://RECORD", nothing, untouched},
        {"tolvane://rec%6Frd", nothing, untouched},
        {"tolvane:record", nothing, untouched},
        {"tolvane://dance", nothing, untouched},
    };
    for (const auto& c : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, true);
        model->setShowsTakes(true);
        c.arrange(*model);
        EXPECT_EQ(model->handleLink(c.link), std::nullopt) << c.link;
        EXPECT_TRUE(c.done(*model, rig)) << c.link;
        EXPECT_EQ(model->errorMessage(), std::nullopt) << c.link;
        EXPECT_EQ(traced(rig).front(), "link: " + c.link + ", allowed true");
    }
}

TEST(Links, OnlyOurSchemeActsInAnyLetterCase) {
    const std::pair<std::string, bool> cases[] = {
        {"tolvane://record", true},    {"TOLVANE://record", true},   {"Tolvane://record", true},
        {"http://record", false},      {"tolvanex://record", false}, {"tolvan://record", false},
        {"x-tolvane://record", false}, {"//record", false},          {"record", false},
    };
    for (const auto& [link, acts] : cases) {
        ModelRig rig;
        rig.traceOn();
        const auto model = readyModel(rig, true);
        model->handleLink(link);
        EXPECT_EQ(model->starting(), acts) << link;
        EXPECT_EQ(model->errorMessage(), std::nullopt) << link;
        EXPECT_EQ(traced(rig).front(), "link: " + link + ", allowed true");
    }
}

TEST(Links, ALayoutThatIsAlreadyShownTellsNoObserverButIsStoredAgain) {
    ModelRig rig;
    const auto model = readyModel(rig, true);
    model->setIsAdvanced(true);
    int told = 0;
    const auto layout = model->observe(Field::isAdvanced, [&] { ++told; });
    const auto page = model->observe(Field::showsTakes, [&] { ++told; });
    model->handleLink("tolvane://advanced");
    model->handleLink("tolvane://deck");
    EXPECT_EQ(told, 0);
    EXPECT_EQ(rig.memoryPreferences().writes("isAdvanced"), 2u);
}

TEST(Links, ARecordThatStartsNoTakeTellsWhyAndOneUnderWayHolds) {
    const std::string notStarted = "Tolvane did not start a take: ";
    struct Case {
        const char* what;
        std::string link;
        std::function<void(AppModel&, ModelRig&)> arrange;
        std::optional<std::string> refusal;
    };
    const auto nothing = [](AppModel&, ModelRig&) {};
    const auto recording = [](AppModel& model, ModelRig&) {
        model.setRecorder(runningTake("usb", "USB Interface"));
    };
    const auto ending = [](AppModel& model, ModelRig&) {
        model.setRecorder(runningTake("usb", "USB Interface"));
        EXPECT_EQ(model.handleLink("tolvane://stop"), std::nullopt);
    };
    const Case cases[] = {
        {"starts", "tolvane://record", nothing, std::nullopt},
        {"already starting", "tolvane://record", [](AppModel& model, ModelRig&) { model.record(); },
         std::nullopt},
        {"already recording", "tolvane://record", recording, std::nullopt},
        {"toggle stops", "tolvane://toggle", recording, std::nullopt},
        {"stop while ending", "tolvane://stop", ending, std::nullopt},
        {"toggle while ending stops again", "tolvane://toggle", ending, std::nullopt},
        {"listening picks the source", "tolvane://record",
         [](AppModel& model, ModelRig&) {
             model.setSelected(std::nullopt);
             model.setDetecting(true);
         },
         std::nullopt},
        {"the last take is still ending", "tolvane://record", ending,
         notStarted + "the last take is still ending. Try again once it is saved."},
        {"nothing to record from", "tolvane://toggle",
         [](AppModel& model, ModelRig&) { model.setSelected(std::nullopt); },
         notStarted + "There is nothing to record from yet. Choose a source, or press SETUP at the top of "
                      "the window."},
        {"source not connected", "tolvane://record",
         [](AppModel& model, ModelRig& rig) {
             rig.audio->devices.clear();
             model.setSources({detected(SourceRef::device("usb"), "USB Interface", -8.0f)});
         },
         notStarted + "USB Interface is not connected. Check the cable, or pick another source."},
        {"a check refuses", "tolvane://record",
         [](AppModel& model, ModelRig& rig) {
             rig.volumes->unpluggedDrives["/media/dj/Gig"] = "Gig";
             model.setTakesFolder("/media/dj/Gig/Tolvane");
         },
         notStarted +
             "Gig is not connected. The takes folder is on Gig. Connect it, or choose another folder "
             "in Settings."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ModelRig rig;
        const auto model = readyModel(rig, true);
        c.arrange(*model, rig);
        const auto refusal = model->handleLink(c.link);
        EXPECT_EQ(refusal, c.refusal);
        if (refusal) {
            EXPECT_FALSE(model->starting());
        }
    }
}
