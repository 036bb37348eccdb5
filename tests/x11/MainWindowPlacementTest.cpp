// The main window on an X server with a window manager that decorates it: wherever it appears and
// whatever layout it takes, its whole frame, title bar included, stays on the screen; on a small
// laptop's screen or an 800 x 600 one under a panel, every layout and the setup window take the
// free area.

#include "ui/window/MainWindow.h"

#include "fixtures/ChildProcess.h"
#include "fixtures/TestEnvironment.h"
#include "fixtures/model/ModelRig.h"
#include "ui/fixtures/WhileRunning.h"
#include "ui/platform/QtExecutor.h"
#include "ui/platform/SingleInstance.h"
#include "ui/shell/ApplicationShell.h"
#include "ui/window/MainHeader.h"
#include "ui/window/ModeKey.h"
#include "x11/XServer.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <memory>
#include <sstream>

namespace tolvane {
namespace {

using test::whileRunning;

/** The frame the window manager drew around `window`, as the X server has it now. */
QRect serverFrame(const QWidget& window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return {};
    const Window root = DefaultRootWindow(display);
    Window frame = static_cast<Window>(window.winId());
    for (;;) {
        Window rootOf = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, frame, &rootOf, &parent, &children, &count))
            break;
        XFree(children);
        if (parent == root || parent == 0)
            break;
        frame = parent;
    }
    XWindowAttributes attributes{};
    int x = 0;
    int y = 0;
    Window child = 0;
    QRect found;
    if (XGetWindowAttributes(display, frame, &attributes) &&
        XTranslateCoordinates(display, frame, root, 0, 0, &x, &y, &child))
        found = QRect(x - attributes.border_width, y - attributes.border_width,
                      attributes.width + 2 * attributes.border_width,
                      attributes.height + 2 * attributes.border_width);
    XCloseDisplay(display);
    return found;
}

/** Whether the window manager has taken the screen: it decorates a window shown now. */
bool decoratesNewWindows() {
    QWidget probe;
    probe.resize(100, 100);
    probe.show();
    return whileRunning([&] { return serverFrame(probe) != probe.geometry(); }, 20);
}

std::string describe(const QRect& rect) {
    std::ostringstream text;
    text << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
    return text.str();
}

/** Openbox on the test's X server while it lives. */
struct WindowManager {
    std::unique_ptr<test::ChildProcess> process;

    WindowManager() {
        process = std::make_unique<test::ChildProcess>(
            *test::XServer::find("openbox"), std::vector<std::string>{},
            test::ChildProcess::Options{{}, test::freshFolder("openbox") / "stderr"});
    }
};

/** The shell with the main window of a set-up model, where the test can see it land. */
struct PlacementRig {
    test::ModelRig rig;
    QtExecutor executor;
    ApplicationShell shell{executor, rig.executor, rig.services()};

    PlacementRig() { shell.model().setDidSetup(true); }

    MainWindow* main() { return dynamic_cast<MainWindow*>(shell.windows().window("main")); }

    void press(const QString& title) {
        for (ModeKey* key : main()->header()->keys())
            if (key->face().title == title)
                key->click();
    }

    void close() {
        main()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_EQ(main(), nullptr);
    }

    /**
        The frame once the window is shown at `width` wide (and the height of that layout), its
        decoration drawn and the X server and the window agreeing on where it is.
    */
    QRect settledFrame(int width) {
        QRect frame;
        const bool settled = whileRunning(
            [&] {
                const MainWindow* window = main();
                if (window == nullptr || !window->isVisible() || window->width() != width)
                    return false;
                frame = serverFrame(*window);
                return frame != window->geometry() && frame == window->frameGeometry();
            },
            20);
        EXPECT_TRUE(settled) << "the window settles " << width << " wide; its frame is " << describe(frame);
        return frame;
    }
};

void expectOnScreen(const QRect& frame, const QRect& area, const std::string& when) {
    EXPECT_TRUE(area.contains(frame))
        << when << ": the frame " << describe(frame) << " leaves " << describe(area);
}

TEST(MainWindowPlacement, KeepsTheWholeFrameOnTheScreenThroughEveryLayoutAndReopening) {
    REQUIRE_X_TOOL("openbox");
    WindowManager manager;
    ASSERT_TRUE(decoratesNewWindows()) << "openbox takes the screen";

    PlacementRig p;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1280, 800));

    p.shell.windows().open("main");
    const QRect fresh = p.settledFrame(480);
    expectOnScreen(fresh, area, "a fresh start");
    const QMargins decoration(
        p.main()->geometry().left() - fresh.left(), p.main()->geometry().top() - fresh.top(),
        fresh.right() - p.main()->geometry().right(), fresh.bottom() - p.main()->geometry().bottom());
    EXPECT_GT(decoration.top(), 0) << "openbox draws a title bar";
    // Centred before the desktop decorates it: off by no more than its decoration.
    EXPECT_LE(std::abs(fresh.center().x() - area.center().x()), decoration.left() + decoration.right());
    EXPECT_LE(std::abs(fresh.center().y() - area.center().y()), decoration.top() + decoration.bottom());

    p.press("ADVANCED");
    const QRect advanced = p.settledFrame(920);
    expectOnScreen(advanced, area, "SIMPLE to ADVANCED");
    EXPECT_EQ(advanced.top(), fresh.top()) << "the top edge stays";
    EXPECT_LE(std::abs(advanced.center().x() - fresh.center().x()), 1) << "the centre stays";

    p.press("TAKES");
    EXPECT_EQ(p.settledFrame(920), advanced) << "the takes page keeps the window where it is";

    p.press("SIMPLE");
    const QRect simple = p.settledFrame(480);
    expectOnScreen(simple, area, "TAKES to SIMPLE");
    EXPECT_EQ(simple.top(), fresh.top());
    EXPECT_LE(std::abs(simple.center().x() - fresh.center().x()), 1);

    // Keeping the centre of a window by the right edge, and growing downwards by the bottom, would
    // push it off: it is pushed back inside.
    const QSize decorated = simple.size();
    p.main()->move(area.right() + 1 - decorated.width(), area.bottom() + 1 - decorated.height());
    ASSERT_TRUE(whileRunning([&] { return serverFrame(*p.main()).bottomRight() == area.bottomRight(); }, 20))
        << "the window sits in the corner: " << describe(serverFrame(*p.main()));
    p.press("ADVANCED");
    const QRect corner = p.settledFrame(920);
    expectOnScreen(corner, area, "ADVANCED in the bottom-right corner");
    EXPECT_EQ(corner.right(), area.right());
    EXPECT_EQ(corner.bottom(), area.bottom());

    p.close();
    p.shell.windows().open("main");
    expectOnScreen(p.settledFrame(920), area, "opened again from the tray");

    p.close();
    p.shell.handleMessage(std::string(SingleInstance::showMainWindow));
    expectOnScreen(p.settledFrame(920), area, "shown for a second start");

    QWidget* guide = p.shell.windows().open("guide");
    ASSERT_TRUE(whileRunning([&] { return serverFrame(*guide) != guide->geometry(); }, 20));
    EXPECT_EQ(guide->size(), QSize(980, 620)) << "the setup window opens at its ideal size";
    expectOnScreen(serverFrame(*guide), area, "the setup window");
}

/** Whether one of the scroll areas in `window` has more than it shows. */
bool somethingScrolls(const QWidget& window) {
    for (const auto* area : window.findChildren<QScrollArea*>())
        if (area->isVisible() && area->verticalScrollBar()->maximum() > 0)
            return true;
    return false;
}

/**
    Waits until `window` is shown `width` wide and its decorated frame, as the X server has it,
    lies within `area` and agrees with the window's own; gives that frame.
*/
QRect settledInside(const QWidget* window, int width, const QRect& area) {
    QRect frame;
    const bool settled = whileRunning(
        [&] {
            if (window == nullptr || !window->isVisible() || window->width() != width)
                return false;
            frame = serverFrame(*window);
            return frame != window->geometry() && frame == window->frameGeometry() && area.contains(frame);
        },
        20);
    EXPECT_TRUE(settled) << "the window settles " << width << " wide inside " << describe(area)
                         << "; its frame is " << describe(frame);
    return frame;
}

TEST(SmallScreenPlacement, EveryLayoutAndTheSetupWindowOpenWholeInTheFreeAreaUnderAPanel) {
    REQUIRE_X_TOOL("openbox");
    REQUIRE_X_TOOL("trayer");
    const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
    if (screen != QSize(1024, 600) && screen != QSize(800, 600))
        GTEST_SKIP() << "needs a 1024 x 600 or 800 x 600 screen: TOLVANE_TEST_SCREEN, as ctest runs it";
    WindowManager manager;
    ASSERT_TRUE(decoratesNewWindows()) << "openbox takes the screen";
    // A panel along the top that keeps 32 pixels for itself, as a laptop's desktop has.
    test::ChildProcess panel(*test::XServer::find("trayer"),
                             {"--edge", "top", "--widthtype", "percent", "--width", "100", "--height", "32",
                              "--SetDockType", "true", "--SetPartialStrut", "true"});
    const QRect area(0, 32, screen.width(), 568);
    ASSERT_TRUE(
        whileRunning([&] { return QGuiApplication::primaryScreen()->availableGeometry() == area; }, 20))
        << "the panel keeps its place: " << describe(QGuiApplication::primaryScreen()->availableGeometry());

    PlacementRig p;
    p.shell.model().setDidSetup(false);
    p.shell.windows().open("main");
    // Each layout as wide as it wants, or, on the narrow screen, as the free area lets it be.
    ASSERT_TRUE(whileRunning([&] { return p.main() && serverFrame(*p.main()) != p.main()->geometry(); }, 20));
    const int room = area.width() - (serverFrame(*p.main()).width() - p.main()->width());
    const auto wide = [room](int ideal) { return std::min(ideal, room); };
    const QRect guide = settledInside(p.main(), wide(980), area);
    EXPECT_EQ(guide.height(), area.height()) << "the guide takes the free area's height";
    EXPECT_TRUE(somethingScrolls(*p.main())) << "and its stage scrolls";

    p.shell.model().setDidSetup(true);
    const QRect simple = settledInside(p.main(), 480, area);
    EXPECT_EQ(simple.height(), area.height());
    p.press("ADVANCED");
    EXPECT_EQ(settledInside(p.main(), wide(920), area).height(), area.height());
    p.press("TAKES");
    settledInside(p.main(), wide(920), area);
    p.press("SIMPLE");
    settledInside(p.main(), 480, area);

    p.close();
    p.shell.windows().open("main");
    settledInside(p.main(), 480, area);

    QWidget* setup = p.shell.windows().open("guide");
    const QRect setupFrame = settledInside(setup, wide(980), area);
    EXPECT_EQ(setupFrame.height(), area.height()) << "the setup window takes the free area's height";
    EXPECT_TRUE(somethingScrolls(*setup));
}

} // namespace
} // namespace tolvane
