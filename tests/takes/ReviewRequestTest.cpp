/*
 * Checks how ReviewRequest turns a TakeAnalysis into material for a judge. Each kept moment
 * becomes an item with rounded numbers and an English facts sentence, the whole take becomes a
 * rounded summary, and a limit decides which moments survive. The kept moments and the summary
 * then feed batches, one per moment, and each batch holds only the questions whose applies entry
 * lists that moment's kind. The later tests fix the exact JSON document: its key order, how absent
 * values are left out, and how non-finite numbers are refused. The last test pins down the two
 * standard questions from ReviewQuestions.
 */
#include "takes/ReviewRequest.h"
#include "takes/ReviewQuestions.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tolvane;

namespace {

using Kind = TakeAnalysis::Moment::Kind;
using Item = ReviewRequest::Item;

// Builds a Moment field by field in declaration order. Peak defaults to -1 and clipped seconds to
// 0, and the expected items below show how those defaults come through for moments that are not
// clips.
TakeAnalysis::Moment moment(Kind kind, double start, double duration, std::optional<float> before,
                            float during, std::optional<float> after, float peak = -1, double clipped = 0) {
    return TakeAnalysis::Moment{kind, start, duration, before, during, after, peak, clipped};
}

// Sample rate and channel count are fixed so that only length and moments vary between cases.
// Loudness, rmsDB and silences stay empty unless a test sets them.
TakeAnalysis analysis(double seconds, std::vector<TakeAnalysis::Moment> moments) {
    TakeAnalysis a;
    a.seconds = seconds;
    a.sampleRate = 44100;
    a.channels = 2;
    a.moments = std::move(moments);
    return a;
}

/** Priorities 2, 4, 5.5 and 13.33 in order of start. */
std::vector<TakeAnalysis::Moment> fourKinds() {
    return {
        moment(Kind::jump, 10, 40, -20, -8, -9),
        moment(Kind::silence, 20, 8, -15, -90, -16),
        moment(Kind::clip, 30, 1, -12, -3, -12, 0, 0.25),
        moment(Kind::drop, 40, 12, -10, -22, -11),
    };
}

// Collects the kept starts in output order, so one comparison checks both which moments survived
// and how they were ordered.
std::vector<double> starts(const ReviewRequest& request) {
    std::vector<double> result;
    for (const auto& item : request.moments)
        result.push_back(item.start);
    return result;
}

} // namespace

TEST(ReviewRequest, ItemsAndFacts) {
    const auto a =
        analysis(3600.04, {
                              moment(Kind::clip, 125.456, 1.2, -12.34f, -3.21f, -11.98f, -0.2f, 0.25),
                              moment(Kind::jump, 0, 30, std::nullopt, -8.0f, -14.5f),
                              moment(Kind::drop, 600.004, 12.345, -10.25f, -30.04f, std::nullopt, -5),
                              moment(Kind::silence, 1200, 8.5, -0.04f, -95.5f, -18),
                              moment(Kind::jump, 1500, 40, -20.04f, -19.96f, -20),
                              moment(Kind::jump, 2000, 40, -10, -20, -11),
                          });
    // A limit of 10 exceeds the six moments, so all are kept in analysis order and ids run from 0
    // to 5.
    const ReviewRequest request(a, 10);
    ASSERT_EQ(request.moments.size(), 6u);
    // Each expected item holds, in order: id, kind, start and duration to two decimals, levels
    // before, during and after to one decimal, the change, peak, clipped seconds and facts. The
    // change is during minus before. For the clip, -3.21 - (-12.34) = 9.13 gives 9.1; for the
    // drop, -30.04 - (-10.25) = -19.79 gives -19.8. The change is absent when the level before is
    // absent. Only the clip carries clipped seconds, although every moment was built with 0.
    const struct {
        Item item;
    } cases[] = {
        {{0, Kind::clip, 125.46, 1.2, -12.3, -3.2, -12.0, 9.1, -0.2, 0.25,
          "At 125.46 s of a 3600.0 s take, the signal hits full scale for 0.25 s in total within 1.20 s. The "
          "level "
          "there is -3.2 dBFS, peak -0.2 dBFS. The level is -12.3 dBFS before and -12.0 dBFS after."}},
        {{1, Kind::jump, 0, 30, std::nullopt, -8.0, -14.5, std::nullopt, -1, std::nullopt,
          "At 0.00 s of a 3600.0 s take, the level falls from nothing (edge of the take) to -8.0 dBFS and "
          "holds "
          "for 30.00 s. After that it is -14.5 dBFS."}},
        {{2, Kind::drop, 600, 12.35, -10.3, -30.0, std::nullopt, -19.8, -5, std::nullopt,
          "At 600.00 s of a 3600.0 s take, the level falls from -10.3 dBFS to -30.0 dBFS for 12.35 s, then "
          "returns to nothing (edge of the take)."}},
        {{3, Kind::silence, 1200, 8.5, -0.0, -95.5, -18, -95.5, -1, std::nullopt,
          "At 1200.00 s of a 3600.0 s take, there is silence for 8.50 s. The level is -0.0 dBFS before and "
          "-18.0 dBFS after."}},
        // Rounded to one decimal both levels are -20.0: no rise.
        {{4, Kind::jump, 1500, 40, -20.0, -20.0, -20, 0.1, -1, std::nullopt,
          "At 1500.00 s of a 3600.0 s take, the level falls from -20.0 dBFS to -20.0 dBFS and holds for "
          "40.00 s. "
          "After that it is -20.0 dBFS."}},
        {{5, Kind::jump, 2000, 40, -10, -20, -11, -10, -1, std::nullopt,
          "At 2000.00 s of a 3600.0 s take, the level falls from -10.0 dBFS to -20.0 dBFS and holds for "
          "40.00 s. "
          "After that it is -11.0 dBFS."}},
    };
    // Each item is compared whole, and the facts sentence is streamed so that a mismatch is
    // readable.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(request.moments[i], cases[i].item) << i << ": " << request.moments[i].facts;

    // With -20 before and -8 during, the rounded levels differ upward, so the sentence says rises
    // instead of falls.
    const ReviewRequest rising(analysis(60, {moment(Kind::jump, 5, 31, -20, -8, -9)}), 1);
    EXPECT_NE(rising.moments[0].facts.find("the level rises from -20.0 dBFS to -8.0 dBFS"),
              std::string::npos);
}

TEST(ReviewRequest, Summary) {
    // Three clips and a silence go in while the limit of 1 keeps a single moment, so the summary
    // has to come from the whole analysis.
    TakeAnalysis a = analysis(1800.05, {moment(Kind::clip, 1, 1, -10, -2, -10, 0, 0.1),
                                        moment(Kind::silence, 5, 3, -10, -90, -10),
                                        moment(Kind::clip, 9, 1, -10, -2, -10, 0, 0.1),
                                        moment(Kind::clip, 20, 1, -10, -2, -10, 0, 0.1)});
    a.loudness = -14.25;
    // The expected typical level of -14 matches this rule: drop the NaN and the levels of -60 or
    // lower, sort the rest (-20, -18, -14, -10), and take the upper of the two middle values.
    a.rmsDB = {-20, -60, -18, std::nanf(""), -10, -70, -14};
    // Dead air adds every silence, however short: 3.04 + 0.01 = 3.05, reported as 3.1.
    a.silences = {{5, 3.04}, {100, 0.01}};
    const ReviewRequest request(a, 1);
    // Three clips in half an hour, whether picked or not; halves round away from zero.
    EXPECT_EQ(request.take, (ReviewRequest::Summary{1800.1, -14.3, -14, 6, 3.1}));
    EXPECT_EQ(request.version, 1);

    // Each row replaces rmsDB alone. A list holding only levels at or below -60, or no levels at
    // all, has no typical level. A level of -59.99 still counts and rounds to -60.0.
    const struct {
        std::vector<float> levels;
        std::optional<double> typical;
    } typical[] = {
        {{-20, -18, -14, -10}, -14}, {{-30.04f}, -30.0},      {{-60, -60.5f, -120}, std::nullopt},
        {{}, std::nullopt},          {{-59.99f, -61}, -60.0}, {{-10.25f, -70}, -10.3},
    };
    for (const auto& c : typical) {
        a.rmsDB = c.levels;
        EXPECT_EQ(ReviewRequest(a, 0).take.typicalLevelDB, c.typical) << c.levels.size();
    }

    // A zero-length take gives zero clips per hour even though three clips are present, and a
    // reset loudness stays absent in the summary.
    a.seconds = 0;
    a.loudness.reset();
    EXPECT_EQ(ReviewRequest(a, 0).take.clipsPerHour, 0);
    EXPECT_FALSE(ReviewRequest(a, 0).take.loudnessLUFS);
}

TEST(ReviewRequest, PickingTheMoments) {
    // Each case builds a one-hour take, keeps at most limit moments and compares the kept starts
    // in output order. The cases show that moments are picked by weight and then sorted by start.
    // Ties go to the earlier moment in the analysis, and a limit of zero or less keeps nothing.
    // Only the first 10 s of a drop count. A drop or jump with no level before weighs less than
    // even a 0.01 s silence.
    const struct {
        const char* name;
        std::vector<TakeAnalysis::Moment> moments;
        std::int64_t limit;
        std::vector<double> starts;
    } cases[] = {
        {"the weightiest, then by start", fourKinds(), 2, {30, 40}},
        {"three of four", fourKinds(), 3, {20, 30, 40}},
        {"none", fourKinds(), 0, {}},
        {"a negative limit keeps none", fourKinds(), -1, {}},
        {"enough room keeps the given order unsorted",
         {moment(Kind::clip, 50, 1, -10, -2, -10), moment(Kind::silence, 20, 2, -10, -90, -10)},
         2,
         {50, 20}},
        {"equal priorities: the earlier in the analysis wins",
         {moment(Kind::silence, 90, 8, -10, -90, -10), moment(Kind::silence, 20, 8, -10, -90, -10),
          moment(Kind::jump, 5, 40, -10, -11, -10)},
         1,
         {90}},
        {"a drop counts at most 10 seconds: 12 s × 6 dB loses to 10 s × 6.1 dB",
         {moment(Kind::drop, 1, 12, -10, -16, -10), moment(Kind::drop, 2, 10, -10, -16.1f, -10)},
         1,
         {2}},
        {"a drop or jump without a level before weighs nothing",
         {moment(Kind::drop, 1, 20, std::nullopt, -40, -10),
          moment(Kind::jump, 2, 40, std::nullopt, -40, -10), moment(Kind::silence, 3, 0.01, -10, -90, -10)},
         1,
         {3}},
    };
    for (const auto& c : cases) {
        const ReviewRequest request(analysis(3600, c.moments), c.limit);
        EXPECT_EQ(starts(request), c.starts) << c.name;
        // Ids are renumbered from 0 in output order, whatever position a moment held in the
        // analysis.
        for (std::size_t i = 0; i < request.moments.size(); ++i)
            EXPECT_EQ(request.moments[i].id, static_cast<std::int64_t>(i)) << c.name;
    }

    // Two kept moments with the same start: the weightier first.
    const ReviewRequest same(analysis(3600, {moment(Kind::silence, 7, 4, -10, -90, -10),
                                             moment(Kind::clip, 7, 1, -10, -2, -10, 0, 0.5),
                                             moment(Kind::jump, 1, 40, -10, -10.5f, -10)}),
                             2);
    // The jump's 0.5 dB change loses. The clip with 0.5 s clipped outweighs the 4 s silence that
    // starts at the same second, so it comes first.
    ASSERT_EQ(same.moments.size(), 2u);
    EXPECT_EQ(same.moments[0].kind, Kind::clip);
    EXPECT_EQ(same.moments[1].kind, Kind::silence);
}

TEST(ReviewRequest, Batches) {
    // A limit of 4 keeps every fourKinds moment, in start order: jump, silence, clip, drop.
    const ReviewRequest request(analysis(3600, fourKinds()), 4);
    const auto batches = request.batches();
    ASSERT_EQ(batches.size(), 4u);
    // The expected question for each kind, mirroring the default applies table: only a silence is
    // asked whether it was a planned break.
    const std::map<Kind, std::string> asked{{Kind::jump, "roughness"},
                                            {Kind::silence, "plannedBreak"},
                                            {Kind::clip, "roughness"},
                                            {Kind::drop, "roughness"}};
    // There is one batch per kept moment, in the same order, and each holds the shared take
    // summary and exactly one standard question.
    for (std::size_t i = 0; i < batches.size(); ++i) {
        EXPECT_EQ(batches[i].state.take, request.take);
        EXPECT_EQ(batches[i].state.moment, request.moments[i]);
        const auto& name = asked.at(request.moments[i].kind);
        EXPECT_EQ(batches[i].questions,
                  (std::map<std::string, RuqQuestion>{{name, ReviewQuestions::all().at(name)}}));
    }
    EXPECT_TRUE(ReviewRequest(analysis(3600, {}), 5).batches().empty());

    // A question no kind is listed for goes into no batch; a kind no question covers gets an empty batch.
    auto custom = request;
    custom.questions.emplace("extra", RuqQuestion::noul("?", "y", "n"));
    custom.applies.erase("plannedBreak");
    const auto customBatches = custom.batches();
    ASSERT_EQ(customBatches.size(), 4u);
    // Index 1 is the silence, whose only question lost its applies entry; the jump at index 0
    // keeps roughness and does not pick up extra.
    EXPECT_TRUE(customBatches[1].questions.empty());
    EXPECT_EQ(customBatches[0].questions.size(), 1u);

    // Kinds are written as their lower-case names inside the nested state object.
    EXPECT_EQ(JsonValue(batches[1]).at("state").at("moment").at("kind"), "silence");
}

TEST(ReviewRequest, JudgeJsonDocument) {
    // A zero-length take with no moments fixes the document's outer shape. Keys appear in
    // alphabetical order, applies lists kinds sorted by name, and the take holds only its three
    // numbers, with whole values written as 0.0.
    const ReviewRequest empty(analysis(0, {}), 3);
    const auto text = empty.json();
    EXPECT_TRUE(text.starts_with(
        R"({"applies":{"plannedBreak":["silence"],"roughness":["clip","drop","jump"]},"moments":[],"questions":{)"))
        << text;
    EXPECT_NE(
        text.find(
            R"("questions":{"plannedBreak":{"criteria":{"false":"Mistake: a deck ran out, a track )"
            R"(ended with nothing next, or the signal was lost.","true":"Planned: a deliberate pause,)"),
        std::string::npos);
    EXPECT_NE(text.find(R"("roughness":{"criteria":["Unnoticeable: a listener would hear nothing wrong.",)"),
              std::string::npos);
    // plannedBreak is written before roughness because question keys are sorted.
    EXPECT_LT(text.find("\"plannedBreak\":{\"criteria\""), text.find("\"roughness\":{\"criteria\""));
    EXPECT_TRUE(text.ends_with(
        R"(,"type":"score"}},"take":{"clipsPerHour":0.0,"deadAirSeconds":0.0,"seconds":0.0},"version":1})"))
        << text;

    // A jump with neither a level before nor after, starting at 0.004 s, shows that absent levels
    // and the absent change are left out. The clip's 0.0004 s clipped shows that tiny values round
    // to 0.0.
    const ReviewRequest request(
        analysis(3600, {moment(Kind::jump, 0.004, 30, std::nullopt, -8, std::nullopt, -2),
                        moment(Kind::clip, 2, 1, -12, -3, -12, -0.1f, 0.0004)}),
        5);
    const auto full = Json::parse(request.json());
    EXPECT_EQ(
        full.at("moments").at(0).dump(),
        R"({"duration":30.0,"facts":"At 0.00 s of a 3600.0 s take, the level falls from nothing (edge of )"
        R"(the take) to -8.0 dBFS and holds for 30.00 s. After that it is nothing (edge of the take).",)"
        R"("id":0,"kind":"jump","levelDuringDB":-8.0,"peakDB":-2.0,"start":0.0})");
    EXPECT_EQ(full.at("moments").at(1).at("clippedSeconds"), 0.0);
    // Reading the parsed document back yields an equal request, so every written field is also
    // read.
    EXPECT_EQ(full.get<ReviewRequest>(), request);

    auto older = full;
    // The version is kept as written and not replaced by the current one, but a missing applies
    // table makes reading fail.
    older["version"] = 7;
    EXPECT_EQ(older.get<ReviewRequest>().version, 7) << "read as written";
    older.erase("applies");
    EXPECT_THROW(older.get<ReviewRequest>(), JsonError);

    auto loud = analysis(60, {});
    // A NaN loudness cannot be written as a JSON number, so json() throws.
    loud.loudness = std::nan("");
    EXPECT_THROW(ReviewRequest(loud, 1).json(), JsonError);
}

TEST(ReviewQuestions, StandardQuestions) {
    // The standard questions are built once and returned by reference, and all() holds exactly
    // roughness and plannedBreak.
    const auto& roughness = ReviewQuestions::roughness();
    EXPECT_EQ(roughness.type, RuqQuestion::Primitive::score);
    ASSERT_EQ(roughness.levels.size(), 5u);
    EXPECT_EQ(
        roughness.levels[4],
        "Very rough: it spoils the mix for a listener, with long distortion or the sound falling away.");
    EXPECT_EQ(ReviewQuestions::plannedBreak().type, RuqQuestion::Primitive::noul);
    EXPECT_EQ(&ReviewQuestions::roughness(), &roughness) << "made once";
    EXPECT_EQ(ReviewQuestions::all().size(), 2u);
}
