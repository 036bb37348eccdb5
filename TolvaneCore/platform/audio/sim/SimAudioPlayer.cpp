/*
 * Drives simulated devices from a scenario. Each tick applies the events that have come due,
 * matches the set of sources to the system's live device list so that tap aggregates gain a
 * source, and gives each source the frames its rate owes up to the elapsed time. A source's sample
 * time is counted from an origin of frames and seconds that a rate change resets, so the count
 * stays continuous. A stall moves sample time on without delivering. In real time the thread calls
 * tick every period; with manual timing playUntil does, and playUntil refuses to run while the
 * thread exists.
 */
#include "platform/audio/sim/SimAudioPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace tolvane {

namespace {

// The wake interval of the real-time thread; at 48000 Hz one wake owes about 480 frames, well
// inside one chunk.
constexpr auto period = std::chrono::milliseconds(10);
// Frames one delivery carries at most; a late wake is made up in several deliveries.
constexpr std::size_t chunkFrames = 4096;

// Input channel counts of a device, one per stream in stream order, in the form SimAudioBuffers
// takes.
std::vector<std::uint32_t> inputChannels(const SimAudioDevice& device) {
    std::vector<std::uint32_t> counts;
    for (const auto& stream : device.inputStreams)
        counts.push_back(stream.channels);
    return counts;
}

} // namespace

// Every scenario device starts with sample time 0 and its origin at elapsed 0, so frame n plays at
// n / rate seconds. The buffers are sized for a whole chunk here, so later delivery never
// allocates. at() throws if objects lacks a scenario device's uid.
SimAudioPlayer::SimAudioPlayer(SimAudioSystem& system, const SimAudioScenario& scenario,
                               SimAudioScenario::Objects objects, Timing timing)
    : system_(system), events_(scenario.events), objects_(std::move(objects)) {
    for (const auto& device : scenario.devices) {
        const auto id = objects_.devices.at(device.description.uid);
        const auto& d = device.description;
        sources_.emplace(id, Source{id, device.signals, d.nominalSampleRate, 0, 0, 0, 0, 0,
                                    SimAudioBuffers(inputChannels(d), chunkFrames)});
    }
    // Keyed by the process's object ID, because a tap description lists processes by object ID and
    // findAggregates looks them up that way.
    for (const auto& process : scenario.processes)
        processSignals_[objects_.processes.at(process.description.pid)] = process.signals;
    // The thread starts last, once every member it reads has been built.
    if (timing == Timing::realTime)
        thread_ = std::thread([this] { run(); });
}

// With manual timing there is no thread and nothing to stop. stopping_ is set under the mutex, so
// the wait's predicate cannot miss it between its check and its sleep.
SimAudioPlayer::~SimAudioPlayer() {
    if (!thread_.joinable())
        return;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SimAudioPlayer::playUntil(double elapsed) {
    if (thread_.joinable())
        throw std::logic_error("a player in real time plays by itself");
    tick(elapsed);
}

void SimAudioPlayer::run() {
    // next advances by fixed periods from start, not from now, so a slow tick does not push later
    // wakes back. The elapsed time passed to tick is read from the clock, so a late wake still
    // owes the right number of frames.
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    std::unique_lock lock(mutex_);
    for (;;) {
        next += period;
        if (wake_.wait_until(lock, next, [this] { return stopping_; }))
            return;
        // The mutex is released during tick, so the destructor can set stopping_ without waiting
        // for a delivery to finish.
        lock.unlock();
        tick(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        lock.lock();
    }
}

void SimAudioPlayer::tick(double elapsed) {
    // parse sorts events by time, so this cursor only moves forward, and events due at the same
    // time run in file order.
    while (nextEvent_ < events_.size() && events_[nextEvent_].at <= elapsed)
        apply(events_[nextEvent_++]);
    // Aggregates are matched after the events, so a quit in this tick has already marked its tap's
    // aggregate dead.
    findAggregates(elapsed);
    for (auto& [id, source] : sources_)
        play(source, elapsed);
}

void SimAudioPlayer::apply(const SimAudioScenario::Event& event) {
    if (event.kind == SimAudioScenario::Event::Kind::quit) {
        // A quit for a pid that was already removed does nothing.
        if (const auto process = objects_.processes.find(event.pid); process != objects_.processes.end()) {
            processSignals_.erase(process->second);
            system_.removeProcess(process->second);
            objects_.processes.erase(process);
        }
        return;
    }
    // at() throws for a uid missing from objects_. A device already lost has no source, so its
    // later events are skipped.
    const auto id = objects_.devices.at(event.device);
    const auto found = sources_.find(id);
    if (found == sources_.end())
        return;
    auto& source = found->second;
    switch (event.kind) {
    case SimAudioScenario::Event::Kind::lost:
        sources_.erase(found);
        system_.removeDevice(id);
        break;
    case SimAudioScenario::Event::Kind::rate:
        // The frames counted so far become the new origin, which keeps frameAt continuous.
        // Example: at 48000 Hz, 48000 frames are done at 1 s; a change to 44100 at 1 s then gives
        // 48000 + 44100 × (t − 1) frames at time t.
        source.originFrames = source.sampleTime;
        source.originTime = event.at;
        source.rate = event.value;
        system_.setNominalSampleRate(id, event.value);
        break;
    case SimAudioScenario::Event::Kind::stall:
        // A later stall replaces an earlier one; value is the stall's length in seconds.
        source.stallFrom = event.at;
        source.stallUntil = event.at + event.value;
        break;
    case SimAudioScenario::Event::Kind::quit:
        break;
    }
}

void SimAudioPlayer::findAggregates(double elapsed) {
    // A failing device list (an injected failure) must not silence the devices already playing.
    const auto read = system_.devices();
    if (!read)
        return;
    const auto& listed = *read;
    // A device that is gone, or dead like the aggregate of a tap whose process quit, delivers nothing.
    std::erase_if(sources_, [&](const auto& entry) {
        return !std::ranges::count(listed, entry.first) || !system_.isAlive(entry.first).valueOr(false);
    });
    // Only a listed, alive device that has no source and is an aggregate built on a tap gains a
    // source here. Scenario devices got theirs in the constructor, and other devices are skipped.
    for (const auto id : listed) {
        if (sources_.contains(id) || !system_.isAlive(id).valueOr(false))
            continue;
        const auto tap = system_.tapOfAggregate(id);
        if (tap == noAudioObject)
            continue;
        const auto tapped = system_.tapDescription(tap);
        std::vector<SimSignal> signals;
        // Only the first tapped process's signals are used. A tap with no known process plays all
        // channels as default signals.
        if (tapped && !tapped->processes.empty())
            if (const auto found = processSignals_.find(tapped->processes.front());
                found != processSignals_.end())
                signals = found->second;
        const auto device = system_.device(id);
        // originTime is the current elapsed time, so the aggregate's frame count starts at 0 now
        // instead of owing frames since the start.
        sources_.emplace(id, Source{id, std::move(signals), device.nominalSampleRate, elapsed, 0, 0, 0, 0,
                                    SimAudioBuffers(inputChannels(device), chunkFrames)});
    }
}

void SimAudioPlayer::play(Source& source, double elapsed) {
    // Frames owed at a given time, floored; times before the origin count as the origin.
    const auto frameAt = [&source](double time) {
        return source.originFrames +
               static_cast<std::uint64_t>(std::floor(std::max(0.0, time - source.originTime) * source.rate));
    };
    const auto due = frameAt(elapsed);
    // Nothing is owed, for example when floor leaves due equal to the frames already sent.
    if (due <= source.sampleTime)
        return;
    // Placed by the clock, not by when this thread wakes: a wake late enough to miss the whole
    // stall still skips its frames.
    if (source.stallUntil > source.stallFrom) {
        // Example at 48000 Hz, origin 0, a stall from 4 s lasting 0.5 s, frames up to 191520
        // already sent, tick at 4.01 s: until = min(216000, 192480) = 192480. Frames up to
        // frameAt(4) = 192000 are delivered, then sample time jumps to 192480 with nothing sent.
        const auto until = std::min(frameAt(source.stallUntil), due);
        if (source.sampleTime < until) {
            deliver(source, std::min(frameAt(source.stallFrom), until));
            source.sampleTime = until;
        }
        // The stall is cleared only once elapsed reaches its end; until then each tick keeps
        // skipping to the frames due.
        if (elapsed >= source.stallUntil)
            source.stallFrom = source.stallUntil = 0;
    }
    // After a skip this starts past the stall's frames, so receivers see the gap as a jump in
    // sample time.
    deliver(source, due);
}

void SimAudioPlayer::deliver(Source& source, std::uint64_t until) {
    auto& list = source.buffers.list();
    while (source.sampleTime < until) {
        // Example: 10000 owed frames go out as deliveries of 4096, 4096 and 1808 frames, each
        // stamped with its own first frame.
        const auto frames = std::min<std::uint64_t>(until - source.sampleTime, chunkFrames);
        // Counts channels across all streams, so signals index the device's channels in stream
        // order. Channels beyond the signal list play a default-built SimSignal.
        std::size_t channel = 0;
        for (std::uint32_t s = 0; s < list.count; ++s) {
            auto samples = source.buffers.stream(s);
            const auto channels = list.buffers[s].channels;
            for (std::uint32_t c = 0; c < channels; ++c, ++channel) {
                const SimSignal silence;
                const auto& signal = channel < source.signals.size() ? source.signals[channel] : silence;
                for (std::uint64_t k = 0; k < frames; ++k)
                    samples[k * channels + c] = signal.sample(source.sampleTime + k, source.rate);
            }
            // byteSize is rewritten for each chunk, so a short last chunk reports only the frames
            // it carries.
            list.buffers[s].byteSize = static_cast<std::uint32_t>(frames * channels * sizeof(float));
        }
        // The sample time is this chunk's first frame; the host time is read at delivery.
        const AudioTimeStamp time{double(source.sampleTime), system_.hostTime(), true, true};
        system_.deliver(source.device, list, time);
        source.sampleTime += frames;
    }
}

} // namespace tolvane
