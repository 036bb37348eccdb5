/*
 * Sends a link to the setup window only when its host is exactly "guide".
 */
#include "ui/window/LinkIntake.h"

#include "model/AppModel.h"

namespace tolvane {

bool LinkIntake::opensGuide(const std::string& link) {
    return AppModel::linkHost(link) == "guide";
}

} // namespace tolvane
