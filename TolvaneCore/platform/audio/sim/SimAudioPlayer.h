#pragma once

#include "platform/audio/sim/SimAudioBuffers.h"
#include "platform/audio/sim/SimAudioScenario.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace tolvane {

/**
    Plays a scenario on a SimAudioSystem in real time: a thread of its own wakes every 10 ms, runs
    the scenario's events that fell due, and delivers to every device the frames its nominal rate
    owes since the last wake, with a valid sample time counted from the frames and the host time
    of delivery. Aggregate devices built on a tap carry the signals of the tapped process. The
    buffers are made before delivery, so the I/O procedures see no allocation.

    Starts with the object; destroying it stops and joins the thread. The system must outlive it.
    With manual timing there is no thread: the caller's playUntil() plays, so a test on virtual
    time hears the scenario in step with its clock.
*/
class SimAudioPlayer {
public:
    enum class Timing { realTime, manual };

    SimAudioPlayer(SimAudioSystem& system, const SimAudioScenario& scenario,
                   SimAudioScenario::Objects objects, Timing timing = Timing::realTime);
    ~SimAudioPlayer();

    /**
        Manual timing only: runs the events and delivers the frames that fall due up to `elapsed`
        seconds after the start, on the calling thread, as the real-time thread would.
    */
    void playUntil(double elapsed);
    SimAudioPlayer(const SimAudioPlayer&) = delete;
    SimAudioPlayer& operator=(const SimAudioPlayer&) = delete;

private:
    struct Source {
        AudioObjectID device;
        std::vector<SimSignal> signals;
        double rate;
        double originTime;
        std::uint64_t originFrames;
        std::uint64_t sampleTime;
        /** A stall's span in elapsed seconds; nothing is delivered for the frames inside it. */
        double stallFrom = 0;
        double stallUntil = 0;
        SimAudioBuffers buffers;
    };

    void run();
    void tick(double elapsed);
    void apply(const SimAudioScenario::Event& event);
    void findAggregates(double elapsed);
    void play(Source& source, double elapsed);
    void deliver(Source& source, std::uint64_t until);

    SimAudioSystem& system_;
    std::vector<SimAudioScenario::Event> events_;
    std::size_t nextEvent_ = 0;
    SimAudioScenario::Objects objects_;
    std::map<AudioObjectID, std::vector<SimSignal>> processSignals_;
    std::map<AudioObjectID, Source> sources_;

    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tolvane
