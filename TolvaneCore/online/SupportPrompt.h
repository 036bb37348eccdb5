#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tolvane {

/**
    The texts of the problem report's two dialogs: the prompt that offers to write a mail or
    copy the support address, and the alert shown when no mail program takes the report. The
    texts that name the address are composed once, on first use; any thread may read them.
*/
struct SupportPrompt {
    static constexpr std::string_view title = "Report a Problem";
    static constexpr std::string_view write = "Write Email";
    static constexpr std::string_view copy = "Copy Address";
    static constexpr std::string_view cancel = "Cancel";
    /** The prompt's buttons, in order. */
    static constexpr std::array<std::string_view, 3> buttons{write, copy, cancel};
    static constexpr std::string_view noMailTitle = "No mail app is set up";

    static const std::string& message();
    static const std::string& noMailMessage();
    /** What "Copy Address" puts on the clipboard: the support address. */
    static const std::string& clipboard();
};

} // namespace tolvane
