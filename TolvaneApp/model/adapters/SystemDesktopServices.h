#pragma once

#include "model/ports/BackgroundRunner.h"
#include "model/ports/DesktopServices.h"

#include <memory>

namespace tolvane {

/**
    The desktop services of a Linux desktop. reveal() asks the file manager on the session bus and,
    when none shows the files, opens the folder of the first with xdg-open; openFolder() asks
    xdg-open first and the file manager on the bus after. Files and web addresses open through
    xdg-open, mail through xdg-email; an address other than a web, mail or file address is not
    opened, and that is no failure to report. Each action runs on the background runner and waits
    there for the bus's answer or the tool's exit status, at most answerSeconds each, since neither
    is known before; a tool still running by then is taken to run the application it found. A file
    or folder that is not there fails as such first, since the tools would blame a missing
    application. A failure goes to the failure handler from that thread. trash() moves the file
    into the desktop's trash on the caller's thread (a rename) and throws Trash::Failure with the
    reason for the user.
*/
class SystemDesktopServices final : public DesktopServices {
public:
    /** How long xdg-open and xdg-email are given to say whether an application took the file. */
    static constexpr double answerSeconds = 10;

    explicit SystemDesktopServices(std::shared_ptr<BackgroundRunner> background)
        : background_(std::move(background)) {}

    /**
        Opens a web address with xdg-open as openURL() does, but on the calling thread, which it
        holds while it waits for xdg-open's answer: throws with the reason when no browser took it.
    */
    static void openInBrowser(const std::string& url);

    void onFailure(FailureHandler handler) override { failed_ = std::move(handler); }
    void reveal(const std::vector<std::filesystem::path>& files) override;
    void openFolder(const std::filesystem::path& folder) override;
    void openURL(const std::string& url) override;
    void openFile(const std::filesystem::path& file) override;
    void mailFile(const std::filesystem::path& file) override;
    void trash(const std::filesystem::path& file) override;

private:
    /** Runs `work` in the background; what it throws becomes `failure`, with the reason, for the handler. */
    void attempt(DesktopFailure failure, std::function<void()> work);

    std::shared_ptr<BackgroundRunner> background_;
    FailureHandler failed_;
};

} // namespace tolvane
