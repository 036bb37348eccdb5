/*
 * Tests UpdateFeed::parse, which takes a document and trusted keys and either returns the feed or
 * throws a Problem. The cases show an order of checks: size, then JSON object shape, then presence
 * of sig and kid, then the key lookup, then the signature bytes, and then the fields in a fixed
 * order. Feeds are signed with a FeedSigner and altered either before signing, to reach the field
 * checks, or after signing, to reach the signature check. The static helpers are tested on their
 * own: canonical, isTrustedDownload, isNewer, runs, the Problem text, and the key table decoding
 * in FeedKeys::trusted.
 */
#include "online/UpdateFeed.h"

#include "fixtures/FeedSigner.h"
#include "support/Base64.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>

using namespace tolvane;
using test::FeedSigner;
using Problem = UpdateFeed::Problem;

namespace {

/** The problem parse() reports for `document`, or nothing when it takes the feed. */
std::optional<Problem> problemOf(std::string_view document, const FeedKeys::Trusted& keys) {
    // The parsed feed is discarded, since only whether parse throws a Problem matters. Any other
    // exception type propagates and fails the test.
    try {
        UpdateFeed::parse(document, keys);
    } catch (const Problem& problem) {
        return problem;
    }
    return std::nullopt;
}

/** Runs `work` on a thread of its own with a stack of `bytes`, and waits for it. */
void onSmallStack(std::size_t bytes, std::function<void()> work) {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    // Gives the new thread a fixed stack size. The deep-nesting test relies on this to show that
    // parsing fits in a small stack.
    pthread_attr_setstacksize(&attributes, bytes);
    pthread_t thread;
    // A capture-less lambda converts to the plain function pointer that pthread_create needs. Its
    // argument is the address of work, which lives in this frame.
    const auto run = [](void* argument) -> void* {
        (*static_cast<std::function<void()>*>(argument))();
        return nullptr;
    };
    // If the thread cannot be created, ASSERT_EQ fails the test and returns from this function
    // without joining.
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    // The join must come before this frame ends, because the thread calls work through a pointer
    // into it.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
}

JsonValue with(JsonValue feed, const char* key, JsonValue value) {
    feed[key] = std::move(value);
    return feed;
}

// Copy of the feed with one member removed, used to reach the "missing" problems.
JsonValue without(JsonValue feed, const char* key) {
    feed.erase(key);
    return feed;
}

class UpdateFeedTest : public testing::Test {
protected:
    FeedSigner signer;
    // Initialised from signer, which is declared above it and so is already built.
    FeedKeys::Trusted keys = signer.keys();

    UpdateFeed parsed(const JsonValue& feed) { return UpdateFeed::parse(signer.sign(feed), keys); }
    // Signs the feed before parsing, so any problem found comes from the fields and not from the
    // signature.
    std::optional<Problem> problemOfSigned(const JsonValue& feed) {
        return problemOf(signer.sign(feed), keys);
    }
};

} // namespace

TEST_F(UpdateFeedTest, ReadsAWellSignedFeed) {
    const UpdateFeed feed = parsed(FeedSigner::goodFeed());
    EXPECT_EQ(feed.version.description, "1.2.0");
    EXPECT_EQ(feed.build, 45);
    EXPECT_EQ(feed.url, "https://downloads.tolvane.app/Tolvane-1.2.0-x86_64.AppImage");
    EXPECT_EQ(feed.sha256, "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08");
    EXPECT_EQ(feed.notes, "Faster start and stop.");
    EXPECT_EQ(feed.minimumSystemVersion.description, "5.10");
}

TEST_F(UpdateFeedTest, RefusesDocumentsThatAreNotTrustworthy) {
    const JsonValue good = FeedSigner::goodFeed();
    const std::string signedGood = signer.sign(good);
    // Parsing the signed text gives an object whose members can be changed while the old sig is
    // kept.
    const JsonValue signedObject = Json::parse(signedGood);
    // sig is unpadded base64url. Swapping '-' and '_' back to '+' and '/' and appending "==" lets
    // the standard decoder read it. 86 characters plus 2 pad characters make 88, which decodes to
    // a 64-byte signature.
    const auto sigBytes = *Base64::decoded([&] {
        std::string sig = signedObject["sig"];
        std::replace(sig.begin(), sig.end(), '-', '+');
        std::replace(sig.begin(), sig.end(), '_', '/');
        return sig + "==";
    }());
    // Replaces one member of the signed object, keeps its existing sig and kid, and writes it out
    // compactly.
    const auto resigned = [&](const char* key, JsonValue value) {
        return Json::compact(with(signedObject, key, std::move(value)));
    };
    FeedSigner stranger;

    // An empty sig, or one in the wrong alphabet or of the wrong decoded length, counts as
    // badSignature rather than unsigned. A sig that is missing or not text counts as unsigned. The
    // kid is looked up before any bytes are verified, so an empty key table yields unknownKey.
    const struct {
        const char* name;
        std::string document;
        FeedKeys::Trusted keys;
        Problem problem;
    } cases[] = {
        {"array", "[1,2]", keys, Problem::notJSON()},
        {"text", R"("feed")", keys, Problem::notJSON()},
        {"empty", "", keys, Problem::notJSON()},
        {"cut short", signedGood.substr(0, signedGood.size() - 1), keys, Problem::notJSON()},
        {"no sig", Json::compact(without(signedObject, "sig")), keys, Problem::unsigned_()},
        {"sig not text", resigned("sig", 12), keys, Problem::unsigned_()},
        {"no kid", Json::compact(without(signedObject, "kid")), keys, Problem::unsigned_()},
        {"kid not text", resigned("kid", JsonValue::array({"feed1"})), keys, Problem::unsigned_()},
        {"unknown kid", signer.sign(good, "feed2"), keys, Problem::unknownKey("feed2")},
        {"no keys at all", signedGood, {}, Problem::unknownKey("feed1")},
        {"standard base64 of a good signature", resigned("sig", Base64::encoded(sigBytes)), keys,
         Problem::badSignature()},
        {"empty sig", resigned("sig", ""), keys, Problem::badSignature()},
        {"sig with other characters", resigned("sig", std::string(86, '!')), keys, Problem::badSignature()},
        {"63 bytes", resigned("sig", Base64::encodedURLSafe(sigBytes.substr(1))), keys,
         Problem::badSignature()},
        {"65 bytes", resigned("sig", Base64::encodedURLSafe(sigBytes + "x")), keys, Problem::badSignature()},
        {"another key's signature", stranger.sign(good), keys, Problem::badSignature()},
        {"member changed after signing", resigned("build", 46), keys, Problem::badSignature()},
        {"member added after signing", resigned("channel", "beta"), keys, Problem::badSignature()},
        {"download moved after signing", resigned("url", "https://evil.example/x"), keys,
         Problem::badSignature()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemOf(c.document, c.keys), c.problem) << c.name;
}

TEST_F(UpdateFeedTest, SignatureCoversMembersNotTheirOrderOrSpacing) {
    const JsonValue object = Json::parse(signer.sign(FeedSigner::goodFeed()));
    // Inserting each member at offset 2, just after "{\n", puts later members above earlier ones
    // and so reverses their order. The final comma is removed afterwards.
    std::string reordered = "{\n";
    // Members written in reverse order, with white space the canonical form leaves out.
    for (auto member = object.items().begin(); member != object.items().end(); ++member)
        reordered.insert(2, "  " + JsonValue(member.key()).dump() + " : " + member.value().dump() + ",\n");
    reordered.erase(reordered.rfind(','), 1);
    reordered += "}\n";
    // Confirms the written order is not sorted order, in which "build" comes before "version".
    ASSERT_NE(reordered.find("\"version\""), std::string::npos);
    ASSERT_LT(reordered.find("\"version\""), reordered.find("\"build\""));
    EXPECT_EQ(problemOf(reordered, keys), std::nullopt) << reordered;
}

TEST_F(UpdateFeedTest, SizeLimitIsTheWholeDocument) {
    // An empty padding member measures the document's fixed size. Filling it with room characters
    // then lands exactly on maxBytes: for example, if the unpadded document is N bytes, the padded
    // one is N + (maxBytes − N).
    const std::string unpadded = signer.sign(with(FeedSigner::goodFeed(), "padding", ""));
    const std::size_t room = UpdateFeed::maxBytes - unpadded.size();
    const std::string atLimit = signer.sign(with(FeedSigner::goodFeed(), "padding", std::string(room, 'p')));
    ASSERT_EQ(atLimit.size(), UpdateFeed::maxBytes);
    EXPECT_EQ(problemOf(atLimit, keys), std::nullopt);
    // A single extra space past the limit is refused, so the limit counts the whole text and not
    // just its JSON content.
    EXPECT_EQ(problemOf(atLimit + " ", keys), Problem::tooLarge());
    // Unbalanced brackets would otherwise be notJSON. Getting tooLarge instead shows the size is
    // checked before parsing.
    EXPECT_EQ(problemOf(std::string(UpdateFeed::maxBytes + 1, '['), keys), Problem::tooLarge());
}

TEST_F(UpdateFeedTest, DeeplyNestedDocumentsAreRefusedWithoutExhaustingTheStack) {
    // As deep as the size limit allows, with a signature of the right length so that the
    // canonical bytes are asked for, on a thread whose stack is as small as a worker's may be.
    const std::size_t depth = (UpdateFeed::maxBytes - 200) / 2;
    // Uses the signer's key id "feed1", and 86 characters, which is the unpadded base64url length
    // of a 64-byte signature.
    const std::string deep = R"({"kid":"feed1","sig":")" + std::string(86, 'A') + R"(","x":)" +
                             std::string(depth, '[') + std::string(depth, ']') + "}";
    ASSERT_LE(deep.size(), UpdateFeed::maxBytes);
    std::optional<Problem> problem;
    // Runs the parse on a 256 KiB stack.
    onSmallStack(256 * 1024, [&] { problem = problemOf(deep, keys); });
    EXPECT_EQ(problem, Problem::notJSON()) << "refused before anything walks it";
}

TEST_F(UpdateFeedTest, FieldProblemsFollowTheCheckOrder) {
    const JsonValue good = FeedSigner::goodFeed();
    // Fields are checked in this order: version, build, url, sha256, minimumSystemVersion. The
    // first fault found wins. A build must be a whole, non-negative number or numeric text, and
    // 1e19 is still refused. A url with a user or a non-443 port reports only its host as
    // untrusted.
    const struct {
        const char* name;
        JsonValue feed;
        Problem problem;
    } cases[] = {
        {"no version", without(good, "version"), Problem::missing("version")},
        {"version a number", with(good, "version", 1.2), Problem::invalid("version")},
        {"version no version", with(good, "version", "1.2-beta-1"), Problem::invalid("version")},
        {"no build", without(good, "build"), Problem::missing("build")},
        {"build fraction", with(good, "build", 12.5), Problem::invalid("build")},
        {"build negative", with(good, "build", -1), Problem::invalid("build")},
        {"build true", with(good, "build", true), Problem::invalid("build")},
        {"build null", with(good, "build", nullptr), Problem::invalid("build")},
        {"build a word", with(good, "build", "twelve"), Problem::invalid("build")},
        {"build a negative text", with(good, "build", "-3"), Problem::invalid("build")},
        {"build a huge number", with(good, "build", 1e19), Problem::invalid("build")},
        {"no url", without(good, "url"), Problem::missing("url")},
        {"url a number", with(good, "url", 7), Problem::invalid("url")},
        {"url over http", with(good, "url", "http://downloads.tolvane.app/T.AppImage"),
         Problem::invalid("url")},
        {"url not a URL", with(good, "url", "https://downloads.tolvane.app/a b"), Problem::invalid("url")},
        {"url with a backslash", with(good, "url", "https://evil.example\\@downloads.tolvane.app/"),
         Problem::invalid("url")},
        {"url without host", with(good, "url", "https:///T.AppImage"), Problem::invalid("url")},
        {"url on another host", with(good, "url", "https://Evil.example/T.AppImage"),
         Problem::untrustedHost("Evil.example")},
        {"url with a user", with(good, "url", "https://dj@downloads.tolvane.app/T.AppImage"),
         Problem::untrustedHost("downloads.tolvane.app")},
        {"url with port 8443", with(good, "url", "https://downloads.tolvane.app:8443/T.AppImage"),
         Problem::untrustedHost("downloads.tolvane.app")},
        {"url under a look-alike", with(good, "url", "https://downloads.tolvane.app.evil.example/T"),
         Problem::untrustedHost("downloads.tolvane.app.evil.example")},
        {"no sha256", without(good, "sha256"), Problem::missing("sha256")},
        {"sha256 a number", with(good, "sha256", 12), Problem::invalid("sha256")},
        {"sha256 short", with(good, "sha256", std::string(63, 'a')), Problem::invalid("sha256")},
        {"sha256 not hex", with(good, "sha256", std::string(63, 'a') + "g"), Problem::invalid("sha256")},
        {"no minimum system", without(good, "minimumSystemVersion"),
         Problem::missing("minimumSystemVersion")},
        {"minimum system a number", with(good, "minimumSystemVersion", 5),
         Problem::invalid("minimumSystemVersion")},
        {"first fault wins", with(with(good, "version", "x"), "url", "http://x/"),
         Problem::invalid("version")},
        {"url before sha256", with(with(good, "sha256", 1), "url", "https://x/"),
         Problem::untrustedHost("x")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(problemOfSigned(c.feed), c.problem) << c.name;
}

TEST_F(UpdateFeedTest, FieldsReadInTheirAcceptedForms) {
    const JsonValue good = FeedSigner::goodFeed();
    // These cases show the accepted forms. A build may be a number, numeric text, a whole float or
    // "+0". The url is kept as written, and sha256 is lowercased. notes that are not text, or
    // absent, become empty, and longer notes are cut to 4000 characters.
    const struct {
        const char* name;
        JsonValue feed;
        std::function<void(const UpdateFeed&)> check;
    } cases[] = {
        {"build a number", with(good, "build", 12), [](const UpdateFeed& f) { EXPECT_EQ(f.build, 12); }},
        {"build a text", with(good, "build", "12"), [](const UpdateFeed& f) { EXPECT_EQ(f.build, 12); }},
        {"build a whole float", with(good, "build", 12.0),
         [](const UpdateFeed& f) { EXPECT_EQ(f.build, 12); }},
        {"build zero", with(good, "build", "+0"), [](const UpdateFeed& f) { EXPECT_EQ(f.build, 0); }},
        {"url in capitals", with(good, "url", "HTTPS://DOWNLOADS.TOLVANE.APP/T.AppImage"),
         [](const UpdateFeed& f) { EXPECT_EQ(f.url, "HTTPS://DOWNLOADS.TOLVANE.APP/T.AppImage"); }},
        {"url with port 443", with(good, "url", "https://tolvane.app:443/T.AppImage"),
         [](const UpdateFeed& f) { EXPECT_EQ(f.url, "https://tolvane.app:443/T.AppImage"); }},
        {"sha256 in capitals", with(good, "sha256", std::string(64, 'F')),
         [](const UpdateFeed& f) { EXPECT_EQ(f.sha256, std::string(64, 'f')); }},
        {"notes a number", with(good, "notes", 5), [](const UpdateFeed& f) { EXPECT_EQ(f.notes, ""); }},
        {"no notes", without(good, "notes"), [](const UpdateFeed& f) { EXPECT_EQ(f.notes, ""); }},
        {"long notes", with(good, "notes", std::string(5000, 'n')),
         [](const UpdateFeed& f) { EXPECT_EQ(f.notes, std::string(4000, 'n')); }},
        // Characters, not bytes or code points: an e with a combining accent is one.
        {"long accented notes",
         with(good, "notes",
              [] {
                  // 4100 repeats of a 3-byte sequence make 12300 bytes. Cut to 4000 characters,
                  // that leaves 12000 bytes.
                  std::string notes;
                  for (int i = 0; i < 4100; ++i)
                      notes += "e\xcc\x81";
                  return notes;
              }()),
         [](const UpdateFeed& f) { EXPECT_EQ(f.notes.size(), 4000u * 3); }},
        {"further members", with(good, "channel", JsonValue::object({{"name", "beta"}})),
         [](const UpdateFeed& f) { EXPECT_EQ(f.build, 45); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.check(parsed(c.feed));
    }
}

TEST(UpdateFeed, CanonicalBytesAreCompactSortedJsonWithoutSig) {
    const struct {
        const char* object;
        const char* bytes;
    } cases[] = {
        {R"({"sig":"x","b":1,"a":"x/y","kid":"k"})", R"({"a":"x/y","b":1,"kid":"k"})"},
        // Keys sort by their UTF-8 bytes: capitals, then small letters, then accented letters.
        {R"({"é":1,"a":2,"B":3,"ab":4})", R"({"B":3,"a":2,"ab":4,"é":1})"},
        {R"({"t":"q\"b\\n\n\t\u0001\u007f\u00e9\/"})", "{\"t\":\"q\\\"b\\\\n\\n\\t\\u0001\x7f\xc3\xa9/\"}"},
        {R"({"c":"\b\f\r\u001F"})", R"({"c":"\b\f\r\u001f"})"},
        {R"({"n":[12,12.0,12.5,-0,1E2,1e21,1e-7,0.1,-3,18446744073709551616]})",
         R"({"n":[12,12.0,12.5,0,100.0,1e+21,1e-07,0.1,-3,1.8446744073709552e+19]})"},
        {R"({"o":{"z":null,"a":[true,false]}})", R"({"o":{"a":[true,false],"z":null}})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateFeed::canonical(Json::parse(c.object)), c.bytes) << c.object;
    // A document whose top level is not an object has no canonical bytes.
    EXPECT_EQ(UpdateFeed::canonical(Json::parse("[1]")), std::nullopt);
}

TEST(UpdateFeed, TrustedDownloadsAreHttpsOnTheDownloadHosts) {
    const struct {
        const char* url;
        bool trusted;
    } cases[] = {
        {"https://tolvane.app/T.AppImage", true},
        {"https://downloads.tolvane.app/T.AppImage", true},
        {"HTTPS://Downloads.Tolvane.App/T.AppImage", true},
        {"https://downloads.tolvane.app:443/T.AppImage", true},
        {"https://downloads.tolvane.app:/T.AppImage", true},
        {"https://downloads.tolvane.app", true},
        {"http://downloads.tolvane.app/T.AppImage", false},
        {"https://downloads.tolvane.app:8443/T.AppImage", false},
        {"https://dj@downloads.tolvane.app/T.AppImage", false},
        {"https://:pw@downloads.tolvane.app/T.AppImage", false},
        {"https://www.tolvane.app/T.AppImage", false},
        {"https://tolvane.app./T.AppImage", false},
        {"https://tolvane.app%2eevil.example/T", false},
        {"https:tolvane.app/T.AppImage", false},
        {"//tolvane.app/T.AppImage", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UpdateFeed::isTrustedDownload(c.url), c.trusted) << c.url;
    EXPECT_EQ(UpdateFeed::feedURL(), "https://tolvane.app/updates.json");
    // The feed's own URL passes the same download check.
    EXPECT_TRUE(UpdateFeed::isTrustedDownload(UpdateFeed::feedURL()));
}

TEST(UpdateFeed, NewerByVersionThenBuildAndRunsFromItsMinimumSystem) {
    UpdateFeed feed;
    feed.version = *ReleaseVersion::parse("1.2");
    feed.build = 45;
    feed.minimumSystemVersion = *ReleaseVersion::parse("26.1");
    const auto v = [](const char* text) { return *ReleaseVersion::parse(text); };

    // isNewer compares version first and looks at build only when versions are equal. For example,
    // running "1.2-beta" build 99 is still older than feed 1.2 build 45, so it ranks the
    // pre-release below 1.2.
    EXPECT_TRUE(feed.isNewer(v("1.1.9"), 99));
    EXPECT_TRUE(feed.isNewer(v("1.2.0"), 44));
    EXPECT_FALSE(feed.isNewer(v("1.2.0"), 45));
    EXPECT_FALSE(feed.isNewer(v("1.2.1"), 0));
    EXPECT_TRUE(feed.isNewer(v("1.2-beta"), 99));

    // runs compares the system version with the 26.1 minimum: 26.0.5 is below it, while 26.1.0 and
    // 27.0.0 meet it.
    EXPECT_FALSE(feed.runs({26, 0, 5}));
    EXPECT_TRUE(feed.runs({26, 1, 0}));
    EXPECT_TRUE(feed.runs({27, 0, 0}));
}

TEST(UpdateFeed, ProblemsReadAsTheTraceWritesThem) {
    const struct {
        Problem problem;
        const char* text;
    } cases[] = {
        {Problem::missing("version"), R"(missing("version"))"},
        {Problem::invalid("build"), R"(invalid("build"))"},
        {Problem::unknownKey("feed2"), R"(unknownKey("feed2"))"},
        {Problem::untrustedHost(""), R"(untrustedHost(""))"},
        {Problem::untrustedHost("a\"b\\c\nd"), R"(untrustedHost("a\"b\\c\nd"))"},
        {Problem::unknownKey(std::string("k\x01", 2)), R"(unknownKey("k\u{1}"))"},
        {Problem::tooLarge(), "tooLarge"},
        {Problem::notJSON(), "notJSON"},
        {Problem::unsigned_(), "unsigned"},
        {Problem::badSignature(), "badSignature"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.problem.what(), c.text);
    // Equality takes both the kind and the field into account.
    EXPECT_NE(Problem::missing("url"), Problem::invalid("url"));
    EXPECT_NE(Problem::missing("url"), Problem::missing("sha256"));
}

TEST(FeedKeys, LiveKeysDecodeAndBrokenEntriesAreLeftOut) {
    const auto live = FeedKeys::trusted();
    // The built-in key table holds exactly one key, "feed1".
    ASSERT_EQ(live.size(), 1u);
    EXPECT_TRUE(live.contains("feed1"));

    const std::string key(32, 'k');
    // Only padded standard base64 that decodes to 32 bytes is kept. The unpadded URL-safe entry is
    // dropped even though it encodes the same 32 bytes.
    const auto kept = FeedKeys::trusted({{"good", Base64::encoded(key)},
                                         {"short", Base64::encoded(key.substr(1))},
                                         {"long", Base64::encoded(key + "k")},
                                         {"unpadded", Base64::encodedURLSafe(key)},
                                         {"not base64", "not base64 at all, not at all, no no no no!"}});
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(std::string(kept.at("good").begin(), kept.at("good").end()), key);
}
