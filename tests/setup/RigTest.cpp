/*
 * Checks two things a Rig computes. cableSteps gives the indexes of stops whose outgoing cable is
 * still to be plugged, and equality covers every field and every stop. A stop's cable leads into
 * the next stop, so the last stop never yields a step.
 */
#include "setup/Rig.h"
#include "setup/SetupGuide.h"

#include <gtest/gtest.h>

using namespace tolvane;

namespace {

using Steps = std::vector<std::int64_t>;

// Copies a catalogue rig so a case can change it; an unknown id fails the test and gives a default
// Rig.
Rig catalogueRig(const char* id) {
    const auto* rig = SetupGuide::findRig(id);
    EXPECT_NE(rig, nullptr) << id;
    return rig ? *rig : Rig{};
}

} // namespace

TEST(Rig, CableStepsAreTheStopsStillToBePlugged) {
    const struct {
        const char* rig;
        Steps steps;
    } catalogue[] = {
        {"controller-mac", {0}}, {"controller-tablet", {1, 2}}, {"club", {1}},
        {"standalone", {0}},     {"turntables", {0, 1}},        {"app-only", {}},
        {"producer", {0, 1}},
    };
    for (const auto& [id, steps] : catalogue)
        EXPECT_EQ(catalogueRig(id).cableSteps(), steps) << id;

    auto allInPlace = catalogueRig("producer");
    for (auto& stop : allInPlace.path)
        stop.already = true;
    EXPECT_EQ(allInPlace.cableSteps(), Steps{}) << "the last stop's flag has no cable to mark";

    auto clubCabled = catalogueRig("club");
    // Club's only open cable leaves stop 1, so marking that stop in place leaves nothing to plug.
    clubCabled.path[1].already = true;
    EXPECT_EQ(clubCabled.cableSteps(), Steps{});

    auto loneStop = catalogueRig("controller-mac");
    // Erasing the first stop removes the one open cable. Clearing the path then checks that an
    // empty path gives no steps.
    loneStop.path.erase(loneStop.path.begin());
    EXPECT_EQ(loneStop.cableSteps(), Steps{});
    loneStop.path.clear();
    EXPECT_EQ(loneStop.cableSteps(), Steps{});
}

TEST(Rig, EqualityComparesEveryFieldAndEveryStop) {
    const auto club = catalogueRig("club");
    EXPECT_EQ(club, catalogueRig("club"));
    EXPECT_NE(club, catalogueRig("turntables"));

    auto flagged = club;
    flagged.path[1].already = true;
    EXPECT_NE(flagged, club) << "one stop's already flag";

    auto renamed = club;
    renamed.shortName = "Mixer";
    EXPECT_NE(renamed, club);

    auto replugged = club;
    replugged.path[0].plug = Rig::Plug::trs;
    EXPECT_NE(replugged, club);

    auto shorter = club;
    shorter.path.pop_back();
    EXPECT_NE(shorter, club);
}
