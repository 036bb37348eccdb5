/*
 * Uploads a show to Mixcloud in two steps: it first writes the whole multipart/form-data body to a
 * temporary file named after a fresh boundary, then sends that file as the body of one POST. The
 * POST has an idle timeout and reports progress as it goes. The body writer retries interrupted
 * writes and turns the first failing system call into std::system_error. The temporary file is
 * removed when uploadShow leaves, by return or throw. The answer gives the show page built from
 * result.key when it lies on the web origin; an OAuthException drops the stored account before the
 * error is thrown.
 */
#include "online/MixcloudUpload.h"

#include "online/LibraryError.h"
#include "online/UploadProgress.h"
#include "support/Json.h"
#include "support/PercentEncoding.h"
#include "support/UniqueFd.h"
#include "support/Uuid.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace tolvane {
namespace {

constexpr std::size_t maxTags = 5;

[[noreturn]] void fileError(const char* action, const std::filesystem::path& file) {
    // errno is read when the throw is built, so callers call this right after the failing system
    // call. The message names only the file, as in "cannot open show.m4a".
    throw std::system_error(errno, std::generic_category(),
                            std::string("cannot ") + action + " " + file.filename().string());
}

/** Removes the body file when the upload ends, whichever way; a failure to remove is ignored. */
struct BodyFile {
    std::filesystem::path path;
    ~BodyFile() {
        // The error_code overload keeps the destructor from throwing.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
};

/** Appends to the body file, passing on the first failure. */
class BodyWriter {
public:
    explicit BodyWriter(const std::filesystem::path& file) : file_(file) {
        // Mode 0600 leaves the body readable by its owner only, and O_TRUNC empties any file
        // already at that path.
        fd_.reset(::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
        if (!fd_)
            fileError("open", file);
    }

    void write(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd_.get(), bytes.data(), bytes.size());
            // Partial writes are kept and the loop writes the rest: a 10-byte request that writes
            // 4 leaves 6 for the next turn.
            if (n < 0 && errno == EINTR)
                continue;
            // A write that gives 0 is treated as a failure, so the loop cannot spin without
            // progress.
            if (n <= 0)
                fileError("write", file_);
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
    }

    void field(std::string_view boundary, std::string_view name, std::string_view value) {
        // One part looks like "--B\r\nContent-Disposition: form-data;
        // name=\"tags-0-tag\"\r\n\r\nhouse\r\n".
        write("--");
        write(boundary);
        write("\r\nContent-Disposition: form-data; name=\"");
        write(name);
        write("\"\r\n\r\n");
        write(value);
        write("\r\n");
    }

    /** The file's bytes, read in pieces of at most `pieceBytes` until a read gives nothing. */
    void copy(const std::filesystem::path& audio) {
        const UniqueFd in(::open(audio.c_str(), O_RDONLY | O_CLOEXEC));
        if (!in)
            fileError("open", audio);
        // One buffer is reused for every read, so memory stays at pieceBytes whatever the audio's
        // size.
        std::vector<char> piece(MixcloudUpload::pieceBytes);
        for (;;) {
            const ssize_t n = ::read(in.get(), piece.data(), piece.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                fileError("read", audio);
            if (n == 0)
                return;
            write(std::string_view(piece.data(), static_cast<std::size_t>(n)));
        }
    }

private:
    std::filesystem::path file_;
    UniqueFd fd_;
};

/** A file name as a header's quoted text holds it: a quote, CR and LF escaped as browsers do. */
std::string escapedFileName(std::string_view name) {
    std::string out;
    for (const char c : name) {
        // A name such as a"b.m4a is written a%22b.m4a, so it cannot end the quoted filename early.
        if (c == '"')
            out += "%22";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else
            out += c;
    }
    return out;
}

} // namespace

std::string MixcloudUpload::newBoundary() {
    return "tolvane-" + Uuid::random();
}

void MixcloudUpload::writeMultipartBody(const std::filesystem::path& bodyFile, std::string_view boundary,
                                        const std::filesystem::path& audio, const Mixcloud::Show& show) {
    BodyWriter body(bodyFile);
    body.field(boundary, "name", show.name);
    // Tags are numbered from zero: seven tags give tags-0-tag to tags-4-tag, and the last two are
    // dropped.
    for (std::size_t i = 0; i < std::min(maxTags, show.tags.size()); ++i)
        body.field(boundary, "tags-" + std::to_string(i) + "-tag", show.tags[i]);
    if (show.unlisted)
        body.field(boundary, "unlisted", "1");
    if (show.picture) {
        body.write("--");
        body.write(boundary);
        // The picture always goes as "cover.png", whatever file it came from.
        body.write("\r\nContent-Disposition: form-data; name=\"picture\"; filename=\"cover.png\"\r\n"
                   "Content-Type: image/png\r\n\r\n");
        body.write(
            std::string_view(reinterpret_cast<const char*>(show.picture->data()), show.picture->size()));
        body.write("\r\n");
    }
    body.write("--");
    body.write(boundary);
    // The audio part is named "mp3" but typed audio/mp4; only its filename comes from the audio's
    // path.
    body.write("\r\nContent-Disposition: form-data; name=\"mp3\"; filename=\"");
    body.write(escapedFileName(audio.filename().string()));
    body.write("\"\r\nContent-Type: audio/mp4\r\n\r\n");
    body.copy(audio);
    // The CRLF ends the audio data, and the final delimiter carries the closing "--".
    body.write("\r\n--");
    body.write(boundary);
    body.write("--\r\n");
}

std::string MixcloudUpload::uploadShow(const Mixcloud::Show& show, const std::filesystem::path& audio,
                                       std::string_view token, std::function<void(double)> progress,
                                       HttpClient& session, Keychain& keychain,
                                       const Mixcloud::Endpoints& endpoints, std::stop_token stop) {
    const std::string boundary = newBoundary();
    // The unique boundary gives each upload its own file. BodyFile exists before the writing
    // starts, so a half-written body is removed too.
    const BodyFile body{std::filesystem::temp_directory_path() / (boundary + ".multipart")};
    writeMultipartBody(body.path, boundary, audio, show);

    HttpRequest request;
    request.method = "POST";
    request.url =
        endpoints.api + "/upload/?access_token=" + PercentEncoding::encodeKeepingLettersAndDigits(token);
    request.timeout = idleTimeoutSeconds;
    request.timeoutKind = HttpRequest::Timeout::idle;
    request.headers = {{"Content-Type", "multipart/form-data; boundary=" + boundary}};
    request.bodyFile = body.path;
    const UploadProgress reporter{std::move(progress)};
    const HttpResponse answer = session.send(
        request, stop, [&](std::int64_t sent, std::int64_t total) { reporter.didSendBodyData(sent, total); });
    // The status is used only in the error text, when the body yields neither a page nor a
    // message.
    return parseUploadAnswer(answer.body, answer.status, keychain, endpoints);
}

std::string MixcloudUpload::parseUploadAnswer(std::string_view body, int status, Keychain& keychain,
                                              const Mixcloud::Endpoints& endpoints) {
    const auto object = Json::parseObject(body);
    if (object) {
        const auto result = object->find("result");
        if (result != object->end() && result->is_object()) {
            if (const auto key = Json::textMember(*result, "key")) {
                const std::string page = endpoints.web + *key;
                if (Mixcloud::isShowPage(page, endpoints))
                    return page;
            }
        }
        const auto error = object->find("error");
        if (error != object->end() && error->is_object()) {
            // Deleting the account item leaves the application no longer connected, before the
            // error is thrown.
            if (Json::textMember(*error, "type") == "OAuthException")
                keychainDelete(keychain, Mixcloud::accountService);
            if (const auto message = Json::textMember(*error, "message"))
                throw LibraryError(*message);
        }
    }
    // Reached for a body that is not JSON, a key that is not a show page, or an error without a
    // message.
    throw LibraryError("Mixcloud answered " + std::to_string(status));
}

} // namespace tolvane
