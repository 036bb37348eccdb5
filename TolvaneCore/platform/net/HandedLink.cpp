#include "platform/net/HandedLink.h"

#include <cerrno>
#include <sys/socket.h>
#include <utility>

namespace tolvane {

HandedLink::HandedLink(std::string link, UniqueFd sender)
    : link_(std::move(link)), sender_(std::move(sender)), own_(!sender_) {}

HandedLink::~HandedLink() {
    refuse();
}

HandedLink& HandedLink::operator=(HandedLink&& other) noexcept {
    if (this != &other) {
        refuse();
        link_ = std::move(other.link_);
        sender_ = std::move(other.sender_);
        own_ = other.own_;
    }
    return *this;
}

bool HandedLink::take() {
    return own_ || answer(taken);
}

void HandedLink::refuse() {
    answer(quitting);
}

bool HandedLink::answer(std::string_view word) {
    if (!sender_)
        return false;
    ssize_t sent;
    // Never waits: the start reads nothing but this answer, so there is room for it.
    do
        sent = ::send(sender_.get(), word.data(), word.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    sender_.reset();
    return sent == static_cast<ssize_t>(word.size());
}

} // namespace tolvane
