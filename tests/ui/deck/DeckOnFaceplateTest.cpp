#include "ui/controls/Faceplate.h"
#include "ui/controls/FaceplateGrain.h"
#include "ui/deck/DeckRing.h"
#include "ui/deck/WaveformStrip.h"

#include "ui/fixtures/Offscreen.h"

#include "support/ManualExecutor.h"

#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

namespace tolvane {
namespace {

/** A deck and a level strip on a faceplate, as the main window lays them out. */
struct Plate {
    ManualExecutor clock;
    Faceplate plate;
    DeckRing* ring = new DeckRing(clock, &plate);
    WaveformStrip* strip = new WaveformStrip(30, &plate);

    explicit Plate(bool onFaceplate) {
        auto* column = new QVBoxLayout(&plate);
        column->setContentsMargins(17, 11, 9, 13);
        column->addWidget(ring, 1);
        column->addWidget(strip);
        ring->setOnFaceplate(onFaceplate);
        strip->setOnFaceplate(onFaceplate);
        std::vector<float> history;
        for (int i = 0; i < 600; ++i)
            history.push_back(static_cast<float>(-9 + 6 * std::sin(i * 0.09)));
        ring->setHistory(history);
        ring->setLevels(MeterLevels{-7, -9, -4, -6, false});
        ring->setState(DeckState{DeckState::Recording{clock.now() - std::chrono::seconds(75)}});
        ring->setPose(1.0);
        strip->setHistory(history);
    }
};

/** What `widget` alone paints, on transparency: each pixel it does not paint stays clear. */
QImage alone(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Laying the faceplate beneath themselves, so that the window paints no plate under their
// repaints, the deck and the strip look as drawn over the plate and paint every pixel of their
// own, also after the window changed its size and moved them on the plate.
TEST(DeckOnFaceplate, LaysThePlateBeneathItselfPixelForPixel) {
    ASSERT_TRUE(FaceplateGrain::fixSeed(7));
    Plate over(false);
    Plate on(true);
    for (const QSize size : {QSize(470, 560), QSize(520, 600)}) {
        const QImage drawnOver = test::renderWidget(over.plate, size);
        EXPECT_EQ(test::renderWidget(on.plate, size), drawnOver) << size.width() << "x" << size.height();
        for (QWidget* widget : std::initializer_list<QWidget*>{on.ring, on.strip}) {
            EXPECT_TRUE(widget->testAttribute(Qt::WA_OpaquePaintEvent));
            const QImage painted = alone(*widget);
            int clear = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x)
                    clear += qAlpha(painted.pixel(x, y)) < 255;
            EXPECT_EQ(clear, 0) << "pixels left for the plate to paint, " << size.width() << "x"
                                << size.height();
        }
    }
    test::saveArtifact(alone(*on.ring), "deck-on-faceplate");
}

} // namespace
} // namespace tolvane
