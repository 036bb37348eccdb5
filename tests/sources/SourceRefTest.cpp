/*
 * Checks SourceRef, a kind (app or device) plus an id, in its three outward forms: text, hashing
 * and equality, and JSON. In the text form, app ids get an "app:" prefix and device ids stay bare.
 * When text is read back, that exact lowercase prefix alone decides the kind.
 */
#include "sources/SourceRef.h"

#include <gtest/gtest.h>

#include <unordered_set>

using namespace tolvane;

TEST(SourceRef, TextFormReadsBack) {
    EXPECT_EQ(SourceRef::app("org.mixxx.Mixxx").description(), "app:org.mixxx.Mixxx");
    EXPECT_EQ(SourceRef::device("alsa_input.usb-Pioneer_DDJ").description(), "alsa_input.usb-Pioneer_DDJ");

    // Each ref must survive description() followed by the string constructor. An empty id
    // round-trips, and so does a device id starting with "App:", because the prefix match is
    // case-sensitive.
    for (const auto& ref : {SourceRef::app("mixxx"), SourceRef::app(""), SourceRef::device("hw:1"),
                            SourceRef::device(""), SourceRef::device("App:upper-case is a device")})
        EXPECT_EQ(SourceRef(ref.description()), ref) << ref.description();

    EXPECT_EQ(SourceRef("app:"), SourceRef::app(""));
    // A text shorter than the prefix is read as a device id, not refused.
    EXPECT_EQ(SourceRef("ap"), SourceRef::device("ap"));
    // The one ambiguity of the text form: a device UID that itself starts with "app:".
    EXPECT_EQ(SourceRef(SourceRef::device("app:x").description()), SourceRef::app("x"));
}

TEST(SourceRef, EqualityAndHashingUseKindAndId) {
    // The repeated app entry collapses, but the same id as a device stays separate, so a size of 2
    // shows that kind takes part in both hashing and equality.
    const std::unordered_set<SourceRef> set{SourceRef::app("reaper"), SourceRef::device("reaper"),
                                            SourceRef::app("reaper")};
    EXPECT_EQ(set.size(), 2u);
    EXPECT_NE(SourceRef::app("x"), SourceRef::device("x"));
    EXPECT_EQ((SourceRef{SourceRef::Kind::app, "x"}), SourceRef::app("x"));
}

TEST(SourceRef, JsonNeedsKnownKindAndId) {
    EXPECT_EQ(Json::compact(JsonValue(SourceRef::app("mixxx"))), R"({"id":"mixxx","kind":"app"})");
    EXPECT_EQ(Json::parse(R"({"kind":"device","id":"hw:1"})").get<SourceRef>(), SourceRef::device("hw:1"));
    // An unknown or differently cased kind, a missing field, a non-string id and an array in place
    // of an object each throw JsonError rather than falling back to a default.
    for (const char* bad : {R"({"kind":"mic","id":"x"})", R"({"kind":"Device","id":"x"})", R"({"id":"x"})",
                            R"({"kind":"app"})", R"({"kind":"app","id":7})", R"(["app","x"])"})
        EXPECT_THROW(Json::parse(bad).get<SourceRef>(), JsonError) << bad;

    EXPECT_EQ(sourceKindFromString("app"), SourceRef::Kind::app);
    EXPECT_EQ(sourceKindFromString("device"), SourceRef::Kind::device);
    EXPECT_FALSE(sourceKindFromString("App"));
}
