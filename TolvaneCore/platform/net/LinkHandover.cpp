#include "platform/net/LinkHandover.h"

#include "platform/net/LoopbackServer.h"

#include <algorithm>
#include <cerrno>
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
/** What the listener answers once it has the link; a closed connection without it means refused. */
constexpr std::string_view taken = "taken";

[[noreturn]] void throwErrno(int error, const std::string& what) {
    throw std::system_error(error, std::generic_category(), what);
}

/** Makes the folder 0700 when missing; an existing one must be a real folder of this user. */
void makePrivateFolder(const std::filesystem::path& folder) {
    if (folder.empty())
        throwErrno(ENOENT, "XDG_RUNTIME_DIR is not set, so links cannot be handed over");
    if (::mkdir(folder.c_str(), S_IRWXU) != 0 && errno != EEXIST)
        throwErrno(errno, "cannot make " + folder.string());
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        throwErrno(errno, "cannot read " + folder.string());
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid())
        throwErrno(EPERM, folder.string() + " is not a folder of this user");
    if ((status.st_mode & 07777) != S_IRWXU && ::chmod(folder.c_str(), S_IRWXU) != 0)
        throwErrno(errno, "cannot make " + folder.string() + " private");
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

timeval timeoutOf(double seconds) {
    const double clamped = std::isfinite(seconds) ? std::max(seconds, 0.001) : 0.001;
    timeval time{};
    time.tv_sec = static_cast<time_t>(clamped);
    time.tv_usec = static_cast<suseconds_t>((clamped - std::floor(clamped)) * 1e6);
    return time;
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

/** The whole answer up to the listener's end of the connection; none on a failure or time-out. */
std::optional<std::string> answerOf(int fd) {
    std::string answer;
    char buffer[64];
    for (;;) {
        const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            return answer;
        answer.append(buffer, static_cast<std::size_t>(got));
        if (answer.size() > taken.size())
            return std::nullopt;
    }
}

} // namespace

std::filesystem::path LinkHandover::folder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return {};
    return std::filesystem::path(runtime) / "Tolvane";
}

std::filesystem::path LinkHandover::socketPath() {
    const auto base = folder();
    return base.empty() ? base : base / "links.socket";
}

LinkHandover::LinkHandover(OnLink onLink) {
    const auto base = folder();
    makePrivateFolder(base);
    lock_ = lockListening(base / "links.lock");
    socket_ = socketPath();
    // Holding the lock, any socket file here was left by a run that has ended.
    if (::unlink(socket_.c_str()) != 0 && errno != ENOENT)
        throwErrno(errno, "cannot replace " + socket_.string());

    LoopbackServer::Limits limits;
    limits.connectionSeconds = 2;
    limits.maxConnections = 4;
    // One byte over the longest link, so that a link cut off at the limit is told from a whole one.
    limits.maxRequestBytes = maxLinkBytes + 1;
    auto handler = [onLink = std::move(onLink)](std::string_view received,
                                                bool ended) -> std::optional<LoopbackServer::Reply> {
        if (!ended || received.empty() || received.size() > maxLinkBytes)
            return std::nullopt;
        return LoopbackServer::Reply{std::string(taken),
                                     [&onLink, link = std::string(received)] { onLink(link); }};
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

bool LinkHandover::send(std::string_view link, double timeoutSeconds) {
    const auto path = socketPath().string();
    sockaddr_un address{};
    if (link.empty() || link.size() > maxLinkBytes || path.empty() || path.size() >= sizeof address.sun_path)
        return false;
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());

    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd)
        return false;
    // Both bound every blocking call below, the connect to a full backlog included.
    const timeval timeout = timeoutOf(timeoutSeconds);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return false;
    if (!sendAll(fd.get(), link) || ::shutdown(fd.get(), SHUT_WR) != 0)
        return false;
    return answerOf(fd.get()) == taken;
}

} // namespace tolvane
