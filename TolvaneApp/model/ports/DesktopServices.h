#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tolvane {

/** The desktop around the application: the file manager, the default applications, mail and the trash. */
class DesktopServices {
public:
    virtual ~DesktopServices() = default;

    /** Shows the files selected in the file manager; failures are not reported. */
    virtual void reveal(const std::vector<std::filesystem::path>& files) = 0;
    /** Opens a folder in the file manager; failures are not reported. */
    virtual void openFolder(const std::filesystem::path& folder) = 0;
    /** Opens a web address in the default browser; failures are not reported. */
    virtual void openURL(const std::string& url) = 0;
    /** Opens a file in the application the desktop chose for its type; failures are not reported. */
    virtual void openFile(const std::filesystem::path& file) = 0;
    /** Starts a new mail with the file attached in the user's mail program; failures are not reported. */
    virtual void mailFile(const std::filesystem::path& file) = 0;
    /** Moves the file to the trash; throws an exception whose what() is the reason for the user. */
    virtual void trash(const std::filesystem::path& file) = 0;
};

} // namespace tolvane
