#pragma once

#include "support/Executor.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tolvane {

class LinkHandover;

/**
    One running application per user. The first start listens on the same-user socket of
    LinkHandover; a later start hands its `tolvane:` link, or the plain request showMainWindow, to
    it and ends. claim() decides which of the two a start is: it hands over first, and listens
    only when no one took the request, so two starts at once still end with one listener.

    Messages arrive on the executor. GUI thread; destroying it stops the listening.
*/
class SingleInstance {
public:
    /** The request of a start without a link: bring the main window forward. */
    static constexpr std::string_view showMainWindow = "show-main-window";

    using OnMessage = std::function<void(std::string message)>;

    /**
        Hands `message` to the running application, or, when none runs, becomes the one that
        listens. Gives nothing when the message was handed over (this start should end), else the
        listener, which may be inactive when the runtime folder cannot be used (the application
        then runs on its own and says why on standard error).
    */
    static std::unique_ptr<SingleInstance> claim(std::string_view message, Executor& executor,
                                                 OnMessage onMessage);

    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    bool listening() const { return handover_ != nullptr; }

private:
    SingleInstance() = default;

    std::unique_ptr<LinkHandover> handover_;
};

} // namespace tolvane
