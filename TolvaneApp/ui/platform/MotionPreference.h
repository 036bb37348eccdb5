#pragma once

#include <functional>
#include <memory>

namespace tolvane {

/**
    The desktop's wish for less motion on the screen: on when the desktop's animations are off
    (GNOME's "enable-animations", read through the settings portal), off where nothing says so.
    The deck then jumps instead of easing. A listener hears each change of the answer, on the GUI
    thread. Backends: the settings portal on the session bus, and a simulated one for tests.
*/
class MotionPreference {
public:
    using Listener = std::function<void(bool reduce)>;

    virtual ~MotionPreference() = default;
    bool reduceMotion() const { return reduce_; }
    /** Replaces the listener; an empty one stops listening. */
    void setListener(Listener listener) { listener_ = std::move(listener); }

    /** The desktop's own answer, through the settings portal; off when there is no portal. */
    static std::unique_ptr<MotionPreference> desktop();

protected:
    /** Takes the backend's answer; one that moved reaches the listener. */
    void publish(bool reduce);

private:
    bool reduce_ = false;
    Listener listener_;
};

/**
    A preference that says "off" until it is given the one to follow, then takes that one's
    answer and each of its changes: for a start that asks the desktop only after its first frame.
*/
class FollowingMotionPreference final : public MotionPreference {
public:
    void follow(std::unique_ptr<MotionPreference> source);

private:
    std::unique_ptr<MotionPreference> source_;
};

/** A preference the test sets; each change that moves the answer reaches the listener. */
class SimulatedMotionPreference final : public MotionPreference {
public:
    explicit SimulatedMotionPreference(bool reduce = false) { publish(reduce); }

    void set(bool reduce) { publish(reduce); }
};

} // namespace tolvane
