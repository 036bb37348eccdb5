/*
 * Words errors for the trace log and for users by testing the concrete type of a std::exception in
 * a fixed order: HttpError, then the three one-message types, then, for codes only,
 * std::system_error, then a fallback. code() gives a short trace code and reason() gives a
 * lower-case clause about a named service. mixcloudUploadFailed puts that clause inside the full
 * upload-failure sentence. The exception_ptr overloads rethrow to recover the std::exception and
 * word it the same way. A null pointer or a thrown value that is not a std::exception gets a fixed
 * fallback.
 */
#include "online/ErrorWords.h"

#include "capture/CaptureError.h"
#include "online/LibraryError.h"
#include "online/MixcloudExchange.h"
#include "online/Secrets.h"
#include "platform/net/HttpError.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <system_error>
#include <typeinfo>

namespace tolvane {
namespace {

using Code = HttpError::Code;

/** The description of one of the system's one-message errors, or nothing for any other error. */
struct OneMessage {
    const char* codePrefix;
    std::string description;
};

// The first dynamic_cast that succeeds wins, so a type deriving from more than one of these gets
// the earlier prefix.
std::optional<OneMessage> oneMessage(const std::exception& error) {
    if (const auto* e = dynamic_cast<const LibraryError*>(&error))
        return OneMessage{"LibraryError: ", e->description()};
    if (const auto* e = dynamic_cast<const MixcloudExchange::Failure*>(&error))
        return OneMessage{"exchange: ", e->description()};
    if (const auto* e = dynamic_cast<const CaptureError*>(&error))
        return OneMessage{"CaptureError: ", e->description()};
    return std::nullopt;
}

// Demangles through the C++ ABI; a nonzero status or a null result falls back to the raw name. The
// unique_ptr hands the buffer __cxa_demangle allocates to std::free.
std::string typeName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && demangled ? demangled.get() : type.name();
}

// The clause used both for unlisted exception types and for values that are not std::exceptions.
std::string otherReason(std::string_view service) {
    return "the copy for " + std::string(service) + " could not be made";
}

std::string uploadFailed(const std::string& reason) {
    return "The take did not reach Mixcloud: " + reason + ". The take is still in your takes folder.";
}

// The three offline codes share one clause, and only timedOut and the default name the service;
// with "Mixcloud", the default gives "Mixcloud could not be reached".
std::string transportReason(Code code, std::string_view service) {
    switch (code) {
    case Code::notConnectedToInternet:
    case Code::dataNotAllowed:
    case Code::internationalRoamingOff:
        return "this computer is offline";
    case Code::networkConnectionLost:
        return "the connection dropped";
    case Code::timedOut:
        return std::string(service) + " took too long to answer";
    case Code::cancelled:
        return "the connection was canceled";
    default:
        return std::string(service) + " could not be reached";
    }
}

/** Calls `word` with the std::exception inside `error`, or gives `otherwise`. */
template <typename Word>
std::string withException(const std::exception_ptr& error, Word word, std::string otherwise) {
    // A null pointer skips the rethrow and gives `otherwise`, and so does a non-std value caught
    // by the catch-all.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return word(e);
    } catch (...) {
    }
    return otherwise;
}

} // namespace

std::string ErrorWords::code(const std::exception& error) {
    if (const auto* e = dynamic_cast<const HttpError*>(&error))
        return "URLError " + std::to_string(static_cast<int>(e->code()));
    if (auto message = oneMessage(error))
        return message->codePrefix + Secrets::redacted(message->description);
    if (const auto* e = dynamic_cast<const std::system_error*>(&error))
        return std::string(e->code().category().name()) + " " + std::to_string(e->code().value());
    // Errors without a code of their own count as code 1; the type alone is named, never the
    // message, which is not redacted here.
    return typeName(typeid(error)) + " 1";
}

std::string ErrorWords::code(const std::exception_ptr& error) {
    // A null pointer or a non-std value gives "unknown 1", keeping the same count of 1 as the
    // typed fallback.
    return withException(
        error, [](const std::exception& e) { return code(e); }, "unknown 1");
}

std::string ErrorWords::reason(const std::exception& error, std::string_view service) {
    // There is no std::system_error branch here, so such errors get the generic clause like any
    // other unlisted type.
    if (const auto* e = dynamic_cast<const HttpError*>(&error))
        return transportReason(e->code(), service);
    if (auto message = oneMessage(error))
        return Secrets::redacted(message->description);
    return otherReason(service);
}

std::string ErrorWords::reason(const std::exception_ptr& error, std::string_view service) {
    // The fallback clause is built before the call; the lambda captures service by reference,
    // which is safe because withException calls it synchronously.
    return withException(
        error, [&](const std::exception& e) { return reason(e, service); }, otherReason(service));
}

std::string ErrorWords::mixcloudUploadFailed(const std::exception& error) {
    // Both overloads fix the service as "Mixcloud", so the clause is one such as "Mixcloud could
    // not be reached", wrapped in the full sentence.
    return uploadFailed(reason(error, "Mixcloud"));
}

std::string ErrorWords::mixcloudUploadFailed(const std::exception_ptr& error) {
    return uploadFailed(reason(error, "Mixcloud"));
}

} // namespace tolvane
