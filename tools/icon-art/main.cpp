// Renders the application icon art into a hicolor theme folder, one PNG per size the theme
// lists: <folder>/<n>x<n>/apps/tolvane.png. scripts/draw-icon runs it when the art changes.

#include "ui/snapshot/IconArt.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <filesystem>
#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tolvane-icon-art <hicolor folder>\n";
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    for (const int size : tolvane::IconArt::themeSizes) {
        const auto folder =
            std::filesystem::path(argv[1]) / (std::to_string(size) + "x" + std::to_string(size)) / "apps";
        std::filesystem::create_directories(folder);
        const QImage image = tolvane::IconArt::render(size);
        if (!image.save(QString::fromStdString((folder / "tolvane.png").string()), "png")) {
            std::cerr << "tolvane-icon-art: cannot write " << folder.string() << "\n";
            return 1;
        }
    }
    return 0;
}
