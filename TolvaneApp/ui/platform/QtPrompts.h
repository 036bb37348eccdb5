#pragma once

#include "model/ports/Prompts.h"

namespace tolvane {

/**
    The model's dialogs as the toolkit's: each alert an AlertDialog and each panel a file dialog,
    opened application-modal without a nested event loop; the completion runs on the GUI thread
    (the executor's) once the user has answered, and the dialog goes then. A save panel gives a
    name typed without an extension the proposed name's. GUI thread only.
*/
class QtPrompts final : public Prompts {
public:
    void alert(Alert alert, std::function<void(Answer)> completion) override;
    void chooseFolder(FolderPanel panel,
                      std::function<void(std::optional<std::filesystem::path>)> completion) override;
    void chooseSaveLocation(SavePanel panel,
                            std::function<void(std::optional<std::filesystem::path>)> completion) override;
};

} // namespace tolvane
