#pragma once

#include "capture/CaptureStats.h"
#include "platform/audio/AudioObject.h"
#include "platform/audio/AudioSystem.h"
#include "platform/files/TakeFormat.h"
#include "sources/AudioDevice.h"
#include "support/Executor.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tolvane {

class IOState;
class ProcessTap;
class TakeFileWriter;

/**
    Records chosen input channels of one audio input device, optionally into a take file, and
    counts what shows whether the take is whole: frames delivered, gaps in the device's sample
    clock and the frames lost in them, failed file writes, unusable callbacks, the device clock's
    drift against the host clock, the peak level, and whether the first channel carried a steady
    tone such as DVS timecode. Without a file it serves as a level meter or a short probe.

    Use: open it, set the callbacks, start(), read stats() and the peak takers as often as
    wanted, stop(). The owner's thread opens, starts, stops and reads; the device's real-time
    thread only touches the private I/O state; device-lost and rate-changed checks run on the
    executor given here, and so do onDeviceLost and onRateChanged. A capture released without
    stop() is torn down and its file closed without being measured; the file always stays on disk.
    Not copyable.
*/
class Capture {
public:
    using Callback = std::function<void()>;

    struct ChannelPeaks {
        float left = 0;
        float right = 0;
    };

    /**
        Opens the device with the UID and, with a file path, creates the take file, never over one
        that exists ("cannot create …: File exists"). Without `channels`, records channel 1 of a
        mono device, else channels 1 and 2. `dataBytes` caps the file's sample data below its
        format's own limit (tests reach the limit with it in seconds). Throws CaptureError.
    */
    Capture(const std::string& deviceUID, std::optional<std::vector<int>> channels,
            std::optional<std::filesystem::path> fileURL, TakeFormat format, Executor& executor,
            std::optional<std::uint64_t> dataBytes = std::nullopt);
    /**
        The same on the tap's aggregate device. The capture does not keep the tap: its owner keeps
        the tap open until after stop().
    */
    Capture(const ProcessTap& tap, std::optional<std::vector<int>> channels,
            std::optional<std::filesystem::path> fileURL, TakeFormat format, Executor& executor,
            std::optional<std::uint64_t> dataBytes = std::nullopt);
    ~Capture();
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    /** Starts the device; does nothing while running. Throws CaptureError. */
    void start();
    /** Stops, closes and measures the file; may be called again and gives the same figures. */
    CaptureStats stop();
    /** A snapshot, usable while the capture runs. */
    CaptureStats stats() const;
    /** The largest chunk peak since the previous call, which resets it. */
    float takeBlockPeak();
    /** Each channel's peak since the previous call; `right` repeats `left` for one channel. */
    ChannelPeaks takeChannelPeaks();
    /** The take file is near the largest size its format can hold; end the take now to keep it whole. */
    bool fileLimitReached() const;

    const AudioDevice& device() const { return device_; }
    /** 1-based, over all input streams of the device in stream order; the file's channel order. */
    const std::vector<int>& channels() const { return channels_; }
    /** The nominal rate read when opened; 0 when the read failed. */
    double sampleRate() const { return sampleRate_; }
    const std::optional<std::filesystem::path>& fileURL() const { return fileURL_; }

    /** Run on the executor each time the device is found dead. Set before start(). */
    Callback onDeviceLost;
    /** Run on the executor once, when the nominal rate is first found changed. Set before start(). */
    Callback onRateChanged;

private:
    struct Guard;
    struct Listener {
        AudioProperty property;
        AudioListenerID id;
    };

    void listen(AudioProperty property, void (Capture::*check)());
    /** Runs `check` on the executor unless the capture has been torn down by then. */
    Executor::Work guarded(void (Capture::*check)());
    void checkAlive();
    void checkRate();
    void teardown();
    void closeFile();

    AudioSystem& audio_;
    Executor& executor_;
    AudioDevice device_;
    std::vector<int> channels_;
    double sampleRate_ = 0;
    std::optional<std::filesystem::path> fileURL_;
    AudioObjectID deviceID_ = noAudioObject;
    std::optional<AudioIOProcID> procID_;
    std::unique_ptr<TakeFileWriter> file_;
    std::unique_ptr<IOState> io_;
    std::vector<Listener> listeners_;
    std::shared_ptr<Guard> guard_;
    std::atomic<bool> deviceLost_{false};
    std::atomic<bool> rateChanged_{false};
    bool running_ = false;
    std::optional<std::int64_t> finishedFileFrames_;
};

} // namespace tolvane
