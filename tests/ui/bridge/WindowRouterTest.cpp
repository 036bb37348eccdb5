/*
 * Checks WindowRouter. A factory registered under an identifier makes the window on the first
 * open, and later opens show that same widget again. Once the window is dismissed and actually
 * deleted, the next open calls the factory anew. An unknown identifier opens nothing.
 */
#include "ui/bridge/WindowRouter.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

namespace tolvane {
namespace {

TEST(WindowRouter, OpensOneWindowPerIdentifierAndMakesItAnewAfterItWent) {
    WindowRouter router;
    int made = 0;
    router.add("main", [&] {
        ++made;
        return new QWidget;
    });
    EXPECT_EQ(router.open("guide"), nullptr) << "no window is known by that name";

    QWidget* first = router.open("main");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // Hiding the window, not closing it, shows that open makes an existing window visible again
    // without a second factory call.
    first->hide();
    EXPECT_EQ(router.open("main"), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(made, 1);

    router.dismiss("main");
    // Flushing deferred deletions makes the dismissed window actually go, so window("main") can
    // read null and the next open must make a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(router.window("main"), nullptr);
    EXPECT_NE(router.open("main"), nullptr);
    EXPECT_EQ(made, 2);
}

} // namespace
} // namespace tolvane
