/*
 * An event filter on the application keeps the stamp and repeat state of the key or mouse input
 * being delivered, and when each key was last released. Code that acts on a press without its
 * event can then ask InputClock about it. watch() makes one InputWatch owned by the application.
 * current() and repeats() fall back to an unknown moment or Qt's own repeat flag when there is no
 * watch. Each delivery opens a window that a queued call closes once the event loop turns again.
 */
#include "ui/platform/InputClock.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>

#include <map>

namespace tolvane {
namespace {

/** X's time for a held key's release and its repeated press is one; Qt allows 10 ms. */
constexpr std::uint64_t repeatPairMs = 10;

class InputWatch final : public QObject {
public:
    explicit InputWatch(QObject* parent) : QObject(parent) {}

    // Outside a delivery the moment is unknown, so a caller on a later turn cannot take an old
    // press for its own.
    InputMoment current() const { return delivering_ ? current_ : InputMoment{}; }

    bool repeats(const QKeyEvent& key) const {
        if (key.isAutoRepeat())
            return true;
        const auto released = released_.find(key.key());
        // Example: a release stamped 5000 and a press stamped 5008 differ by 8 ms, within 10, so
        // the press is a repeat. A press stamped 4990 comes before that release and is not a
        // repeat. A stamp of 0 on either side decides nothing.
        return key.timestamp() != 0 && released != released_.end() && released->second != 0 &&
               key.timestamp() >= released->second && key.timestamp() - released->second <= repeatPairMs;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::ShortcutOverride: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            deliver({key.timestamp(), repeats(key)});
            break;
        }
        case QEvent::KeyRelease: {
            const auto& key = *static_cast<QKeyEvent*>(event);
            if (!key.isAutoRepeat())
                released_[key.key()] = key.timestamp();
            deliver({key.timestamp(), key.isAutoRepeat()});
            break;
        }
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            deliver({static_cast<QInputEvent*>(event)->timestamp(), false});
            break;
        default:
            break;
        }
        // Returns false so every event still reaches its receiver; the filter only watches.
        return false;
    }

private:
    /** The moment holds until the event loop is back from delivering the event. */
    void deliver(InputMoment moment) {
        current_ = moment;
        delivering_ = true;
        // Each delivery bumps the generation, so only the queued call of the latest delivery
        // clears the flag. An older call still queued leaves a newer moment in force.
        const auto generation = ++generation_;
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation == generation_)
                    delivering_ = false;
            },
            Qt::QueuedConnection);
    }

    InputMoment current_;
    bool delivering_ = false;
    std::uint64_t generation_ = 0;
    /** When each key was last let go, on the window system's clock. */
    std::map<int, std::uint64_t> released_;
};

QPointer<InputWatch>& inputWatch() {
    static QPointer<InputWatch> watch;
    return watch;
}

} // namespace

void InputClock::watch() {
    auto& watch = inputWatch();
    // A second call, or a call before the application exists, does nothing.
    if (watch || !QCoreApplication::instance())
        return;
    watch = new InputWatch(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

InputMoment InputClock::current() {
    return inputWatch() ? inputWatch()->current() : InputMoment{};
}

bool InputClock::repeats(const QKeyEvent& key) {
    return inputWatch() ? inputWatch()->repeats(key) : key.isAutoRepeat();
}

// Example: stamps 1000 and 1350 with an interval of 0.4 s give 350 < 400, a double tap. Were the
// later stamp 900, the handling times 10.0 and 10.5 would decide, and 0.5 is not within 0.4.
bool InputClock::within(const HandledPress& earlier, const HandledPress& later, double interval) {
    // X's 32-bit time wraps; a stamp that went back says nothing, and the handling times decide.
    if (later.stamp != 0 && earlier.stamp != 0 && later.stamp >= earlier.stamp)
        return static_cast<double>(later.stamp - earlier.stamp) < interval * 1000;
    return later.seen - earlier.seen < interval;
}

} // namespace tolvane
