#pragma once

#include "ui/window/WindowHost.h"

#include <QWidget>

namespace tolvane {

/**
    The level strip beside the start/stop key in the advanced layout: the pre-take meter's level
    history (not the playback's) over 30 pixels. GUI thread only.
*/
class WaveformHost : public QWidget {
public:
    explicit WaveformHost(const WindowHost& host, QWidget* parent = nullptr);
};

} // namespace tolvane
