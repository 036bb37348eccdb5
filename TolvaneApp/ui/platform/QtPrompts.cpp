#include "ui/platform/QtPrompts.h"

#include "ui/controls/FocusHandoff.h"
#include "ui/platform/AlertDialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace tolvane {
namespace {

using PathCompletion = std::function<void(std::optional<std::filesystem::path>)>;

/** Opens the dialog and answers once with the chosen path, or nothing when it is dismissed. */
void openPanel(QFileDialog* dialog, PathCompletion completion) {
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    // A desktop's own dialog takes its keys past the application, where a press meant for the
    // entry that opened it would save at once (FocusHandoff).
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto shared = std::make_shared<PathCompletion>(std::move(completion));
    QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, shared](int result) {
        const auto files = dialog->selectedFiles();
        if (result == QDialog::Accepted && !files.isEmpty())
            (*shared)(std::filesystem::path(files.front().toStdString()));
        else
            (*shared)(std::nullopt);
    });
    dialog->open();
    FocusHandoff::handOver(*dialog);
}

} // namespace

void QtPrompts::alert(Alert alert, std::function<void(Answer)> completion) {
    auto* dialog = new AlertDialog(alert);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::ApplicationModal);
    QObject::connect(dialog, &QDialog::finished, dialog,
                     [dialog, completion = std::move(completion)](int) { completion(dialog->answer()); });
    dialog->open();
}

void QtPrompts::chooseFolder(FolderPanel panel,
                             std::function<void(std::optional<std::filesystem::path>)> completion) {
    auto* dialog = new QFileDialog(nullptr, QString::fromStdString(panel.message),
                                   QString::fromStdString(panel.directory.string()));
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    if (!panel.button.empty())
        dialog->setLabelText(QFileDialog::Accept, QString::fromStdString(panel.button));
    openPanel(dialog, std::move(completion));
}

void QtPrompts::chooseSaveLocation(SavePanel panel,
                                   std::function<void(std::optional<std::filesystem::path>)> completion) {
    auto* dialog = new QFileDialog(nullptr, QString(), QString::fromStdString(panel.directory.string()));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->selectFile(QString::fromStdString(panel.proposedName));
    // A name typed without an extension gets the proposed one's; a name with any extension is
    // kept. Added here rather than after the answer, so the question before replacing a file asks
    // about the file that will be written.
    dialog->setDefaultSuffix(QFileInfo(QString::fromStdString(panel.proposedName)).suffix());
    openPanel(dialog, std::move(completion));
}

} // namespace tolvane
