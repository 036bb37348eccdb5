#pragma once

#include "model/ports/MicrophoneAuthority.h"
#include "support/Executor.h"

namespace tolvane {

/**
    Linux has no permission for audio inputs: the status is always authorized, and a request is
    answered yes without asking anybody, later, on the executor given here.
*/
class SystemMicrophoneAuthority final : public MicrophoneAuthority {
public:
    explicit SystemMicrophoneAuthority(Executor& executor) : executor_(executor) {}

    Status status() override { return Status::authorized; }
    void requestAccess(std::function<void(bool granted)> completion) override;

private:
    Executor& executor_;
};

} // namespace tolvane
