/*
 * Tests the offer to move a running AppImage into ~/Applications by calling MoveOffer::run with a
 * Context built from OfferRig. In that Context, alerts are answered from a scripted queue and
 * recorded, quits and off-thread copies are counted, and the recorder check returns a fixed flag.
 * Each test puts files under XdgFolders::home() and scripts the answers by button index. It then
 * checks the alerts asked, the stored refusal, what is on disk and whether the app quit.
 * failureText is tested on its own, with made-up failures and paths and no disk access.
 */
#include "ui/platform/MoveOffer.h"

#include "fixtures/TestEnvironment.h"
#include "platform/files/XdgFolders.h"
#include "support/FileIO.h"
#include "support/InMemoryPreferences.h"
#include "support/UniqueFd.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/platform/AlertDialog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>

namespace tolvane {
namespace {

/** An offer with its alerts answered from a script and everything it asks written down. */
struct OfferRig {
    // Holds the stored refusal: tests set MoveOffer::neverOffer here beforehand or read it back
    // afterwards.
    InMemoryPreferences preferences;
    // Every alert handed to ask, in order; index 0 is the offer itself and index 1 is whatever
    // alert run shows after it.
    std::vector<Prompts::Alert> asked;
    // Consumed from the front, one per alert; a test lists one entry per alert it expects run to
    // show.
    std::vector<Prompts::Answer> answers;
    // Returned by recorderRunning, so a test can say that a copy of the app is recording.
    bool recording = false;
    int quits = 0;
    // Counts calls to offThread, so a test can check the copy went through it exactly once.
    int copiesOffThread = 0;

    MoveOffer::Context context(std::optional<std::filesystem::path> appImage) {
        return {.appImage = std::move(appImage),
                .home = XdgFolders::home(),
                .preferences = &preferences,
                .ask =
                    [this](const Prompts::Alert& alert) {
                        asked.push_back(alert);
                        // Once the script is used up, a default-constructed Answer is returned.
                        // For example, with answers {answer(1)} the first alert gets button 1 and
                        // any later alert gets the default.
                        const auto answer = answers.empty() ? Prompts::Answer{} : answers.front();
                        if (!answers.empty())
                            answers.erase(answers.begin());
                        return answer;
                    },
                .recorderRunning = [this] { return recording; },
                .quit = [this] { ++quits; },
                .offThread =
                    [this](const std::function<void()>& work) {
                        ++copiesOffThread;
                        // The work runs on its own thread but is joined at once, so run sees the
                        // copy finished when offThread returns.
                        std::thread(work).join();
                    },
                // A process that has ended: the relaunch starts at once.
                .self = 999999};
    }
};

// button indexes the alert's buttons; for the offer, 0 is "Move to ~/Applications" and 1 is "Not
// Now". suppressed is the alert's tick box, which with Not Now stores the refusal.
Prompts::Answer answer(std::size_t button, bool suppressed = false) {
    Prompts::Answer answer;
    answer.button = button;
    answer.suppressed = suppressed;
    return answer;
}

// Rewrites a small executable script at ~/Downloads/Tolvane.AppImage, owner-only rwx, so every
// caller gets a fresh image to move.
std::filesystem::path downloaded() {
    const auto path = XdgFolders::home() / "Downloads" / "Tolvane.AppImage";
    std::filesystem::create_directories(path.parent_path());
    FileIO::writeAtomically(path, "#!/bin/sh\nexit 0\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// Each case gets a fresh rig and answers Not Now, so run returns false in all of them. Only the
// number of alerts asked, one or zero, shows whether the offer was made. The "already there" path
// is never created; the path alone decides that case.
TEST(MoveOffer, IsMadeOnlyForAnAppImageOutsideApplicationsWithNoTakeAndNoRefusalStored) {
    const auto image = downloaded();
    const struct {
        const char* what;
        std::optional<std::filesystem::path> appImage;
        bool takeRunning;
        bool neverOffer;
        bool offered;
    } cases[] = {
        {"from Downloads", image, false, false, true},
        {"a take records", image, true, false, false},
        {"told not to ask", image, false, true, false},
        {"no AppImage", std::nullopt, false, false, false},
        {"already there", XdgFolders::home() / "Applications" / "Tolvane.AppImage", false, false, false},
    };
    for (const auto& c : cases) {
        OfferRig rig;
        if (c.neverOffer)
            rig.preferences.set(MoveOffer::neverOffer, PreferenceValue(true));
        rig.answers = {answer(1)}; // Not Now
        EXPECT_FALSE(MoveOffer::run(rig.context(c.appImage), c.takeRunning)) << c.what;
        EXPECT_EQ(rig.asked.size(), c.offered ? 1u : 0u) << c.what;
    }
}

TEST(MoveOffer, NotNowWithTheBoxTickedStopsFurtherOffers) {
    // Applications is removed first, so the last checks prove that Not Now neither creates the
    // folder nor quits.
    std::filesystem::remove_all(XdgFolders::home() / "Applications");
    OfferRig rig;
    rig.answers = {answer(1, true)};
    EXPECT_FALSE(MoveOffer::run(rig.context(downloaded()), false));
    ASSERT_EQ(rig.asked.size(), 1u);
    EXPECT_EQ(rig.asked[0].message, "Move Tolvane to ~/Applications?");
    EXPECT_EQ(rig.asked[0].buttons, (std::vector<std::string>{"Move to ~/Applications", "Not Now"}));
    EXPECT_TRUE(rig.preferences.lenientBoolean(MoveOffer::neverOffer));
    EXPECT_FALSE(std::filesystem::exists(XdgFolders::home() / "Applications"));
    EXPECT_EQ(rig.quits, 0);
}

TEST(MoveOffer, ARecordingCopyInApplicationsRefusesTheMoveAndSaysWhy) {
    const auto installed = XdgFolders::home() / "Applications" / "Tolvane.AppImage";
    std::filesystem::create_directories(installed.parent_path());
    FileIO::writeAtomically(installed, "old");
    OfferRig rig;
    rig.recording = true;
    // The first 0 picks Move on the offer; the second 0 dismisses the failure alert that follows.
    rig.answers = {answer(0), answer(0)};
    EXPECT_FALSE(MoveOffer::run(rig.context(downloaded()), false));
    ASSERT_EQ(rig.asked.size(), 2u);
    EXPECT_EQ(rig.asked[1].message, "Tolvane could not move itself");
    EXPECT_EQ(rig.asked[1].informative,
              "A take is recording from the copy in ~/Applications.\n\nMove the AppImage to "
              "~/Applications in a file manager, then open it there.");
    // The recording copy keeps its content "old", so the move was refused before anything was
    // written.
    EXPECT_EQ(FileIO::readAll(installed), "old");
    EXPECT_EQ(rig.quits, 0);
}

TEST(MoveOffer, AFileWhereTheFolderGoesIsNamedInTheFailure) {
    const auto applications = XdgFolders::home() / "Applications";
    std::filesystem::remove_all(applications);
    // A regular file now sits where the folder must be created, so making the folder fails.
    FileIO::writeAtomically(applications, "not a folder");
    OfferRig rig;
    rig.answers = {answer(0), answer(0)};
    EXPECT_FALSE(MoveOffer::run(rig.context(downloaded()), false));
    ASSERT_EQ(rig.asked.size(), 2u);
    EXPECT_EQ(rig.asked[1].message, "Tolvane could not move itself");
    EXPECT_EQ(
        rig.asked[1].informative,
        "Tolvane could not be moved to ~/Applications: a file named Applications is in the way.\n\nMove "
        "the AppImage to ~/Applications in a file manager, then open it there.");
    EXPECT_EQ(rig.asked[1].buttons, std::vector<std::string>{"OK"});
    // Renders the failure alert offscreen and saves a picture of it as a test artifact.
    AlertDialog shown(rig.asked[1]);
    shown.show();
    test::saveArtifact(shown.grab().toImage(), "move-failure-alert");
    EXPECT_EQ(FileIO::readAll(applications), "not a folder");
    EXPECT_EQ(rig.quits, 0);
    // Removes the blocking file so later tests can create the folder.
    std::filesystem::remove(applications);
}

// failureText chooses a phrase from the error code only when the failing path is the folder or
// lies inside it, and writes the home prefix as ~. A failure on ~/Downloads, or one without a
// system error, keeps its own message. ENOTDIR and EEXIST both read as a file in the way, and
// ENOSPC and EDQUOT both read as a full disk.
TEST(MoveOffer, AFailedMoveSaysWhatStoodInTheFoldersWay) {
    const std::filesystem::path home = "/home/dj";
    const auto folder = home / "Applications";
    const auto failure = [](int error, const std::filesystem::path& path) {
        return AppImageMove::Failure("cannot do it: " + std::to_string(error),
                                     std::error_code(error, std::generic_category()), path);
    };
    const struct {
        AppImageMove::Failure failure;
        std::string text;
    } cases[] = {
        {failure(ENOTDIR, folder),
         "Tolvane could not be moved to ~/Applications: a file named Applications is in the way."},
        {failure(EEXIST, folder),
         "Tolvane could not be moved to ~/Applications: a file named Applications is in the way."},
        {failure(ENOENT, folder),
         "Tolvane could not be moved to ~/Applications: that folder does not exist."},
        {failure(EACCES, folder),
         "Tolvane could not be moved to ~/Applications: that folder is not writable."},
        {failure(EPERM, folder / "Tolvane.AppImage"),
         "Tolvane could not be moved to ~/Applications: that folder is not writable."},
        {failure(EROFS, folder / ".Tolvane.AppImage.moving-a1b2c3"),
         "Tolvane could not be moved to ~/Applications: its disk is read-only."},
        {failure(ENOSPC, folder / "Tolvane.AppImage"),
         "Tolvane could not be moved to ~/Applications: its disk is full."},
        {failure(EDQUOT, folder / "Tolvane.AppImage"),
         "Tolvane could not be moved to ~/Applications: its disk is full."},
        {failure(EIO, folder / "Tolvane.AppImage"),
         "Tolvane could not be moved to ~/Applications: Input/output error."},
        // Not about the folder, or not a system error: the failure's own words.
        {failure(EACCES, home / "Downloads" / "Tolvane.AppImage"), "cannot do it: " + std::to_string(EACCES)},
        {AppImageMove::Failure(AppImageMove::recordingMessage), AppImageMove::recordingMessage},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MoveOffer::failureText(c.failure, folder, home), c.text) << c.failure.what();
    // A folder outside home keeps its full path, and the name after "a file named" is the folder's
    // last component, here apps.
    EXPECT_EQ(MoveOffer::failureText(failure(ENOTDIR, "/opt/apps"), "/opt/apps", home),
              "Tolvane could not be moved to /opt/apps: a file named apps is in the way.")
        << "a folder outside the home folder";
}

// Choosing Move makes run return true after three things are placed: the copy in Applications, a
// desktop entry and a 256x256 icon under the data home. The copy goes through offThread once and
// quit is called once.
TEST(MoveOffer, MovesStartsTheCopyAndQuits) {
    OfferRig rig;
    rig.answers = {answer(0)};
    EXPECT_TRUE(MoveOffer::run(rig.context(downloaded()), false));
    EXPECT_EQ(rig.asked.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(XdgFolders::home() / "Applications" / "Tolvane.AppImage"));
    EXPECT_TRUE(std::filesystem::exists(XdgFolders::dataHome() / "applications" / "tolvane.desktop"));
    EXPECT_TRUE(std::filesystem::exists(XdgFolders::dataHome() / "icons/hicolor/256x256/apps/tolvane.png"));
    EXPECT_EQ(rig.copiesOffThread, 1);
    EXPECT_EQ(rig.quits, 1);
}

// Each image is a non-regular file: a FIFO, /dev/null, a directory and a bound Unix socket. run is
// checked to refuse each one, naming its kind, before it creates anything.
TEST(MoveOffer, OnlyAFileIsMovedAndAnythingElseEndsTheOfferAtOnceSayingWhatItIs) {
    const auto fifo = XdgFolders::home() / "Downloads" / "Pipe.AppImage";
    std::filesystem::create_directories(fifo.parent_path());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0700), 0);
    const auto folder = XdgFolders::home() / "Downloads" / "Folder.AppImage";
    std::filesystem::create_directories(folder);
    const auto socket = XdgFolders::home() / "Downloads" / "Socket.AppImage";
    const UniqueFd bound(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // At most size-1 bytes are copied, so the zero-initialised last byte of sun_path stays as the
    // terminator.
    socket.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(bound.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::filesystem::path appImage;
        std::string kind;
    } cases[] = {
        {fifo, "a named pipe"},
        {"/dev/null", "a device"},
        {folder, "a folder"},
        {socket, "a socket"},
    };
    const auto applications = XdgFolders::home() / "Applications";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Each case starts without Applications, so the check below shows the refusal made no
        // folder.
        std::filesystem::remove_all(applications);
        OfferRig rig;
        rig.answers = {answer(0), answer(0)};
        auto moving =
            std::async(std::launch::async, [&] { return MoveOffer::run(rig.context(c.appImage), false); });
        if (moving.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
            // Lets an open() that waits for a writer go on, so the failure shows instead of a hang.
            const UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
            ADD_FAILURE() << "the move waits on the image";
        }
        // get() waits for run to finish even after a timeout, so the rest of the case still sees
        // its final answer.
        EXPECT_FALSE(moving.get());
        ASSERT_EQ(rig.asked.size(), 2u);
        EXPECT_EQ(rig.asked[1].message, "Tolvane could not move itself");
        EXPECT_EQ(rig.asked[1].informative,
                  "Tolvane runs from " + c.appImage.string() + ", which is " + c.kind +
                      ", not a file, so it cannot be copied.\n\nMove the AppImage to ~/Applications in a "
                      "file manager, then open it there.");
        EXPECT_FALSE(std::filesystem::exists(applications)) << "nothing made for it";
        EXPECT_FALSE(std::filesystem::exists(XdgFolders::dataHome() / "applications" / "tolvane.desktop"));
        EXPECT_EQ(rig.quits, 0);
    }
}

} // namespace
} // namespace tolvane
