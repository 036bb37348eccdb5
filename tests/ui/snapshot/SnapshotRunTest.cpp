// `Tolvane --snapshot` as a program: each scene's exit status, size and a few pixels, the same
// bytes on a second run, and no picture and status 1 when nothing could be written.

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "support/FileIO.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/paint/Angles.h"
#include "ui/style/Palette.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>
#include <sys/wait.h>

namespace tolvane {
namespace {

namespace fs = std::filesystem;

struct Run {
    std::optional<int> status;
    fs::path png;
    std::string errors;
};

Run snapshot(const std::vector<std::string>& sceneArguments, std::optional<fs::path> png = std::nullopt) {
    const auto folder = test::freshFolder("snapshot");
    Run run{std::nullopt, png.value_or(folder / "scene.png"), {}};
    std::vector<std::string> arguments{"--snapshot", run.png.string()};
    arguments.insert(arguments.end(), sceneArguments.begin(), sceneArguments.end());
    test::ChildProcess process(test::binaryDir() / "bin/Tolvane", arguments, {{}, folder / "stderr"});
    const auto status = process.wait(60);
    run.status = status && WIFEXITED(*status) ? std::optional(WEXITSTATUS(*status)) : std::nullopt;
    run.errors = FileIO::readAll(folder / "stderr").value_or("");
    return run;
}

int lightness(const QColor& colour) {
    return (colour.red() + colour.green() + colour.blue()) / 3;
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
    std::string value; ///< after "--scene"; empty for none
    std::vector<std::string> more;
    QSize size; ///< width 0: any; height 0: any
    std::vector<Probe> probes;
};

std::vector<Scene> renderedScenes() {
    const auto dark = [](const QColor& c) { return c.alpha() == 255 && lightness(c) < 90; };
    const auto light = [](const QColor& c) { return c.alpha() == 255 && lightness(c) > 170; };
    const auto transparent = [](const QColor& c) { return c.alpha() == 0; };
    return {
        {"icon",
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
         {},
         {600, 400},
         {colourAt({300, 164}, Palette::lime(), "the arrow"),
          colourAt({160, 247}, QColor(111, 120, 113), "the left plate"),
          colourAt({440, 247}, QColor(111, 120, 113), "the right plate"),
          {{3, 3}, "the faceplate", dark}}},
        {"report:dark", {}, {}, {{{3, 3}, "a dark window", dark}}},
        {"report", {}, {}, {{{3, 3}, "a light window", light}}},
        {"nomail:dark", {}, {}, {{{3, 3}, "a dark window", dark}}},
        {"postname:dark", {}, {}, {{{3, 3}, "a dark window", dark}}},
        {"microphone", {}, {}, {{{3, 3}, "a light window", light}}},
        {"settings-full", {}, {340, 0}, {colourAt({3, 3}, Palette::ink(), "the ink background", 1)}},
        {"level:turntables",
         {},
         {980, 620},
         {{{3, 3}, "the faceplate", dark}, {{976, 616}, "the faceplate", dark}}},
        {"",
         {},
         {480, 580},
         {{{3, 3}, "the faceplate", dark}, colourAt({72, 527}, Palette::red(), "the key's red lamp", 12)}},
        {"", {"--idle"}, {480, 580}, {{{3, 3}, "the faceplate", dark}}},
        {"main", {}, {480, 580}, {{{3, 3}, "the faceplate", dark}}},
        {"playback", {}, {480, 580}, {}},
        {"advanced", {}, {920, 620}, {}},
        {"playback-advanced", {}, {920, 620}, {}},
        {"settings", {}, {920, 620}, {}},
        {"first", {}, {980, 620}, {}},
        {"takes", {}, {480, 580}, {}},
        {"takes:playing", {}, {480, 580}, {}},
        {"setup:2", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"pick:turntables", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"plug", {}, {980, 620}, {{{3, 3}, "the faceplate", dark}}},
        {"menu", {}, {300, 0}, {{{1, 1}, "the panel", dark}}},
    };
}

TEST(SnapshotRun, RendersEverySceneWithItsSizeAndPixelsAndTheSameBytesTwice) {
    for (const auto& scene : renderedScenes()) {
        SCOPED_TRACE(scene.value);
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
}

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
