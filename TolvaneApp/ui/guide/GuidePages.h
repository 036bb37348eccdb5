#pragma once

#include "setup/SetupGuide.h"

#include <QWidget>

#include <span>

namespace tolvane {

/**
    The guide's side page on levels, interfaces and hum: its title over each question of the
    basics, in the catalogue's order, with its answer wrapped to the page's width. Static; GUI
    thread only.
*/
class BasicsPage : public QWidget {
public:
    explicit BasicsPage(std::span<const SetupGuide::Basic> basics = SetupGuide::basics(),
                        QWidget* parent = nullptr);
};

/**
    The guide's side page on permissions: the microphone and system audio recording, each saying
    that Linux asks for no permission, so the page opens nothing. Static; GUI thread only.
*/
class PermissionsPage : public QWidget {
public:
    explicit PermissionsPage(QWidget* parent = nullptr);

    struct Row {
        const char* title;
        const char* text;
    };
    static std::span<const Row> rows();
};

} // namespace tolvane
