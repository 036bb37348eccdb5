/*
 * Runs one HTTP request through libcurl and turns its outcome into an Answer or an HttpError.
 * CurlTransfer::run sets up libcurl's global state once, then hands the call to a Hop, which owns
 * an easy handle and a multi handle of its own for this one request. Hop::run configures the
 * handle, its headers and its body, then waitForTransfer drives the multi handle until the
 * transfer ends, the stop token fires, or the deadline or idle limit passes. The static callbacks
 * record on the Hop the body, the time of the last activity, upload progress, a refused peer and a
 * read error, and fail() reads those before it falls back to libcurl's code. Redirects are not
 * followed here: the status, the Location target and the effective URL go back to the caller.
 */
#include "platform/net/module/CurlTransfer.h"

#include "platform/net/HttpError.h"

#include <curl/curl.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <system_error>

namespace tolvane {
namespace {

using Code = HttpError::Code;
using SteadyClock = std::chrono::steady_clock;

// libcurl's global setup must happen before any handle is made; call_once has the first of several
// concurrent transfers do it, and the others wait until it is done.
void initializeCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Deleters that let unique_ptr hand each libcurl handle, header list and body file to the call
// that frees it, on every exit including exceptions.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/** Adds an easy handle to a multi handle for the life of the object. */
class MultiMembership {
public:
    // The easy handle joins the multi handle here and leaves it in the destructor. In Hop::run the
    // membership therefore ends at the close of its block, also when fail() throws, and before
    // either handle is cleaned up.
    MultiMembership(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) {
        curl_multi_add_handle(multi, easy);
    }
    ~MultiMembership() { curl_multi_remove_handle(multi_, easy_); }
    MultiMembership(const MultiMembership&) = delete;
    MultiMembership& operator=(const MultiMembership&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

/** Whether any interface other than loopback is up with an address that reaches beyond its link. */
bool hasNetwork() {
    // When the interfaces cannot be listed, this reports a network, so codeOf keeps the
    // host-specific code rather than claiming the machine is offline.
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return true;
    bool found = false;
    // The walk ends at the first qualifying interface; found is only written while it is still
    // false.
    for (const ifaddrs* entry = list; entry && !found; entry = entry->ifa_next) {
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK) || !(entry->ifa_flags & IFF_UP) ||
            !(entry->ifa_flags & IFF_RUNNING))
            continue;
        // Any IPv4 address qualifies. An IPv6 address qualifies only when it is not link-local,
        // since an fe80:: address reaches no further than its own link.
        if (entry->ifa_addr->sa_family == AF_INET)
            found = true;
        else if (entry->ifa_addr->sa_family == AF_INET6)
            found =
                !IN6_IS_ADDR_LINKLOCAL(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr);
    }
    freeifaddrs(list);
    return found;
}

// Maps libcurl's result onto HttpError codes; codes not listed become unknown. For lookup and
// connect failures on a non-loopback address the interfaces are checked, because loopback needs
// none. A failed lookup with only lo up gives notConnectedToInternet; the same failure with an
// IPv4 address on a running interface gives cannotFindHost.
Code codeOf(CURLcode result, bool loopback) {
    switch (result) {
    case CURLE_UNSUPPORTED_PROTOCOL:
        return Code::unsupportedURL;
    case CURLE_URL_MALFORMAT:
        return Code::badURL;
    case CURLE_COULDNT_RESOLVE_HOST:
        return !loopback && !hasNetwork() ? Code::notConnectedToInternet : Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return !loopback && !hasNetwork() ? Code::notConnectedToInternet : Code::cannotConnectToHost;
    case CURLE_OPERATION_TIMEDOUT:
        return Code::timedOut;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return Code::networkConnectionLost;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
        return Code::badServerResponse;
    case CURLE_FILESIZE_EXCEEDED:
        return Code::dataLengthExceedsMaximum;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
        return Code::serverCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_SHUTDOWN_FAILED:
        return Code::secureConnectionFailed;
    default:
        return Code::unknown;
    }
}

/** One request to one address: the unit between two redirects. `request` is this hop's own. */
class Hop {
public:
    using Answer = NetLibrary::Answer;

    // Keeps references to the request, the options and the progress callback, so these must
    // outlive run(); CurlTransfer::run makes the Hop a temporary within the call. A deadline, when
    // set, takes the place of the idle limit in waitForTransfer.
    Hop(const HttpRequest& request, const CurlHttpClient::Options& options,
        const HttpClient::Progress& progress, std::optional<SteadyClock::time_point> deadline)
        : request_(request), options_(options), progress_(progress), deadline_(deadline) {}

    Answer run(const HttpAddress& address, const std::stop_token& stop);

private:
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    static size_t onHeader(char* data, size_t size, size_t count, void* self);
    static size_t onRead(char* data, size_t size, size_t count, void* self);
    static int onTransfer(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent);
    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* address);

    void setUpBody(CURL* easy);
    void waitForTransfer(CURLM* multi, const std::stop_token& stop);
    [[noreturn]] void fail(CURLcode result, bool loopback) const;
    void touched() { lastActivity_ = SteadyClock::now(); }

    const HttpRequest& request_;
    const CurlHttpClient::Options& options_;
    const HttpClient::Progress& progress_;
    std::optional<SteadyClock::time_point> deadline_;

    // The response body as it arrives; it is moved into the Answer at the end.
    std::string body_;
    std::unique_ptr<std::FILE, FileCloser> upload_;
    // errno from a failed read of the body file; 0 while reads succeed.
    int readError_ = 0;
    // Set by onBody when the body would pass maxResponseBytes; fail() reports it in place of
    // libcurl's generic write error.
    bool overCap_ = false;
    // Text of the address onOpenSocket refused; empty when none was refused.
    std::string refusedPeer_;
    // Starts below zero so the first report, even one of 0 bytes sent, counts as activity and
    // reaches the progress callback.
    curl_off_t reportedSent_ = -1;
    // Start of the idle span; each callback that sees data moves it forward.
    SteadyClock::time_point lastActivity_ = SteadyClock::now();
    // libcurl writes its detailed message here on failure; fail() prefers it to the generic text.
    char errorText_[CURL_ERROR_SIZE] = {};
};

// Receives decoded body bytes, since CURLOPT_ACCEPT_ENCODING is set, so the cap counts the size
// after decompression. The check comes before the append. With a cap of 1000, 900 bytes held and a
// 200-byte piece, the total of 1100 passes the cap, nothing is kept, and the error return ends the
// transfer.
size_t Hop::onBody(char* data, size_t size, size_t count, void* self) {
    auto& hop = *static_cast<Hop*>(self);
    const size_t bytes = size * count;
    hop.touched();
    if (hop.body_.size() + bytes > hop.request_.maxResponseBytes) {
        hop.overCap_ = true;
        return CURL_WRITEFUNC_ERROR;
    }
    hop.body_.append(data, bytes);
    return bytes;
}

// Header bytes are not kept. They only count as activity, so a slow stream of headers does not hit
// the idle limit; returning the full size tells libcurl they were all taken.
size_t Hop::onHeader(char*, size_t size, size_t count, void* self) {
    static_cast<Hop*>(self)->touched();
    return size * count;
}

// A zero count at the end of the file tells libcurl the upload is done. A read error keeps errno,
// or EIO when errno is 0, so readError_ is nonzero after one, and aborts the transfer; fail() then
// reports it as a system_error naming the file.
size_t Hop::onRead(char* data, size_t size, size_t count, void* self) {
    auto& hop = *static_cast<Hop*>(self);
    const size_t got = std::fread(data, size, count, hop.upload_.get());
    if (got == 0 && std::ferror(hop.upload_.get())) {
        hop.readError_ = errno ? errno : EIO;
        return CURL_READFUNC_ABORT;
    }
    return got;
}

// libcurl calls this often, also when nothing has changed, and only a rise in the uploaded byte
// count counts as activity. Sent values 0, 0, 16384 report 0 and 16384 and skip the repeat. The
// progress callback runs only when the upload's total is known, that is, at least 1. Returning 0
// lets the transfer go on.
int Hop::onTransfer(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent) {
    auto& hop = *static_cast<Hop*>(self);
    if (sent > hop.reportedSent_) {
        hop.touched();
        hop.reportedSent_ = sent;
        if (total >= 1 && hop.progress_)
            hop.progress_(sent, total);
    }
    return 0;
}

// Each connection libcurl opens passes through here. With allowPeer set, the address about to be
// used is written as text and offered to it. A refusal is kept for fail(), and CURL_SOCKET_BAD
// makes the connect fail. Any family other than AF_INET6 is read as IPv4.
curl_socket_t Hop::onOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
    auto& hop = *static_cast<Hop*>(self);
    if (hop.options_.allowPeer) {
        char text[INET6_ADDRSTRLEN] = {};
        const void* raw =
            address->family == AF_INET6
                ? static_cast<const void*>(&reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr)
                : static_cast<const void*>(&reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr);
        inet_ntop(address->family, raw, text, sizeof text);
        if (!hop.options_.allowPeer(text)) {
            hop.refusedPeer_ = text;
            return CURL_SOCKET_BAD;
        }
    }
    // SOCK_CLOEXEC keeps the socket from being inherited by a program started through exec.
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

// HEAD asks for no body, and GET without a body is a plain GET. Every other method, GET with a
// body included, is sent in POST mode, with CUSTOMREQUEST naming the method when it is not POST.
// For example, PUT with body "x" becomes POST mode, method PUT, size 1. A method without a body
// sends a zero-length body.
void Hop::setUpBody(CURL* easy) {
    const std::string& method = request_.method;
    if (method == "HEAD") {
        curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        return;
    }
    const bool hasBody = request_.bodyFile || !request_.body.empty();
    if (method == "GET" && !hasBody) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        return;
    }
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    if (method != "POST")
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (hasBody && request_.bodyFile) {
        // The e in the mode asks for close-on-exec, and fstat gives the size libcurl announces as
        // the body length. A failure to open or stat throws a system_error that names only the
        // file's name.
        upload_.reset(std::fopen(request_.bodyFile->c_str(), "rbe"));
        struct stat info {};
        if (!upload_ || fstat(fileno(upload_.get()), &info) != 0)
            throw std::system_error(errno, std::generic_category(),
                                    "cannot open " + request_.bodyFile->filename().string());
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Hop::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(info.st_size));
    } else {
        const std::string& body = hasBody ? request_.body : std::string();
        // The size is set before COPYPOSTFIELDS so libcurl copies exactly that many bytes,
        // embedded zero bytes included, rather than stopping at the first one. Because the data is
        // copied, the empty temporary may go away afterwards.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
    }
}

// The steps run in order: configure, add headers, set up the body, run the transfer inside the
// membership block, then read the results from the easy handle, which still exists after it leaves
// the multi handle.
Hop::Answer Hop::run(const HttpAddress& address, const std::stop_token& stop) {
    const std::string& url = request_.url;
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    std::unique_ptr<CURLM, MultiDeleter> multi(curl_multi_init());
    if (!easy || !multi)
        throw std::bad_alloc();

    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Only http and https can be used, so a URL with any other scheme ends in
    // CURLE_UNSUPPORTED_PROTOCOL.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // libcurl then uses no signals, for name-lookup time-outs among others, which matters in a
    // process with several threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, errorText_);
    // The empty string asks for every encoding libcurl can decode, and libcurl decodes the body
    // before onBody sees it.
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    // When the server announces a length over the cap, libcurl stops before the body with
    // CURLE_FILESIZE_EXCEEDED; onBody covers bodies whose length is not announced.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request_.maxResponseBytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Hop::onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Hop::onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, this);
    // Must be 0, or the transfer-info callback below is never called.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Hop::onTransfer);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &Hop::onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, this);
    if (address.isLoopback())
        curl_easy_setopt(e, CURLOPT_PROXY, ""); // a proxy from the environment never sees loopback traffic
    // When PEM text is given, only those certificates are trusted. The blob is copied into the
    // handle, and CAPATH is cleared so no certificate directory is searched as well.
    if (!options_.trustedCertificatesPem.empty()) {
        curl_blob pem{const_cast<char*>(options_.trustedCertificatesPem.data()),
                      options_.trustedCertificatesPem.size(), CURL_BLOB_COPY};
        curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &pem);
        curl_easy_setopt(e, CURLOPT_CAPATH, nullptr);
    }

    std::unique_ptr<curl_slist, ListDeleter> headers;
    // curl_slist_append returns null and leaves the list as it was when it cannot grow; otherwise
    // it returns the list's first node, which is the current head once the list has one. The
    // release before reset is needed because reset with the same pointer would free the list it
    // keeps.
    const auto addHeader = [&](const std::string& line) {
        curl_slist* grown = curl_slist_append(headers.get(), line.c_str());
        if (!grown)
            throw std::bad_alloc();
        headers.release();
        headers.reset(grown);
    };
    bool hasContentType = false;
    for (const auto& [name, value] : request_.headers) {
        // A header with an empty value is written as Name; because Name: alone tells libcurl to
        // remove that header.
        addHeader(value.empty() ? name + ";" : name + ": " + value);
        // Header names compare without regard to case, so content-type also counts.
        hasContentType = hasContentType || strcasecmp(name.c_str(), "Content-Type") == 0;
    }
    // Only the headers asked for: no form type made up for a body, no wait for "100 Continue".
    if (!hasContentType)
        addHeader("Content-Type:");
    addHeader("Expect:");
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    setUpBody(e);

    {
        // With a single easy handle at most one DONE message arrives; if none arrives, the result
        // stays CURLE_OK.
        MultiMembership membership(multi.get(), e);
        waitForTransfer(multi.get(), stop);
        int left = 0;
        CURLcode result = CURLE_OK;
        while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        if (result != CURLE_OK)
            fail(result, address.isLoopback());
    }

    Answer answer;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &answer.status);
    char* text = nullptr;
    // libcurl gives the absolute target of a redirect response even though it does not follow it;
    // location stays empty otherwise.
    if (curl_easy_getinfo(e, CURLINFO_REDIRECT_URL, &text) == CURLE_OK && text)
        answer.location = text;
    text = nullptr;
    // Falls back to the requested URL when libcurl has none.
    answer.effectiveURL =
        curl_easy_getinfo(e, CURLINFO_EFFECTIVE_URL, &text) == CURLE_OK && text ? text : url;
    answer.body = std::move(body_);
    return answer;
}

// The stop callback wakes curl_multi_poll as soon as a stop is asked for, and runs at once if one
// already was. Each turn first lets libcurl work, so a finished transfer returns even if a stop
// came in meanwhile; only then are the stop and the time limit checked.
void Hop::waitForTransfer(CURLM* multi, const std::stop_token& stop) {
    std::stop_callback wake(stop, [multi] { curl_multi_wakeup(multi); });
    const auto idleLimit =
        std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(request_.timeout));
    for (;;) {
        int running = 0;
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            throw HttpError(Code::unknown, "the transfer could not run");
        if (running == 0)
            return;
        if (stop.stop_requested())
            throw HttpError(Code::cancelled, "the request was cancelled");
        const auto now = SteadyClock::now();
        // With a deadline the limit is absolute. Without one it is timeout seconds after the last
        // activity: a timeout of 30 with the last byte 25 s ago leaves 5 s.
        const auto limit = deadline_ ? *deadline_ : lastActivity_ + idleLimit;
        if (now >= limit)
            throw HttpError(Code::timedOut, "the server took too long to answer");
        // Rounded up, so 0.3 ms left waits 1 ms instead of 0 and the loop does not spin. The wait
        // is at most a second, after which everything is checked again.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(limit - now);
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(std::min<long long>(wait.count(), 1000)),
                        nullptr);
    }
}

// Flags set by the callbacks are checked first, since libcurl reports those cases only through
// generic codes; a refused peer, for example, would otherwise reach codeOf as a failed connect and
// might read as offline. readError_ is set only by onRead, which is installed only when bodyFile
// is set, so the file name is there to read.
void Hop::fail(CURLcode result, bool loopback) const {
    if (overCap_ || result == CURLE_FILESIZE_EXCEEDED)
        throw HttpError(Code::dataLengthExceedsMaximum, "the answer is larger than allowed");
    if (!refusedPeer_.empty())
        throw HttpError(Code::cannotConnectToHost, "the connection to " + refusedPeer_ + " was refused");
    if (readError_ != 0)
        throw std::system_error(readError_, std::generic_category(),
                                "cannot read " + request_.bodyFile->filename().string());
    throw HttpError(codeOf(result, loopback), errorText_[0] ? errorText_ : curl_easy_strerror(result));
}

} // namespace

// Each call builds a fresh Hop with its own handles; transfers share nothing but libcurl's global
// setup.
NetLibrary::Answer CurlTransfer::run(const HttpRequest& request, const HttpAddress& address,
                                     const CurlHttpClient::Options& options,
                                     const HttpClient::Progress& progress,
                                     std::optional<std::chrono::steady_clock::time_point> deadline,
                                     const std::stop_token& stop) {
    initializeCurl();
    return Hop(request, options, progress, deadline).run(address, stop);
}

} // namespace tolvane
