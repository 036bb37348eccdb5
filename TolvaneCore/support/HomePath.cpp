/*
 * Compares the texts to put "~" in place of a leading home folder. Home "/home/dj/" makes
 * "/home/dj/Takes" into "~/Takes", while "/home/djx" stays as it is.
 */
#include "support/HomePath.h"

namespace tolvane {

std::string HomePath::shortened(const std::filesystem::path& path, const std::filesystem::path& home) {
    const std::string text = path.string();
    std::string head = home.string();
    while (head.size() > 1 && head.ends_with('/'))
        head.pop_back();
    if (head.empty() || head == "/")
        return text;
    if (text == head)
        return "~";
    if (text.starts_with(head + "/"))
        return "~" + text.substr(head.size());
    return text;
}

} // namespace tolvane
