// The scroll area of the faceplate's pages: a control that takes the focus, however it gets it,
// comes into view with its ring; a page that holds the focus itself is left where it is.

#include "ui/controls/PageScroll.h"

#include "ui/controls/FocusStop.h"
#include "ui/paint/FocusRing.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace tolvane {
namespace {

void settle() {
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
}

struct TallPage {
    QWidget window;
    PageScroll* scroll = new PageScroll(&window);
    QWidget* page = new QWidget;
    std::vector<QPushButton*> keys;

    TallPage() {
        auto* column = new QVBoxLayout(page);
        for (int index = 0; index < 20; ++index) {
            auto* key = new QPushButton(QStringLiteral("Key %1").arg(index), page);
            key->setFixedHeight(40);
            FocusStop::install(*key, 4);
            column->addWidget(key);
            keys.push_back(key);
        }
        page->setFocusPolicy(Qt::StrongFocus);
        scroll->setPage(page);
        scroll->setGeometry(0, 0, 300, 200);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        settle();
    }

    /** Whether `key` and its ring lie in the view. */
    bool inView(const QPushButton& key) const {
        const int reach = static_cast<int>(FocusRing::reach);
        const QRect ring(key.mapTo(scroll->viewport(), QPoint(-reach, -reach)),
                         key.size() + QSize(2 * reach, 2 * reach));
        return scroll->viewport()->rect().contains(ring);
    }
};

TEST(PageScroll, BringsAControlFocusedFromAnywhereIntoViewWithItsRing) {
    TallPage t;
    ASSERT_EQ(t.scroll->verticalScrollBar()->value(), 0);
    ASSERT_FALSE(t.inView(*t.keys[15]));
    // Given the focus by the program, as a stage's main key or a layout's counterpart is.
    t.keys[15]->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_TRUE(t.inView(*t.keys[15]));
    t.keys[1]->setFocus(Qt::TabFocusReason);
    settle();
    EXPECT_TRUE(t.inView(*t.keys[1]));

    // The page itself with the focus keeps its keys in sight by itself: the view stays.
    const int at = t.scroll->verticalScrollBar()->value();
    t.page->setFocus(Qt::OtherFocusReason);
    settle();
    EXPECT_EQ(t.scroll->verticalScrollBar()->value(), at);
}

} // namespace
} // namespace tolvane
