#include "ui/window/LinkIntake.h"

#include "online/UrlReference.h"

namespace tolvane {

bool LinkIntake::opensGuide(const std::string& link) {
    const auto url = UrlReference::parse(link);
    return url && url->authority && url->authority->host == "guide";
}

} // namespace tolvane
