/*
 * Builds a faceplate holding the start-stop key, source menu, play-last-take button, playback bar
 * and preflight list. They all read one model arranged with a detected USB device, a preflight run
 * and a take playing from 0.3. The plate is rendered offscreen at 420×360, saved as an artifact
 * for a person to judge, and one pixel is checked.
 */
#include "ui/controls/Faceplate.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/controls/PlayLastTakeButton.h"
#include "ui/controls/PlaybackBar.h"
#include "ui/controls/StartStopKey.h"
#include "ui/preflight/PreflightList.h"
#include "ui/sources/SourceMenu.h"

#include "fixtures/model/SourceRecords.h"
#include "ui/fixtures/BridgeRig.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/style/Palette.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

// The controls as a window shows them, one over the other on a faceplate: a picture for a person
// to judge the whole by, with one probe that the key stands on the plate.
TEST(ControlsOnFaceplate, RenderTogether) {
    // The grain seed is fixed so the saved picture is the same on every run; fixSeed fails if
    // another seed was fixed first.
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    test::BridgeRig f([](test::ModelRig& rig) {
        rig.players->files["/takes/mix.caf"] = {3725};
        test::arrangeDevice(rig, test::inputDevice("usb-1", "DJM-450"));
        return rig.make();
    });
    const auto& model = f.model;
    Take take;
    take.url = "/takes/mix.caf";
    model->setTakes({take});
    model->setSources({test::detected(SourceRef::device("usb-1"), "DJM-450", -9.f)});
    model->selectSource(SourceRef::device("usb-1"), false);
    model->runPreflight(-9.f);
    model->play(take);
    model->seek(0.3);

    Faceplate plate;
    auto* column = new QVBoxLayout(&plate);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    auto* key = new StartStopKey(&plate);
    // The key reads the deck state once here, unlike the bridged controls that follow.
    key->setState(model->deckState());
    column->addWidget(key, 0, Qt::AlignHCenter);
    column->addWidget(new SourceMenu(f.bridge, true, &plate), 0, Qt::AlignHCenter);
    column->addWidget(new PlayLastTakeButton(f.bridge, &plate), 0, Qt::AlignHCenter);
    column->addWidget(new PlaybackBar(f.bridge, &plate));
    auto* checks = new PreflightList(&plate);
    checks->setFindings(model->findings());
    column->addWidget(checks);

    const QImage image = test::renderWidget(plate, QSize(420, 360));
    test::saveArtifact(image, "controls-on-faceplate");
    // 6 px right and 44 px down from the key's corner must show the panel colour within 3, which
    // shows the key is drawn on the plate.
    EXPECT_TRUE(test::sameColour(test::pixelAt(image, key->x() + 6, key->y() + 44), Palette::panel(), 3));
}

} // namespace
} // namespace tolvane
