#pragma once

#include <functional>

namespace tolvane {

/**
    The system's permission to record audio inputs. Linux has none and answers "authorized"; the
    other states exist for the platforms that ask, and for tests.
*/
class MicrophoneAuthority {
public:
    enum class Status { notDetermined, restricted, denied, authorized };

    virtual ~MicrophoneAuthority() = default;

    virtual Status status() = 0;
    /**
        Asks for access, showing the system's question only while the status is not determined, and
        calls `completion` once, later, on the executor with the answer.
    */
    virtual void requestAccess(std::function<void(bool granted)> completion) = 0;
};

} // namespace tolvane
