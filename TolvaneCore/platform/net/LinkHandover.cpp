#include "platform/net/LinkHandover.h"

#include "platform/files/XdgFolders.h"
#include "platform/net/LoopbackServer.h"
#include "support/ErrnoText.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <system_error>
#include <unistd.h>

namespace tolvane {
namespace {

constexpr const char* purpose = "link";
/** The listener's first answer: the link waits for the application, whose final word follows. */
constexpr std::string_view ready = "ready";
/** The listener's answer while as many links wait as it keeps. */
constexpr std::string_view full = "full";

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

/**
    Makes the folder 0700 when missing; an existing one must be a real folder of this user. One
    that was open to others may hold what another user made there, such as a lock they keep, and
    nothing of theirs may count: once only this user can enter the folder, nothing new of theirs can
    appear, and what they left under the names the listener uses goes. What cannot go (their folder
    with files in it) is moved aside.
*/
void makePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        throwErrno(errno, "cannot make " + folder.string());
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throwErrno(errno, "cannot read " + folder.string());
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throwErrno(EPERM, folder.string() + " is not a folder of this user");
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(folder.c_str(), S_IRWXU) != 0)
        throwErrno(errno, "cannot make " + folder.string() + " private");
    for (const char* name : {LinkHandover::lockName, LinkHandover::socketName}) {
        const auto entry = folder / name;
        struct stat entryStatus {};
        if (::lstat(entry.c_str(), &entryStatus) != 0 || entryStatus.st_uid == ::geteuid())
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(entry, ignored);
        if (std::filesystem::symlink_status(entry, ignored).type() != std::filesystem::file_type::not_found)
            std::filesystem::rename(
                entry, folder / ("." + std::string(name) + ".foreign-" + std::to_string(entryStatus.st_ino)));
    }
}

UniqueFd lockListening(const std::filesystem::path& file) {
    UniqueFd lock(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (!lock)
        throwErrno(errno, "cannot open " + file.string());
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            throw LinkHandover::Busy();
        throwErrno(errno, "cannot lock " + file.string());
    }
    return lock;
}

using SteadyClock = std::chrono::steady_clock;
using Delivery = LinkHandover::Delivery;

/** The time left until `deadline` as a socket time-out, never zero, which would mean no limit. */
timeval timeoutUntil(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - SteadyClock::now());
    const auto micros = std::max<long long>(left.count(), 1000);
    timeval time{};
    time.tv_sec = static_cast<time_t>(micros / 1'000'000);
    time.tv_usec = static_cast<suseconds_t>(micros % 1'000'000);
    return time;
}

void boundWaits(int fd, int option, SteadyClock::time_point deadline) {
    const timeval timeout = timeoutUntil(deadline);
    ::setsockopt(fd, SOL_SOCKET, option, &timeout, sizeof timeout);
}

/** A folder a link may be sent into: a real folder of this user that no one else may write into. */
bool onlyUsersOwn(const struct stat& folder) {
    return S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid() &&
           (folder.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

/**
    Why the session's runtime folder cannot hold ours; empty when it can. Its owner could replace
    our folder in it, so it must be this user's and closed to everyone else, as the XDG rules ask.
*/
std::string runtimeFolderProblem(const char* value) {
    if (value == nullptr || *value == '\0')
        return "XDG_RUNTIME_DIR is not set";
    const std::filesystem::path runtime(value);
    const std::string named = "XDG_RUNTIME_DIR (" + runtime.string() + ")";
    // Relative to whichever folder a start happens to run in, it names no one place.
    if (runtime.is_relative())
        return named + " is not an absolute path";
    struct stat status {};
    if (::lstat(runtime.c_str(), &status) != 0)
        return named + " cannot be read: " + errnoText(errno);
    if (!S_ISDIR(status.st_mode))
        return named + " is not a folder";
    if (status.st_uid != ::geteuid())
        return named + " belongs to another user";
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return named + " may be written by other users";
    return {};
}

bool peerRunsAs(int fd, uid_t user) {
    ucred peer{};
    socklen_t length = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && length == sizeof peer &&
           peer.uid == user;
}

/** A failed connect: nothing at the socket, or a listener whose queue stayed full. */
Delivery connectFailure(int error) {
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == ETIMEDOUT
               ? Delivery::busy
               : Delivery::absent;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

using Answer = LinkHandover::Answer;

/** The answers once the application has acted on the link; what became of it follows. */
const std::string acted = std::string(ready).append(HandedLink::taken);
/** Once the application has acted, what became of the link comes at once; this is a wait at most. */
constexpr auto verdictGrace = std::chrono::seconds(1);

/**
    What the listener's answers so far decide, or none while they may still grow into an answer:
    "full", or "ready" followed by "quit", or by "done" and "held" or "no:" with a line. Anything
    else is no answer.
*/
std::optional<Answer> decided(std::string_view answer) {
    const struct {
        std::string words;
        Delivery delivery;
    } answers[] = {
        {std::string(full), Delivery::busy},
        {std::string(ready).append(HandedLink::quitting), Delivery::quitting},
        {acted + std::string(HandedLink::holds), Delivery::taken},
    };
    bool growing = false;
    for (const auto& known : answers) {
        if (answer == known.words)
            return Answer{known.delivery, {}};
        growing = growing || known.words.starts_with(answer);
    }
    const std::string refusal = acted + std::string(HandedLink::refused);
    if (answer.starts_with(refusal)) {
        const auto why = answer.substr(refusal.size());
        if (const auto end = why.find('\n'); end != std::string_view::npos)
            return end + 1 == why.size() ? Answer{Delivery::refused, std::string(why.substr(0, end))}
                                         : Answer{Delivery::unanswered, {}};
        // The application cuts its reason; anything longer is not its.
        growing = why.size() <= HandedLink::maxReasonBytes;
    } else {
        growing = growing || refusal.starts_with(answer);
    }
    return growing ? std::nullopt : std::optional(Answer{Delivery::unanswered, {}});
}

/** Answers that ended before they said anything: after the link was acted on, that is untold. */
Answer unfinished(std::string_view answer) {
    return {answer.starts_with(acted) ? Delivery::untold : Delivery::unanswered, {}};
}

/**
    Reads the listener's answers into `answer` until they decide, it hangs up, or `deadline` comes;
    without one, reads only what has come.
*/
std::optional<Answer> readAnswer(int fd, std::string& answer,
                                 std::optional<SteadyClock::time_point> deadline) {
    char buffer[256];
    for (;;) {
        if (deadline) {
            if (SteadyClock::now() >= *deadline)
                return std::nullopt;
            boundWaits(fd, SO_RCVTIMEO, *deadline);
        }
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, deadline ? 0 : MSG_DONTWAIT);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return decided(answer).value_or(unfinished(answer));
        answer.append(buffer, static_cast<std::size_t>(got));
        if (auto delivery = decided(answer))
            return delivery;
    }
}

/**
    The sender's patience has run out: it stops reading, which makes any later word of the
    listener fail there, so the listener never acts on a link whose sender gave up. A word that
    came before still counts.
*/
Answer withdraw(int fd, std::string& answer) {
    ::shutdown(fd, SHUT_RD);
    if (auto delivery = readAnswer(fd, answer, std::nullopt);
        delivery && delivery->delivery != Delivery::unanswered)
        return *delivery;
    if (answer.starts_with(acted))
        return {Delivery::untold, {}};
    // A listener that said it was ready is there, only too busy to act in time.
    return {answer.starts_with(ready) ? Delivery::busy : Delivery::unanswered, {}};
}

} // namespace

LinkHandover::Place LinkHandover::place() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    auto problem = runtimeFolderProblem(runtime);
    if (problem.empty())
        return {std::filesystem::path(runtime) / "Tolvane", {}};
    return {XdgFolders::cacheHome() / "Tolvane" / "runtime", std::move(problem)};
}

LinkHandover::LinkHandover(OnLink onLink, HasRoom hasRoom) : place_(place()) {
    const auto& base = place_.folder;
    // The fallback's parent is only the user's cache folder; the folder itself is made private.
    if (!place_.fallbackReason.empty())
        std::filesystem::create_directories(base.parent_path());
    makePrivateFolder(base);
    lock_ = lockListening(base / lockName);
    socket_ = base / socketName;
    // Holding the lock, any socket file here was left by a run that has ended.
    if (::unlink(socket_.c_str()) != 0 && errno != ENOENT)
        throwErrno(errno, "cannot replace " + socket_.string());

    LoopbackServer::Limits limits;
    limits.connectionSeconds = 2;
    limits.maxConnections = 4;
    // The longest link and its end.
    limits.maxRequestBytes = maxLinkBytes + 1;
    auto handler = [onLink = std::move(onLink), hasRoom = std::move(hasRoom)](
                       std::string_view received, bool) -> std::optional<LoopbackServer::Reply> {
        const auto end = received.find('\0');
        if (end == std::string_view::npos)
            return std::nullopt;
        const auto link = received.substr(0, end);
        // Anything but one whole link is closed without an answer.
        if (link.empty() || end + 1 != received.size())
            return LoopbackServer::Reply{};
        if (hasRoom && !hasRoom())
            return LoopbackServer::Reply{std::string(full), {}};
        return LoopbackServer::Reply{
            std::string(ready), {}, [&onLink, link = std::string(link)](UniqueFd sender) {
                onLink(HandedLink(link, std::move(sender)));
            }};
    };
    try {
        server_ = std::make_unique<LoopbackServer>(purpose, socket_, limits, std::move(handler));
    } catch (...) {
        ::unlink(socket_.c_str());
        throw;
    }
}

LinkHandover::~LinkHandover() {
    server_.reset();
    ::unlink(socket_.c_str());
}

LinkHandover::Answer LinkHandover::send(std::string_view link, double timeoutSeconds, uid_t listenerUser) {
    if (link.empty() || link.size() > maxLinkBytes)
        return {Delivery::unsendable, {}};
    const auto base = folder();
    const auto path = (base / socketName).string();
    sockaddr_un address{};
    if (path.empty() || path.size() >= sizeof address.sun_path)
        return {Delivery::absent, {}};
    struct stat status {};
    if (::lstat(base.c_str(), &status) != 0)
        return {Delivery::absent, {}};
    // Another user who can write into the folder could have put a listener of theirs there.
    if (!onlyUsersOwn(status))
        return {Delivery::untrusted, {}};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());

    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return {Delivery::absent, {}};
    const double seconds = std::isfinite(timeoutSeconds) ? std::clamp(timeoutSeconds, 0.001, 3600.0) : 0.001;
    const auto deadline = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(
                                                   std::chrono::duration<double>(seconds));
    // Bounds the connect to a full queue, and the sending.
    boundWaits(fd.get(), SO_SNDTIMEO, deadline);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return {connectFailure(errno), {}};
    if (!peerRunsAs(fd.get(), listenerUser))
        return {Delivery::untrusted, {}};
    if (!sendAll(fd.get(), std::string(link) + '\0'))
        return {Delivery::unanswered, {}};
    std::string answer;
    if (auto delivery = readAnswer(fd.get(), answer, deadline))
        return *delivery;
    // Acted on just as the patience ran out: what became of it is on its way.
    if (answer.starts_with(acted))
        if (auto delivery = readAnswer(fd.get(), answer, SteadyClock::now() + verdictGrace))
            return *delivery;
    return withdraw(fd.get(), answer);
}

} // namespace tolvane
