#pragma once

#include "model/AppModel.h"
#include "platform/net/HandedLink.h"
#include "ui/bridge/ModelBridge.h"
#include "ui/bridge/WindowRouter.h"
#include "ui/platform/InputClock.h"
#include "ui/shell/MenuCommands.h"
#include "ui/shell/QuitConfirmation.h"

#include <QObject>

#include <functional>
#include <memory>
#include <string>

class QSessionManager;

namespace tolvane {

class MotionPreference;
class QtExecutor;
class SupportMenu;

/**
    The windowed application put together. Making it is the initialiser: the one model, made from
    the services and started (the first recorder poll, the takes, the timers, the hardware watch),
    the hot key registered, the bridge, the windows by identifier ("main", the MainWindow, and
    "guide", the setup guide titled "Setup") and the support menu. It shows no window by itself and
    stays running when the last one closes.

    Every way to quit comes through requestQuit() or the session manager's request, and so through
    confirmQuit(): while a take records the user chooses, in a modal alert during which the model
    is held off (QtExecutor::Hold), and a second quit meanwhile is refused. The move offer holds it
    off the same way. What reaches the model from outside (the hot key, the tray panel's key,
    messages of SingleInstance, which bring the main window forward and hand links to it) comes in
    through enter(), so nothing acts on the model while a question about it is open.

    GUI thread only; the executor and clock must outlive the shell. Not copyable.
*/
class ApplicationShell : public QObject {
public:
    struct Options {
        /** Registers the global hot key with its action; what it returns keeps it registered. It
            tells `available` whether the desktop let it have the key, at once and at each change. */
        std::function<std::shared_ptr<void>(std::function<void(InputMoment)> action,
                                            std::function<void(bool)> available)>
            registerHotkey;
        /** The offer to move the application into place, made by launchCheck(), told whether a
            take records; true when it is ending the process to start the moved copy. */
        std::function<bool(bool takeRunning)> offerMove;
        /** Asks the quit question; a modal AlertDialog when not given. */
        QuitConfirmation::Ask askQuit;
        /** Tells a failed stop; a modal AlertDialog when not given. */
        QuitConfirmation::Tell tell;
        /** The desktop's wish for less motion, which the deck follows; none: no such wish. */
        std::shared_ptr<MotionPreference> motion;
    };

    ApplicationShell(QtExecutor& executor, Clock& clock, Services services, Options options = {});
    ~ApplicationShell() override;
    ApplicationShell(const ApplicationShell&) = delete;
    ApplicationShell& operator=(const ApplicationShell&) = delete;

    AppModel& model() const { return *model_; }
    ModelBridge& bridge() { return bridge_; }
    WindowRouter& windows() { return windows_; }
    SupportMenu& support() { return *support_; }

    /**
        The hot key's press at `at`, from the desktop or from the tray's panel, which holds the
        keyboard while it is open: through enter(), Record or Stop while the hot key is switched on
        in the settings. It and the Record menu item are a person's presses (TakeToggle), as the
        views' keys are.
    */
    void hotkey(InputMoment at);

    /** Whether the desktop let the hot key be registered; the settings say so when it did not. */
    bool hotkeyAvailable() const { return hotkeyAvailable_; }

    /**
        Runs a request from outside on the model (the hot key, the tray panel's key, a message of
        another start) on a later turn, once no question about the model is open, so it decides on
        the state as it is then. A request that waited through a question the user answered by
        quitting (or through a move offer that ends the process) is dropped: the take stays as the
        answer left it. Once requestQuit() or the move offer ends the application, every request is.
    */
    void enter(std::function<void()> request);

    /** The step after launching; call it on the first turn of the event loop. */
    void launchCheck();
    /** Whether the application may quit now; asks while a take records. */
    bool confirmQuit();
    /** Quits when confirmQuit() allows it. */
    void requestQuit();
    /**
        A start's request from SingleInstance, through enter(): a link, or showing the main window.
        It is acted on only if its start still waits when its turn comes, and its start hears
        whether it was, and then whether what the link names holds or why not; one dropped on its
        way tells the start that the application ends.
    */
    void handleMessage(HandedLink message);
    /** A request of this start's own, which no other start waits for. */
    void handleMessage(const std::string& message);
    /** A menu command of the main window. */
    void perform(MenuCommands::Command command);

private:
    void hotkeyPressed(InputMoment at);
    void answerSession(QSessionManager& manager);
    void setHotkeyAvailable(bool available);
    void dropWaitingRequests();
    /** The application ends: nothing that comes in, or still waits, acts any more. */
    void dropEveryRequest();

    QtExecutor& executor_;
    Clock& clock_;
    Services services_;
    Options options_;
    std::shared_ptr<AppModel> model_;
    /** While above 0, requests that come in are dropped; requests that are queued hold it weakly. */
    std::shared_ptr<int> dropping_ = std::make_shared<int>(0);
    std::shared_ptr<void> hotkey_;
    bool hotkeyAvailable_ = false;
    ModelBridge bridge_;
    std::unique_ptr<SupportMenu> support_;
    WindowRouter windows_;
    bool askingToQuit_ = false;
};

} // namespace tolvane
