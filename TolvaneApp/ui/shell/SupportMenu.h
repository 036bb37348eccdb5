#pragma once

#include "model/ports/AppInfo.h"
#include "model/ports/DesktopServices.h"
#include "model/ports/Prompts.h"
#include "online/SupportReport.h"

#include <QObject>

#include <filesystem>
#include <string>
#include <vector>

class QProcess;

namespace tolvane {

/**
    The Help menu's support items. Report a Problem… asks first (write a mail, copy the address,
    or cancel); the mail goes to the user's mail program through xdg-email, with the facts of
    this computer and the tails of the two logs, nothing sent by itself. The whole mail goes to
    xdg-email as one argument, and Linux refuses an argument of 128 KiB or more, so the log tails
    are cut as far as it takes to stay under that. A mail counts as handed over only when
    xdg-email ends with status 0; when it fails, or is not installed, the no-mail alert says where
    to write and offers to copy the address. Show Logs in File Manager selects the logs that
    exist, or opens the support folder (made first) when none does; when the desktop shows
    neither, the model's message says so, as for every desktop action.

    GUI thread; the services must outlive the menu. The mail program runs without blocking.
*/
class SupportMenu : public QObject {
public:
    /** Linux's limit on one argument of a program, its terminating zero byte included. */
    static constexpr std::size_t maxArgumentBytes = 131072;

    SupportMenu(Prompts& prompts, DesktopServices& desktop, AppInfo& app);
    ~SupportMenu() override;

    static Prompts::Alert supportPromptAlert();
    static Prompts::Alert noMailAlert();
    /**
        The longest body (the tails whole, else cut ever shorter) whose mail link, every character
        but the unreserved ones percent-encoded, stays well under maxArgumentBytes.
    */
    static std::string fittingBody(std::string_view subject, std::string_view facts,
                                   const std::vector<SupportReport::LogEntry>& logs);

    /** Tolvane Support: the support page in the browser. */
    void openSupportPage();
    /** Report a Problem…: the prompt, then the mail or the address on the clipboard. */
    void showSupportPrompt();
    /** Composes the report and hands it to the mail program. */
    void reportProblem();
    /** Show Logs in File Manager. */
    void showLogs();

    /** A mail program is still running. */
    bool mailing() const;

    /** The logs and the folder they live in; the user's own by default. */
    std::vector<std::filesystem::path> logs = SupportReport::logs();
    std::filesystem::path supportFolder;

private:
    void mailFailed();
    static void copyAddress();

    Prompts& prompts_;
    DesktopServices& desktop_;
    AppInfo& app_;
    QProcess* mail_ = nullptr;
};

} // namespace tolvane
