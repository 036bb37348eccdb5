/*
 * Serves the support items. Alerts are built as plain data. A mail report is assembled from system
 * facts and log tails and handed to xdg-email in a child QProcess, and the logs can be shown in
 * the file manager. mail_ is the one mail process in flight: reportProblem does nothing while it
 * is set, and both the finished handler and the failed-to-start handler clear it and schedule its
 * deletion. Every failure goes to mailFailed, whose alert can copy the address.
 */
#include "ui/shell/SupportMenu.h"

#include "online/SupportPrompt.h"
#include "platform/system/SystemFacts.h"
#include "recorder/TolvanePaths.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QProcess>

#include <optional>
#include <system_error>

namespace tolvane {
namespace {

/** What the mail program wraps around the body on its way to the mail client (address, subject, quotes). */
constexpr std::size_t headroom = 8192;

/** The bytes read from the end of each log. */
constexpr std::size_t tailBytes = 262144;

} // namespace

SupportMenu::SupportMenu(Prompts& prompts, DesktopServices& desktop, AppInfo& app)
    : supportFolder(TolvanePaths::support()), prompts_(prompts), desktop_(desktop), app_(app) {}

SupportMenu::~SupportMenu() {
    // The mail program goes on by itself; only this menu stops listening to it.
    if (mail_)
        mail_->disconnect(this);
}

Prompts::Alert SupportMenu::supportPromptAlert() {
    Prompts::Alert alert;
    alert.message = std::string(SupportPrompt::title);
    alert.informative = SupportPrompt::message();
    // The buttons are copied in order; showSupportPrompt reads index 0 as writing the mail and
    // index 1 as copying the address.
    for (const auto button : SupportPrompt::buttons)
        alert.buttons.emplace_back(button);
    return alert;
}

Prompts::Alert SupportMenu::noMailAlert() {
    Prompts::Alert alert;
    alert.message = std::string(SupportPrompt::noMailTitle);
    alert.informative = SupportPrompt::noMailMessage();
    // Index 1 is the copy button, which mailFailed's callback reads.
    alert.buttons = {"OK", std::string(SupportPrompt::copy)};
    return alert;
}

std::string SupportMenu::fittingBody(std::string_view subject, std::string_view facts,
                                     const std::vector<SupportReport::LogEntry>& logs) {
    // Tries the full body first, then each smaller limit passed to SupportReport::body in turn;
    // the first body whose encoded link fits is used.
    constexpr std::optional<std::size_t> limits[] = {std::nullopt, 20000, 10000, 5000, 2500, 1000, 250};
    for (const auto limit : limits) {
        auto body = SupportReport::body(facts, logs, limit);
        // Passes only when the link is under 122880 bytes, because 122880 plus the 8192 of
        // headroom reaches maxArgumentBytes, 131072.
        if (SupportReport::mailtoURL(subject, body).size() + headroom < maxArgumentBytes)
            return body;
    }
    // When even a limit of 250 does not fit, the body is built with a limit of 0.
    return SupportReport::body(facts, logs, 0);
}

void SupportMenu::openSupportPage() {
    desktop_.openURL(SupportReport::page());
}

void SupportMenu::showSupportPrompt() {
    prompts_.alert(supportPromptAlert(), [this](Prompts::Answer answer) {
        if (answer.button == 0)
            reportProblem();
        else if (answer.button == 1)
            copyAddress();
    });
}

void SupportMenu::reportProblem() {
    // Only one mail process runs at a time; asking again while one runs does nothing.
    if (mailing())
        return;
    const auto version = app_.version();
    const auto facts = SupportReport::facts(version, app_.build(), SystemFacts::systemDescription(),
                                            SystemFacts::modelIdentifier());
    const auto home = QDir::homePath().toStdString();
    std::vector<SupportReport::LogEntry> entries;
    // Each tail reads at most tailBytes (256 KiB) from the end of its file, and the home path is
    // passed to tail as well.
    for (const auto& file : logs)
        entries.push_back(
            {file.filename().string(), SupportReport::tail(file, SupportReport::logLines, tailBytes, home)});
    const auto subject = SupportReport::subject(version);
    const auto body = fittingBody(subject, facts, entries);

    mail_ = new QProcess(this);
    // A crash or a non-zero exit status both count as a failed hand-over.
    connect(mail_, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
        // deleteLater, because this runs inside the process's own signal.
        mail_->deleteLater();
        mail_ = nullptr;
        if (how != QProcess::NormalExit || status != 0)
            mailFailed();
    });
    connect(mail_, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        // Only a failure to start is handled here; a started process still emits finished, which
        // handles the rest.
        if (error != QProcess::FailedToStart)
            return;
        mail_->deleteLater();
        mail_ = nullptr;
        mailFailed();
    });
    // The child's output and errors go to this program's own standard streams.
    mail_->setProcessChannelMode(QProcess::ForwardedChannels);
    // Each argument is passed separately, with no shell in between, so the body needs no quoting.
    mail_->start(QStringLiteral("xdg-email"),
                 {QStringLiteral("--utf8"), QStringLiteral("--subject"), QString::fromStdString(subject),
                  QStringLiteral("--body"), QString::fromStdString(body),
                  QString::fromStdString(std::string(SupportReport::address()))});
}

void SupportMenu::showLogs() {
    std::vector<std::filesystem::path> present;
    for (const auto& file : logs) {
        std::error_code error;
        // A file whose existence cannot be checked is treated as absent.
        if (std::filesystem::exists(file, error))
            present.push_back(file);
    }
    if (!present.empty()) {
        desktop_.reveal(present);
        return;
    }
    std::error_code ignored;
    // The folder is created first so that there is something to open; if creating it fails, the
    // error is ignored and openFolder is still called.
    std::filesystem::create_directories(supportFolder, ignored);
    desktop_.openFolder(supportFolder);
}

bool SupportMenu::mailing() const {
    return mail_ != nullptr;
}

void SupportMenu::mailFailed() {
    prompts_.alert(noMailAlert(), [](Prompts::Answer answer) {
        if (answer.button == 1)
            copyAddress();
    });
}

void SupportMenu::copyAddress() {
    // Static, so the alert callbacks can call it without capturing this.
    QGuiApplication::clipboard()->setText(QString::fromStdString(SupportPrompt::clipboard()));
}

} // namespace tolvane
