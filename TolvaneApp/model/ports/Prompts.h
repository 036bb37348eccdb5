#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

/**
    The dialogs the model asks the user through. Every dialog is asynchronous: the call returns at
    once and `completion` runs once, later, on the executor, with the user's answer; no nested event
    loop runs inside the model. Called on the executor.
*/
class Prompts {
public:
    struct TextField {
        std::string text;
        std::string placeholder;
        double width = 0; ///< points
        double height = 0;
    };
    struct Alert {
        std::string message;
        std::string informative;
        std::vector<std::string> buttons; ///< in order; the first is the default
        std::optional<TextField> textField;
        /** The title of a check box under the text ("Do not ask again"); none shows no box. */
        std::optional<std::string> suppression = std::nullopt;
    };
    struct Answer {
        std::size_t button = 0;  ///< index into the alert's buttons
        std::string text;        ///< the text field's content, unchanged
        bool suppressed = false; ///< the check box was ticked
    };
    /** Chooses a folder, no files. */
    struct FolderPanel {
        std::string message;
        std::string button;
        std::filesystem::path directory{}; ///< where it opens; empty for the toolkit's choice
    };
    struct SavePanel {
        std::string proposedName;
        std::filesystem::path directory;
    };

    virtual ~Prompts() = default;

    virtual void alert(Alert alert, std::function<void(Answer)> completion) = 0;
    /** Nothing when the user cancels. */
    virtual void chooseFolder(FolderPanel panel,
                              std::function<void(std::optional<std::filesystem::path>)> completion) = 0;
    /** Nothing when the user cancels. */
    virtual void chooseSaveLocation(SavePanel panel,
                                    std::function<void(std::optional<std::filesystem::path>)> completion) = 0;
};

} // namespace tolvane
