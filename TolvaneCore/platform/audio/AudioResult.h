#pragma once

#include <cstdint>
#include <optional>
#include <utility>

namespace tolvane {

/**
    The outcome code of an audio-layer call: 0 is success, anything else a failure code of the
    backend. Codes that spell four printable characters read well in messages, so the layer's own
    codes are built that way; a backend may pass on codes of its own sound server.
*/
using AudioStatus = std::int32_t;

constexpr AudioStatus fourCharStatus(const char (&code)[5]) {
    return static_cast<AudioStatus>(
        (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
        (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3])));
}

constexpr AudioStatus audioNoError = 0;
constexpr AudioStatus audioUnspecifiedError = fourCharStatus("what");
constexpr AudioStatus audioBadObject = fourCharStatus("!obj");
constexpr AudioStatus audioUnknownProperty = fourCharStatus("who?");
constexpr AudioStatus audioIllegalOperation = fourCharStatus("nope");
constexpr AudioStatus audioNotRunning = fourCharStatus("stop");
/** No sound server answered: the system has no devices or processes to offer. */
constexpr AudioStatus audioNoSoundServer = fourCharStatus("!srv");

/**
    A value read from the audio layer, or the status of the failed read. Reading the value of a
    failed result is a programming error. Copyable like the value it holds.
*/
template <typename T>
class AudioResult {
public:
    AudioResult(T value) : value_(std::move(value)) {}

    /** A failed result; status 0 is replaced by audioUnspecifiedError so failure never reads as success. */
    static AudioResult failure(AudioStatus status) {
        AudioResult result;
        result.status_ = status == audioNoError ? audioUnspecifiedError : status;
        return result;
    }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    AudioStatus status() const { return status_; }

    const T& value() const& { return *value_; }
    /** By value: a reference into a temporary result would dangle, e.g. in a range-for over a read. */
    T value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }
    T valueOr(T fallback) const& { return value_ ? *value_ : std::move(fallback); }
    T valueOr(T fallback) && { return value_ ? std::move(*value_) : std::move(fallback); }
    std::optional<T> optional() const& { return value_; }

private:
    AudioResult() = default;

    std::optional<T> value_;
    AudioStatus status_ = audioNoError;
};

} // namespace tolvane
