#pragma once

namespace tolvane {

/**
    What the main window shows, from three of the model's fields: the setup guide alone until
    setup is done; then, under the header, the takes page while it is asked for, else the advanced
    deck with the inspector, else the simple deck. Pure.
*/
enum class WindowRoute { guide, takes, advanced, simple };

WindowRoute windowRoute(bool didSetup, bool showsTakes, bool isAdvanced);

} // namespace tolvane
