/*
 * Opens captures by wrapping the core's Capture or SourceCapture in an AudioCapture adapter. Each
 * wrapper passes every argument, plus the factory's executor, straight to the wrapped constructor.
 * The two wrappers differ only in where the capture lives. DeviceCapture owns a Capture directly.
 * OpenedSource reaches one through its SourceCapture for every call except stop, which goes to the
 * SourceCapture itself.
 */
#include "model/adapters/SystemCaptureFactory.h"

#include "capture/SourceCapture.h"

namespace tolvane {
namespace {

class DeviceCapture final : public AudioCapture {
public:
    // Forwards its arguments unchanged, so the argument lists it accepts are exactly Capture's
    // constructors.
    template <class... Arguments>
    explicit DeviceCapture(Arguments&&... arguments) : capture_(std::forward<Arguments>(arguments)...) {}

    void start() override { capture_.start(); }
    CaptureStats stop() override { return capture_.stop(); }
    Capture::ChannelPeaks takeChannelPeaks() override { return capture_.takeChannelPeaks(); }
    // The lost-device flag is read from the capture's current stats; there is no separate query.
    bool deviceLost() const override { return capture_.stats().deviceLost; }
    const AudioDevice& device() const override { return capture_.device(); }
    double sampleRate() const override { return capture_.sampleRate(); }

private:
    Capture capture_;
};

class OpenedSource final : public AudioCapture {
public:
    template <class... Arguments>
    explicit OpenedSource(Arguments&&... arguments) : source_(std::forward<Arguments>(arguments)...) {}

    void start() override { source_.capture().start(); }
    CaptureStats stop() override { return source_.stop(); }
    Capture::ChannelPeaks takeChannelPeaks() override { return source_.capture().takeChannelPeaks(); }
    bool deviceLost() const override { return source_.capture().stats().deviceLost; }
    const AudioDevice& device() const override { return source_.capture().device(); }
    double sampleRate() const override { return source_.capture().sampleRate(); }

private:
    SourceCapture source_;
};

} // namespace

std::unique_ptr<AudioCapture>
SystemCaptureFactory::openDevice(const std::string& uid, const std::optional<std::vector<int>>& channels,
                                 const std::optional<std::filesystem::path>& file, TakeFormat format) {
    // The executor comes last, after the caller's own arguments; the same order is used for
    // sources below.
    return std::make_unique<DeviceCapture>(uid, channels, file, format, executor_);
}

std::unique_ptr<AudioCapture>
SystemCaptureFactory::openSource(const SourceRef& source, std::optional<std::int32_t> pid,
                                 const std::optional<std::vector<int>>& channels,
                                 const std::optional<std::filesystem::path>& file, TakeFormat format) {
    // pid is passed through as given, including nullopt.
    return std::make_unique<OpenedSource>(source, pid, channels, file, format, executor_);
}

} // namespace tolvane
