#pragma once

#include <string>

namespace tolvane {

/**
    Where an incoming `tolvane:` link goes: the host "guide", exactly as written (no escapes, no
    other case), opens the setup window, whatever the link-control setting says; every other link,
    one without a host too, goes to the model, which applies that setting. Pure.
*/
namespace LinkIntake {

bool opensGuide(const std::string& link);

} // namespace LinkIntake
} // namespace tolvane
