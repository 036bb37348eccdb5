/*
 * Answers a waiting start over its socket with the header's short words: take() sends "done",
 * report() then sends "held" or "no:" with a one-line reason, and refuse() sends "quit" unless the
 * link was taken. report() and refuse() close the connection. An empty sender marks the
 * application's own link, which take() grants without sending. send() never waits and counts only
 * a whole write, so a start that shut its reading side makes take() return false.
 */
#include "platform/net/HandedLink.h"

#include <cerrno>
#include <sys/socket.h>
#include <utility>

namespace tolvane {
namespace {

/** One line for the start's terminal: no control character, not cut inside a character. */
std::string oneLine(const std::string& reason) {
    std::string line = reason.substr(0, HandedLink::maxReasonBytes);
    // When cut, the loop looks at the byte just past the cut and drops bytes until that byte is
    // not a UTF-8 continuation byte. For example, a two-byte character at bytes 1023 and 1024
    // loses byte 1023, which leaves 1023 bytes.
    if (line.size() < reason.size())
        while (!line.empty() && (static_cast<unsigned char>(reason[line.size()]) & 0xc0) == 0x80)
            line.pop_back();
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return line;
}

} // namespace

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
        taken_ = other.taken_;
    }
    return *this;
}

bool HandedLink::take() {
    if (own_)
        return true;
    // A second take(), or a start that no longer reads, closes the connection and tells the caller
    // not to act.
    if (taken_ || !send(taken)) {
        sender_.reset();
        return false;
    }
    taken_ = true;
    return true;
}

void HandedLink::refuse() {
    if (!taken_)
        send(quitting);
    sender_.reset();
}

void HandedLink::report(const std::optional<std::string>& refusal) {
    if (!taken_)
        return;
    send(refusal ? std::string(refused) + oneLine(*refusal) + '\n' : std::string(holds));
    sender_.reset();
}

bool HandedLink::send(std::string_view words) {
    if (!sender_)
        return false;
    ssize_t sent;
    // Never waits: the start reads nothing but these few answers, so there is room for them.
    do
        sent = ::send(sender_.get(), words.data(), words.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    while (sent < 0 && errno == EINTR);
    return sent == static_cast<ssize_t>(words.size());
}

} // namespace tolvane
