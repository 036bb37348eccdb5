#pragma once

#include "model/ports/Prompts.h"
#include "platform/desktop/AppImageMove.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

namespace tolvane {

class Preferences;

/**
    The offer, right after launching, to move an AppImage run from outside ~/Applications into
    that folder and start it again from there. Never made while a take records, nor after "Do not
    ask again". A refused or failed move says why and the application goes on from where it is.
    Runs on the GUI thread with modal alerts; the copy blocks while it runs.
*/
struct MoveOffer {
    struct Context {
        std::optional<std::filesystem::path> appImage; ///< $APPIMAGE, nothing when not run from one
        std::filesystem::path home;
        Preferences* preferences = nullptr;
        std::function<Prompts::Answer(const Prompts::Alert&)> ask;
        /** Whether a recorder tool records now, from any copy. */
        std::function<bool()> recorderRunning;
        /** Ends this process once the moved copy has been started to replace it. */
        std::function<void()> quit;
        /** Runs blocking file work off the window's thread and returns once it is done. */
        std::function<void(const std::function<void()>& work)> offThread;
        pid_t self = 0;
    };

    static constexpr const char* neverOffer = "neverOfferMoveToApplications";

    static Prompts::Alert offer();
    /**
        A failed move in the user's words, naming `folder` (the home folder's "Applications",
        written with "~" for `home`) and what stood in its way, as the system's error tells:
        "Tolvane could not be moved to ~/Applications: a file named Applications is in the way."
        A refusal, or a failure about another file, keeps its own words.
    */
    static std::string failureText(const AppImageMove::Failure& failure, const std::filesystem::path& folder,
                                   const std::filesystem::path& home);
    /** Makes the offer and the move when the user takes it; true when the process is ending. */
    static bool run(const Context& context, bool takeRunning);
};

} // namespace tolvane
