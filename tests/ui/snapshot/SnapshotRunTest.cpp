// `Tolvane --snapshot` as a program: each scene's exit status, size and a few pixels, the same
// bytes on a second run, no sound server asked and no file of the user's touched, and no picture
// and status 1 when nothing could be written. Every run
// starts in a folder of its own, where nothing of the repository's lies. Each scene is a test of
// its own, so no test's length grows with the number of scenes.

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"
#include "support/UniqueFd.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/paint/Angles.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

struct Run {
    std::optional<int> status;
    fs::path png;
    std::string errors;
};

/** `folder` as the working folder while it lives. */
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(before_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path before_ = fs::current_path();
};

/**
    A sound server's socket that never answers: a program that tries to reach the sound server
    leaves its connection waiting here (and libpulse its cookie in the home folder).
*/
class UnansweredSoundServer {
public:
    UnansweredSoundServer() : path_(test::freshFolder("pulse") / "native") {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path_.string().copy(address.sun_path, sizeof address.sun_path - 1);
        if (!socket_ ||
            ::bind(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(socket_.get(), 8) != 0)
            throw std::runtime_error("cannot listen at " + path_.string());
    }

    std::string address() const { return "unix:" + path_.string(); }

    bool reached() const {
        const UniqueFd peer(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        return static_cast<bool>(peer);
    }

private:
    fs::path path_;
    UniqueFd socket_{::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
};

std::vector<fs::path> everythingBelow(const fs::path& folder) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        found.push_back(entry.path());
    return found;
}

/** Runs a snapshot, which neither reaches a sound server nor leaves anything in the home folder. */
Run snapshot(const std::vector<std::string>& sceneArguments, std::optional<fs::path> png = std::nullopt) {
    const auto folder = test::freshFolder("snapshot");
    Run run{std::nullopt, png.value_or(folder / "scene.png"), {}};
    std::vector<std::string> arguments{"--snapshot", run.png.string()};
    arguments.insert(arguments.end(), sceneArguments.begin(), sceneArguments.end());
    const UnansweredSoundServer soundServer;
    const fs::path home = std::getenv("HOME");
    const auto before = everythingBelow(home);
    const auto process = [&] {
        const WorkingFolder working(folder);
        return std::make_unique<test::ChildProcess>(
            test::binaryDir() / "bin/Tolvane", arguments,
            test::ChildProcess::Options{{{"PULSE_SERVER", soundServer.address()}}, folder / "stderr"});
    }();
    const auto status = process->wait(60);
    run.status = status && WIFEXITED(*status) ? std::optional(WEXITSTATUS(*status)) : std::nullopt;
    run.errors = FileIO::readAll(folder / "stderr").value_or("");
    EXPECT_FALSE(soundServer.reached()) << "the snapshot asked the sound server";
    EXPECT_EQ(everythingBelow(home), before) << "the snapshot left a file in the home folder";
    return run;
}

int lightness(const QColor& colour) {
    return (colour.red() + colour.green() + colour.blue()) / 3;
}

bool dark(const QColor& c) {
    return c.alpha() == 255 && lightness(c) < 90;
}

bool light(const QColor& c) {
    return c.alpha() == 255 && lightness(c) > 170;
}

/** A probe: the pixel at `at` passes `holds`, described by `what`. */
struct Probe {
    QPoint at;
    std::string what;
    std::function<bool(const QColor&)> holds;
};

Probe colourAt(QPoint at, const QColor& expected, std::string what, int tolerance = 6) {
    return {at, std::move(what),
            [expected, tolerance](const QColor& c) { return test::sameColour(c, expected, tolerance); }};
}

/** A point of the icon at `degrees` on the level ring of a 1024-pixel icon. */
QPoint ringPoint(double degrees) {
    return Angles::point({0.47 * 1024, 0.53 * 1024}, 0.292 * 1024, degrees).toPoint();
}

struct Scene {
    std::string name;  ///< the test's
    std::string value; ///< after "--scene"; empty for none
    std::vector<std::string> more;
    QSize size; ///< width 0: any; height 0: any
    std::vector<Probe> probes;
};

/** Names the scene in the list of tests, instead of its bytes. */
void PrintTo(const Scene& scene, std::ostream* out) {
    *out << scene.name;
}

/** The application icon at the alert's corner, drawn whichever folder the program started in. */
std::vector<Probe> alertProbes(bool darkWindow) {
    return {darkWindow ? Probe{{3, 3}, "a dark window", dark} : Probe{{3, 3}, "a light window", light},
            colourAt({40, 44}, Palette::red(), "the icon's red spindle"),
            colourAt({47, 45}, Palette::lime(), "the icon's lime label")};
}

std::vector<Scene> renderedScenes() {
    const auto transparent = [](const QColor& c) { return c.alpha() == 0; };
    const QColor armSilver = QColor::fromRgbF(0.62f, 0.66f, 0.62f);
    return {
        {"icon",
         "icon",
         {},
         {1024, 1024},
         {{{4, 4}, "a transparent corner", transparent},
          {{1019, 1019}, "a transparent corner", transparent},
          colourAt({481, 543}, Palette::red(), "the red spindle"),
          colourAt({584, 543}, Palette::lime(), "the lime label"),
          colourAt(ringPoint(102), Palette::green(), "the lowest light on the left"),
          {ringPoint(98 + 164 * (11.5 / 16 - 0.007)), "the left side's lit twelfth light",
           [](const QColor& c) { return c.green() > 200; }},
          {ringPoint(82 - 164 * (11.5 / 16 - 0.007)), "the right side's unlit twelfth light",
           [](const QColor& c) { return c.green() < 90; }}}},
        {"dmg",
         "dmg",
         {},
         {600, 400},
         {colourAt({300, 164}, Palette::lime(), "the arrow"),
          colourAt({160, 247}, QColor(111, 120, 113), "the left plate"),
          colourAt({440, 247}, QColor(111, 120, 113), "the right plate"),
          {{3, 3}, "the faceplate", dark}}},
        {"reportDark", "report:dark", {}, {}, alertProbes(true)},
        {"report", "report", {}, {}, alertProbes(false)},
        {"nomailDark", "nomail:dark", {}, {}, alertProbes(true)},
        {"postnameDark", "postname:dark", {}, {}, alertProbes(true)},
        {"microphone", "microphone", {}, {}, alertProbes(false)},
        {"settingsFull",
         "settings-full",
         {},
         {340, 0},
         {colourAt({3, 3}, Palette::ink(), "the ink background", 1)}},
        {"levelTurntables",
         "level:turntables",
         {},
         {980, 620},
         {{{3, 3}, "the faceplate", dark}, {{976, 616}, "the faceplate", dark}}},
        {"deck",
         "",
         {},
         {480, 580},
         {{{3, 3}, "the faceplate", dark}, colourAt({72, 527}, Palette::red(), "the key's red lamp", 12)}},
        {"idleDeck", "", {"--idle"}, {480, 580}, {{{3, 3}, "the faceplate", dark}}},
        {"main", "main", {}, {480, 580}, {{{3, 3}, "the faceplate", dark}}},
        // Halfway along the tube of the arm, which lands on the record during the scene's second.
        {"playback", "playback", {}, {480, 580}, {colourAt({391, 188}, armSilver, "the arm on the record")}},
        {"advanced", "advanced", {}, {920, 620}, {}},
        {"playbackAdvanced",
         "playback-advanced",
         {},
         {920, 620},
         {colourAt({446, 197}, armSilver, "the arm on the record")}},
        {"settings", "settings", {}, {920, 620}, {}},
        {"first", "first", {}, {980, 620}, {}},
        {"takes", "takes", {}, {480, 580}, {}},
        {"takesPlaying", "takes:playing", {}, {480, 580}, {}},
        {"setupListen", "setup:2", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"pickTurntables", "pick:turntables", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"plug", "plug", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"menu", "menu", {}, {300, 0}, {{{1, 1}, "the panel", dark}}},
    };
}

class SnapshotScene : public testing::TestWithParam<Scene> {};

TEST_P(SnapshotScene, RendersWithItsSizeAndPixelsAndTheSameBytesTwice) {
    const Scene& scene = GetParam();
    auto arguments = scene.more;
    if (!scene.value.empty())
        arguments.insert(arguments.begin(), {"--scene", scene.value});
    const auto first = snapshot(arguments);
    ASSERT_EQ(first.status, 0) << first.errors;
    const QImage image(QString::fromStdString(first.png.string()));
    ASSERT_FALSE(image.isNull());
    auto name =
        "snapshot-" + (scene.value.empty() ? "deck" : scene.value) + (scene.more.empty() ? "" : "-idle");
    std::replace(name.begin(), name.end(), ':', '-');
    test::saveArtifact(image, name);
    if (scene.size.width() > 0) {
        EXPECT_EQ(image.width(), scene.size.width());
    }
    if (scene.size.height() > 0) {
        EXPECT_EQ(image.height(), scene.size.height());
    }
    for (const auto& probe : scene.probes) {
        const auto pixel = test::pixelAt(image, probe.at.x(), probe.at.y());
        EXPECT_TRUE(probe.holds(pixel)) << probe.what << " at " << probe.at.x() << "," << probe.at.y()
                                        << " is " << pixel.name(QColor::HexArgb).toStdString();
    }
    const auto second = snapshot(arguments);
    ASSERT_EQ(second.status, 0);
    EXPECT_EQ(FileIO::readAll(first.png), FileIO::readAll(second.png)) << "a second run drew other bytes";
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SnapshotScene, testing::ValuesIn(renderedScenes()),
                         [](const testing::TestParamInfo<Scene>& info) { return info.param.name; });

TEST(SnapshotRun, TheSettingsPaneAloneIsAsTallAsItsContent) {
    const auto run = snapshot({"--scene", "settings-full"});
    ASSERT_EQ(run.status, 0);
    EXPECT_GT(QImage(QString::fromStdString(run.png.string())).height(), 600);
}

// The picture may go to a folder that others write to, where its name can hold someone's link to a
// file of the user's, or a pipe.
TEST(SnapshotRun, ReplacesAFileOrALinkAtThePictureButNeverWritesThroughTheLink) {
    const auto folder = test::freshFolder("shared");
    const auto own = test::fileWith("the user's own file");
    fs::create_symlink(own, folder / "linked.png");
    FileIO::writeAtomically(folder / "plain.png", "an older picture");
    for (const char* name : {"linked.png", "plain.png"}) {
        SCOPED_TRACE(name);
        const auto run = snapshot({"--scene", "dmg"}, folder / name);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / name)));
        EXPECT_EQ(QImage(QString::fromStdString((folder / name).string())).size(), QSize(600, 400));
    }
    EXPECT_TRUE(FileIO::readAll(own) == "the user's own file") << "the link was written through";
}

TEST(SnapshotRun, ExitsOneSayingWhyAndLeavesNoFileWhenThePictureCannotBeWritten) {
    const auto folder = test::freshFolder("snapshot");
    const auto pipe = folder / "pipe.png";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        fs::path png;
        std::string why;
    } cases[] = {
        {folder / "no-such-folder" / "icon.png", "No such file or directory"},
        {pipe, "it is not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.png);
        const auto run = snapshot({"--scene", "dmg"}, c.png);
        EXPECT_EQ(run.status, 1);
        const auto said = "Tolvane: cannot write " + c.png.string() + ": " + c.why + "\n";
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
    }
    EXPECT_FALSE(fs::exists(folder / "no-such-folder"));
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

} // namespace
} // namespace tolvane
