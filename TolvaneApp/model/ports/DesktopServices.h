#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolvane {

/** A desktop action that did not happen, with what it was for; the model words it for the user. */
struct DesktopFailure {
    enum class Action { reveal, openFolder, openFile, openURL, mailFile };
    enum class Cause {
        /** Nothing is there to do it: no file manager, application, browser or mail program. */
        nothingInstalled,
        /** A file manager is there and did not show the files or the folder. */
        refused,
        /** A file or the folder is not there. */
        notFound,
    };

    Action action = Action::reveal;
    /** The files to show, or the one folder or file; none for a web address. */
    std::vector<std::filesystem::path> files;
    /** The web address. */
    std::string url;
    Cause cause = Cause::nothingInstalled;
    /** Why, in English, for the trace. */
    std::string reason;

    bool operator==(const DesktopFailure&) const = default;
};

/**
    The desktop around the application: the file manager, the default applications, mail and the
    trash. The actions return at once; whether the desktop did what was asked is known only later,
    and a failure goes to the one failure handler, whoever asked.
*/
class DesktopServices {
public:
    using FailureHandler = std::function<void(DesktopFailure)>;

    virtual ~DesktopServices() = default;

    /**
        Where the failures of the actions go from now on, in place of the handler before. The model
        sets it when it is made, so every failure reaches the user in the model's words. Set on the
        thread that calls the actions; the handler runs on any thread, once per failed action,
        possibly before the action has returned.
    */
    virtual void onFailure(FailureHandler handler) = 0;

    /** Shows the files selected in the file manager, or else opens the folder of the first. */
    virtual void reveal(const std::vector<std::filesystem::path>& files) = 0;
    /** Opens a folder in the file manager. */
    virtual void openFolder(const std::filesystem::path& folder) = 0;
    /** Opens a web address in the default browser. */
    virtual void openURL(const std::string& url) = 0;
    /** Opens a file in the application the desktop chose for its type. */
    virtual void openFile(const std::filesystem::path& file) = 0;
    /** Starts a new mail with the file attached in the user's mail program. */
    virtual void mailFile(const std::filesystem::path& file) = 0;
    /** Moves the file to the trash; throws an exception whose what() is the reason for the user. */
    virtual void trash(const std::filesystem::path& file) = 0;
};

} // namespace tolvane
