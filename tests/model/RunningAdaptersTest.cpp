// The services the running application and its sample runs bring to the model.

#include "fixtures/ScopedVariable.h"
#include "fixtures/TestEnvironment.h"
#include "model/AppModel.h"
#include "model/adapters/InertServices.h"
#include "model/adapters/RunningAppInfo.h"
#include "model/adapters/SystemKeychainAccess.h"
#include "platform/keychain/MemoryKeychain.h"
#include "support/LiveServices.h"
#include "support/ManualExecutor.h"
#include "takes/SampleTakes.h"

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// stamped yields the given version string, or "dev" when it is empty or null.
TEST(RunningAppInfo, TellsTheStampedVersionOrDevAndWhereItRunsFrom) {
    EXPECT_EQ(RunningAppInfo::stamped("1.4.2"), "1.4.2");
    EXPECT_EQ(RunningAppInfo::stamped(""), "dev");
    EXPECT_EQ(RunningAppInfo::stamped(nullptr), "dev");

    RunningAppInfo app;
    EXPECT_FALSE(app.version().empty());
    EXPECT_FALSE(app.build().empty());
    // Without APPIMAGE set, the bundle path is the running executable resolved through
    // /proc/self/exe, and its file name serves as the bundle identifier.
    EXPECT_EQ(app.bundlePath(), std::filesystem::canonical("/proc/self/exe"));
    EXPECT_EQ(app.bundleID(), std::filesystem::canonical("/proc/self/exe").filename());
    {
        // ScopedVariable sets APPIMAGE only for this block, and the path then reports the image
        // file instead of the executable.
        test::ScopedVariable image("APPIMAGE", "/home/dj/Applications/Tolvane.AppImage");
        EXPECT_EQ(app.bundlePath(), "/home/dj/Applications/Tolvane.AppImage");
    }
    const auto icon = app.iconPNG();
    ASSERT_TRUE(icon);
    // Bytes one to three of the PNG signature spell PNG, so this checks that the icon data is a
    // PNG image.
    EXPECT_EQ(std::string(icon->begin() + 1, icon->begin() + 4), "PNG");
}

TEST(SystemKeychainAccess, ReadsAndRemovesByServiceAndStaysQuietOnFailures) {
    auto keychain = std::make_shared<MemoryKeychain>();
    keychain->add("Tolvane Mixcloud", "dj", "token");
    keychain->add("Tolvane Mixcloud app", "client", "secret");
    SystemKeychainAccess access(keychain);

    const auto item = access.read("Tolvane Mixcloud");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->account, "dj");
    EXPECT_EQ(item->secret, "token");

    access.remove("Tolvane Mixcloud");
    EXPECT_FALSE(access.read("Tolvane Mixcloud"));
    EXPECT_TRUE(access.read("Tolvane Mixcloud app")) << "other services keep their items";

    // With liveServices off, nothing is read even though the item is still stored; the flag is
    // switched back so later steps see live services.
    liveServices = false;
    EXPECT_FALSE(access.read("Tolvane Mixcloud app"));
    liveServices = true;

    // An unavailable keychain makes read return nothing and remove return without throwing.
    keychain->setUnavailable(true);
    EXPECT_FALSE(access.read("Tolvane Mixcloud app"));
    EXPECT_NO_THROW(access.remove("Tolvane Mixcloud app"));
}

/** Every file below `folder`, as paths relative to it. */
std::vector<std::filesystem::path> filesBelow(const std::filesystem::path& folder) {
    // Collects every regular file under the folder recursively; directories are left out, so empty
    // folders created by a run do not count.
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            files.push_back(std::filesystem::relative(entry.path(), folder));
    return files;
}

// Snapshots the files under HOME, drives a sample model through loading takes, naming, remembering
// a choice, recording and connecting Mixcloud, and expects the same files afterwards.
TEST(InertServices, ASampleRunReadsAndWritesNoneOfTheUsersFiles) {
    const auto home = std::filesystem::path(std::getenv("HOME"));
    std::filesystem::create_directories(home);
    const auto samples = test::freshFolder("samples");
    SampleTakes::write(SampleTakes::standard(), samples, TimeZone::utc());
    const auto before = filesBelow(home);

    // The block ends the model's life before the second snapshot, so anything done while tearing
    // it down is counted too.
    ManualExecutor executor;
    {
        auto model = AppModel::sampleModel(InertServices::make(executor), executor, executor, true, false);
        model->loadSampleTakes(samples, true);
        model->setDjName("DJ Sample");
        model->rememberChoice(SourceRef::device("usb-ddj"));
        model->record();
        model->connectMixcloud(std::nullopt);
        // Advancing 60 seconds runs the work the executor has queued, after which no recorder
        // remains and the sample takes are listed.
        executor.advance(60);
        EXPECT_FALSE(model->recorder());
        EXPECT_FALSE(model->takes().empty());
    }
    EXPECT_EQ(filesBelow(home), before);
}

} // namespace
} // namespace tolvane
