#pragma once

#include "online/Mixcloud.h"
#include "platform/keychain/Keychain.h"
#include "platform/net/HttpClient.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace tolvane {

/**
    Posts one take to the connected Mixcloud account as a show. The multipart/form-data body is
    written to a file in the temporary folder (the audio copied in pieces, so memory does not grow
    with the take) and streamed from it; the file is removed on every path. uploadShow() blocks
    for the whole upload, so the application model calls it on a worker thread; the progress
    callback runs on that thread too. Nothing is shared between uploads.
*/
namespace MixcloudUpload {

/** No byte moving either way for this long ends the upload. */
constexpr double idleTimeoutSeconds = 1800;
/** The audio goes into the body in pieces of at most this many bytes. */
constexpr std::size_t pieceBytes = 1024 * 1024;

/** "tolvane-" and a fresh upper-case UUID: 44 characters that no field will hold by chance. */
std::string newBoundary();

/**
    Uploads `show` with the audio file `audio` to `endpoints.api` "/upload/" with `token`, and
    gives the address of the new show's page on `endpoints.web`. Throws std::system_error when a
    file cannot be read or written, HttpError when the upload does not complete, LibraryError
    with Mixcloud's message or "Mixcloud answered <status>" otherwise. A stop requested through
    `stop` ends the upload with HttpError cancelled.
*/
std::string uploadShow(const Mixcloud::Show& show, const std::filesystem::path& audio, std::string_view token,
                       std::function<void(double)> progress, HttpClient& session, Keychain& keychain,
                       const Mixcloud::Endpoints& endpoints, std::stop_token stop = {});

/**
    Writes the whole body to `bodyFile` (created, or emptied): the "name" field, up to five
    "tags-<i>-tag" fields, "unlisted" = "1" for an unlisted show, the PNG "picture" when there is
    one, the audio as "mp3", and the closing boundary. The audio's file name is escaped as
    browsers escape it (a quote as %22, CR as %0D, LF as %0A), so it cannot break its header.
*/
void writeMultipartBody(const std::filesystem::path& bodyFile, std::string_view boundary,
                        const std::filesystem::path& audio, const Mixcloud::Show& show);

/**
    The show page of Mixcloud's answer: the web origin followed by "result"."key", whatever the
    status, when that makes an https address on the web origin (Mixcloud::isShowPage). Otherwise
    throws LibraryError with the answer's "error"."message", or "Mixcloud answered <status>"; an
    "error" of the type "OAuthException" first removes the stored account, signing the
    application out.
*/
std::string parseUploadAnswer(std::string_view body, int status, Keychain& keychain,
                              const Mixcloud::Endpoints& endpoints);

} // namespace MixcloudUpload
} // namespace tolvane
