/*
 * Checks the rig catalogue and the basics page that SetupGuide serves. Each rig has a lowercase
 * hyphenated id, nonempty texts, and a path that ends at the computer with no outgoing cable.
 * Every earlier stop names its out, cable and into, and stop names never repeat. No shown text
 * names things of another platform, and findRig matches ids only exactly.
 */
#include "setup/SetupGuide.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace tolvane;

namespace {

using Gear = Rig::Gear;

// Gathers every text a rig shows, its own fields and each stop's four, for the platform word scan.
std::vector<std::string> textsOf(const Rig& rig) {
    std::vector<std::string> texts{rig.id,          rig.title, rig.shortName,    rig.note,     rig.examples,
                                   rig.alternative, rig.knob,  rig.levelControl, rig.noEffect, rig.mistake};
    for (const auto& stop : rig.path)
        texts.insert(texts.end(), {stop.name, stop.out, stop.cable, stop.into});
    return texts;
}

/** Things of another platform that texts shown on Linux never name. */
constexpr const char* otherPlatform[] = {"Mac",       "iPad",      "iPhone",   "Finder",
                                         "Dock",      "Music app", "menu bar", "System Settings",
                                         "Shortcuts", "Command",   "Option"};

// Plain substring search, so a listed word fails the test even inside a longer word.
void expectLinuxWords(const std::string& text) {
    for (const char* word : otherPlatform)
        EXPECT_EQ(text.find(word), std::string::npos) << word << " in: " << text;
}

} // namespace

TEST(SetupGuide, EveryRigKeepsTheCatalogueInvariants) {
    const auto& rigs = SetupGuide::rigs();
    std::vector<std::string> ids;
    for (const auto& rig : rigs)
        ids.push_back(rig.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"controller-mac", "controller-tablet", "club", "standalone",
                                             "turntables", "app-only", "producer"}));

    for (const auto& rig : rigs) {
        SCOPED_TRACE(rig.id);
        for (const char c : rig.id)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || c == '-') << rig.id;
        for (const auto* text : {&rig.title, &rig.shortName, &rig.note, &rig.examples, &rig.alternative,
                                 &rig.knob, &rig.levelControl, &rig.noEffect, &rig.mistake})
            EXPECT_FALSE(text->empty());

        ASSERT_FALSE(rig.path.empty());
        const auto& last = rig.path.back();
        // The last stop is the computer. It has no outgoing cable, uses USB and is never flagged
        // as already plugged, since its flag would mark no cable.
        EXPECT_TRUE(last.gear == Gear::mac || last.gear == Gear::macWithApp);
        EXPECT_EQ(last.out, "");
        EXPECT_EQ(last.cable, "");
        EXPECT_EQ(last.into, "");
        EXPECT_EQ(last.plug, Rig::Plug::usb);
        EXPECT_FALSE(last.already);

        std::set<std::string> names;
        for (std::size_t i = 0; i < rig.path.size(); ++i) {
            const auto& stop = rig.path[i];
            EXPECT_TRUE(names.insert(stop.name).second) << "stop names repeat: " << stop.name;
            if (i + 1 < rig.path.size()) {
                // Every stop before the last leads into another, so it needs out, cable and into,
                // and it may not be the plain computer gear.
                EXPECT_NE(stop.gear, Gear::mac) << stop.name << ": only the last stop is the computer";
                EXPECT_FALSE(stop.out.empty() || stop.cable.empty() || stop.into.empty()) << stop.name;
            }
        }

        for (const auto& text : textsOf(rig))
            expectLinuxWords(text);
    }

    // The texts several rigs share are one text each time.
    const auto& controllerMac = *SetupGuide::findRig("controller-mac");
    const auto& appOnly = *SetupGuide::findRig("app-only");
    EXPECT_EQ(controllerMac.knob, appOnly.knob);
    EXPECT_EQ(controllerMac.noEffect, appOnly.noEffect);
    EXPECT_EQ(controllerMac.path.back().name, appOnly.path.front().name);
    EXPECT_EQ(SetupGuide::findRig("controller-tablet")->path[2].name,
              SetupGuide::findRig("producer")->path[1].name);

    // rigs() must hand back the same object on each call, so the pointers findRig returns can be
    // compared with catalogue entries.
    EXPECT_EQ(&SetupGuide::rigs(), &rigs) << "the catalogue is built once and shared";
}

TEST(SetupGuide, BasicsAreFourAnsweredQuestionsInPageOrder) {
    const auto basics = SetupGuide::basics();
    ASSERT_EQ(basics.size(), 4u);
    EXPECT_EQ(basics.front().question, "How loud should I record?");
    EXPECT_EQ(basics.back().question, "Why not record inside my DJ app?");
    for (const auto& basic : basics) {
        EXPECT_FALSE(basic.answer.empty()) << basic.question;
        expectLinuxWords(std::string(basic.question));
        expectLinuxWords(std::string(basic.answer));
    }
}

TEST(SetupGuide, FindsARigOnlyByItsExactId) {
    for (const auto& rig : SetupGuide::rigs())
        EXPECT_EQ(SetupGuide::findRig(rig.id), &rig) << rig.id;
    // No case folding, trimming, prefix or substring matching applies, and an empty id finds
    // nothing.
    for (const char* unknown : {"Club", "CLUB", "club ", " club", "clu", "", "controller", "dj-app"})
        EXPECT_EQ(SetupGuide::findRig(unknown), nullptr) << '"' << unknown << '"';
}
