#pragma once

#include "model/ports/LoginItem.h"
#include "platform/desktop/AutostartEntry.h"

#include <filesystem>

namespace tolvane {

/**
    The login item of a Linux desktop: the XDG autostart entry that starts `program`, the AppImage
    or executable the application runs from. The desktop asks nobody's approval, so the status is
    never requiresApproval. Changes throw AutostartEntry::Failure.
*/
class AutostartLoginItem final : public LoginItem {
public:
    explicit AutostartLoginItem(std::filesystem::path program, AutostartEntry entry = {})
        : program_(std::move(program)), entry_(std::move(entry)) {}

    Status status() override;
    void registerItem() override { entry_.install(program_); }
    void unregisterItem() override { entry_.remove(); }

private:
    std::filesystem::path program_;
    AutostartEntry entry_;
};

} // namespace tolvane
