#pragma once

#include "model/ports/BackgroundRunner.h"
#include "model/ports/DesktopServices.h"

#include <memory>

namespace tolvane {

/**
    The desktop services of a Linux desktop. reveal() asks the file manager on the session bus and,
    when none answers, opens the folder of the first file instead; it runs on the background runner,
    because the bus may first have to start the file manager. Opening goes through xdg-open and
    mail through xdg-email, and their failures are dropped, as the port has it. trash() moves the file into
   the desktop's trash on the caller's thread (a rename) and throws Trash::Failure with the reason for the
   user.
*/
class SystemDesktopServices final : public DesktopServices {
public:
    explicit SystemDesktopServices(std::shared_ptr<BackgroundRunner> background)
        : background_(std::move(background)) {}

    void reveal(const std::vector<std::filesystem::path>& files) override;
    void openFolder(const std::filesystem::path& folder) override;
    void openURL(const std::string& url) override;
    void openFile(const std::filesystem::path& file) override;
    void mailFile(const std::filesystem::path& file) override;
    void trash(const std::filesystem::path& file) override;

private:
    std::shared_ptr<BackgroundRunner> background_;
};

} // namespace tolvane
