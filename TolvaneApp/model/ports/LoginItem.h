#pragma once

namespace tolvane {

/** The application's entry among the programs started at login. The system's status is the truth. */
class LoginItem {
public:
    enum class Status { enabled, requiresApproval, notRegistered, notFound };

    virtual ~LoginItem() = default;

    virtual Status status() = 0;
    /** Throws an exception whose what() describes the failure for the user. */
    virtual void registerItem() = 0;
    /** Throws like registerItem(); removing an entry that is not there succeeds. */
    virtual void unregisterItem() = 0;
};

} // namespace tolvane
