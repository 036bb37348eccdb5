/*
 * Composes the two support messages around the support address. Each text is a function-local
 * static, built once on its first call; C++ makes that initialization thread-safe. message() and
 * noMailMessage() both take the address from clipboard(), so all three share the one address in
 * ProductSite.
 */
#include "online/SupportPrompt.h"

#include "online/ProductSite.h"

namespace tolvane {
const std::string& SupportPrompt::message() {
    static const std::string text =
        "Tolvane opens a message to " + clipboard() +
        " in your mail app, with your computer's details and logs filled in. Nothing is sent until you "
        "send it.\n\nNo mail account on this computer? Copy the address, write from any email, and attach "
        "the logs from Help > Show Logs in File Manager.";
    return text;
}

const std::string& SupportPrompt::noMailMessage() {
    static const std::string text = "Write to " + clipboard() +
                                    " and attach recorder.log from the folder that Help > Show Logs in "
                                    "File Manager opens.";
    return text;
}

const std::string& SupportPrompt::clipboard() {
    static const std::string address(ProductSite::supportAddress);
    return address;
}

} // namespace tolvane
