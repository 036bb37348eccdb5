// The yardstick of the X11 start: an empty Qt Widgets window and nothing else, as small a windowed
// Qt program as there is. bench-app starts it beside the application, in turns.

#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Empty window"));
    window.resize(640, 400);
    window.show();
    return application.exec();
}
