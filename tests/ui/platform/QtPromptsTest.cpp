/*
 * Builds alert dialogs and Qt prompts offscreen and checks the buttons, labels, fields and answers
 * each one gives. The helpers read buttons from a dialog's direct children and can sort them by
 * position. They also find the visible file dialog or alert among the top-level widgets, since
 * QtPrompts opens its dialogs itself and returns at once, leaving the test to reach them only
 * through QApplication. Answers come through the callbacks given to the prompts and are stored in
 * optionals, so "no answer yet" can be told apart from any answer. Several tests save grabs of the
 * dialogs as artifacts.
 */
#include "ui/platform/QtPrompts.h"
#include "fixtures/TestEnvironment.h"
#include "ui/controls/FocusStop.h"
#include "ui/fixtures/Keyboard.h"
#include "ui/fixtures/Offscreen.h"
#include "ui/platform/AlertDialog.h"
#include "ui/shell/QuitConfirmation.h"
#include "ui/shell/SupportMenu.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

namespace tolvane {
namespace {

// Only direct children are searched, in child order; the tests index this list as the alert's
// button numbers, so clicking buttons[1] must answer button 1.
std::vector<QPushButton*> buttonsOf(QWidget& dialog) {
    std::vector<QPushButton*> buttons;
    for (QObject* child : dialog.children())
        if (auto* button = qobject_cast<QPushButton*>(child))
            buttons.push_back(button);
    return buttons;
}

std::vector<std::string> titlesInRowOrder(QWidget& dialog) {
    auto buttons = buttonsOf(dialog);
    // Sorting by x gives the left-to-right order a user sees, whatever order the buttons were
    // created in.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton* a, QPushButton* b) { return a->x() < b->x(); });
    std::vector<std::string> titles;
    for (auto* button : buttons)
        titles.push_back(button->text().toStdString());
    return titles;
}

// Dialogs left hidden by earlier tests are skipped; nullptr when none is showing.
QFileDialog* openFileDialog() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

// A visible alert only, so alerts closed earlier in the run are not picked up.
AlertDialog* openAlert() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = dynamic_cast<AlertDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

TEST(AlertDialog, ShowsTheButtonsInTheGivenOrderTheFirstAsDefault) {
    AlertDialog dialog(QuitConfirmation::alert());
    dialog.show();
    EXPECT_EQ(titlesInRowOrder(dialog),
              (std::vector<std::string>{"Stop and Save", "Keep Recording", "Cancel"}));
    // The first button in child order is the first one given, so this checks that the first given
    // button is the default.
    EXPECT_TRUE(buttonsOf(dialog).front()->isDefault());
    test::saveArtifact(dialog.grab().toImage(), "shell-quit-alert");
}

TEST(AlertDialog, HugsItsTextsWithTheMarginsOfEveryAlert) {
    // The main window's message alert beside the quit alert: each a one-line message over two
    // lines of text, so nothing but their words may differ.
    AlertDialog told(
        {"Tolvane needs your attention",
         "Tolvane hears nothing from the DDJ-400. Check the cable and the mixer's record output.",
         {"OK"},
         std::nullopt});
    AlertDialog quit(QuitConfirmation::alert());
    told.show();
    quit.show();
    for (AlertDialog* dialog : {&told, &quit})
        for (QLabel* label : dialog->findChildren<QLabel*>())
            EXPECT_EQ(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
    // Both alerts have a one-line title over two lines of message and the same sizing rules, so
    // equal sizes show the size follows the layout and not the particular words.
    EXPECT_EQ(told.size(), quit.size());
    // Pairs the top of the first label with the space below the first button; QRect::bottom() is
    // top + height - 1, so the second number is one more than the empty pixel rows under the
    // button.
    const auto margins = [](QWidget& dialog) {
        const auto labels = dialog.findChildren<QLabel*>();
        return std::pair(labels.front()->y(),
                         dialog.height() - buttonsOf(dialog).front()->geometry().bottom());
    };
    EXPECT_EQ(margins(told), margins(quit));

    // Places the two grabs side by side with a 16 px gap, as tall as the taller of the two, on a
    // transparent background.
    QImage both(told.width() + 16 + quit.width(), std::max(told.height(), quit.height()),
                QImage::Format_ARGB32);
    both.fill(Qt::transparent);
    QPainter painter(&both);
    painter.drawImage(0, 0, told.grab().toImage());
    painter.drawImage(told.width() + 16, 0, quit.grab().toImage());
    painter.end();
    test::saveArtifact(both, "shell-message-and-quit-alerts");
}

TEST(AlertDialog, OpensWithNoButtonFocusedAndOnlyTheRingShowsTheOneTabReaches) {
    AlertDialog dialog(SupportMenu::supportPromptAlert());
    dialog.show();
    dialog.activateWindow();
    QCoreApplication::processEvents();
    // Focus starts on the dialog itself, so neither Return nor a ring is tied to a button until
    // Tab is pressed.
    EXPECT_EQ(QApplication::focusWidget(), &dialog) << "no button starts out focused";
    const auto buttons = buttonsOf(dialog);
    ASSERT_EQ(buttons.size(), 3u);
    QPushButton& write = *buttons[0];
    QPushButton& copy = *buttons[1];
    const QImage writeAlone = write.grab().toImage();
    const QImage copyAlone = copy.grab().toImage();

    // From the dialog, the first Tab reaches the first button and the second reaches the second
    // one.
    test::pressKey(dialog, Qt::Key_Tab);
    test::pressKey(dialog, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), &copy);
    test::saveArtifact(dialog.grab().toImage(), "alert-report-focus-copy");
    EXPECT_FALSE(FocusStop::shownRing(copy).isEmpty()) << "the ring around the focused button";
    EXPECT_TRUE(FocusStop::shownRing(write).isEmpty());
    EXPECT_EQ(copy.grab().toImage(), copyAlone) << "inside its ring the button looks as it does unfocused";
    EXPECT_EQ(write.grab().toImage(), writeAlone) << "the default button keeps its look";
    // The default button is drawn light on the dark alert, the others dark: never a border alike.
    const int middle = write.height() / 2;
    // Sampled at x = 6 on the middle row; the default button must be more than 100 lightness steps
    // brighter than the other button at the same spot.
    EXPECT_GT(test::pixelAt(writeAlone, 6, middle).lightness(),
              test::pixelAt(copyAlone, 6, middle).lightness() + 100);

    // Each button must be at least 32 px wider than its text's advance.
    for (QPushButton* button : buttons)
        EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()) + 32)
            << button->text().toStdString() << " has room at its edges";

    test::pressKey(dialog, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    // After two Tabs, Return answers button 1, the focused one, rather than the default button 0.
    EXPECT_EQ(dialog.answer().button, 1u) << "Return presses the focused button";

    AlertDialog noMail(SupportMenu::noMailAlert());
    noMail.show();
    noMail.activateWindow();
    QCoreApplication::processEvents();
    test::pressKey(noMail, Qt::Key_Return);
    // No Tab was pressed here, so the dialog still holds focus and Return falls to the default
    // button.
    EXPECT_EQ(noMail.answer().button, 0u) << "with none focused, Return presses the default one";
}

TEST(AlertDialog, AnswersWithTheButtonTheTextAndTheCheckBox) {
    // The alert's parts are a title, a message, its buttons, an optional text field and the label
    // of a suppression check box.
    Prompts::Alert alert{"Move Tolvane to Applications?",
                         "Tolvane is running from the AppImage.",
                         {"Move to Applications", "Not Now"},
                         Prompts::TextField{"Friday mix", "", 240, 24},
                         "Do not ask again"};
    AlertDialog dialog(alert);
    dialog.findChild<QCheckBox*>()->setChecked(true);
    dialog.findChild<QLineEdit*>()->setText("Saturday mix");
    // The dialog is never shown; clicking still records the answer, which is read straight after.
    buttonsOf(dialog)[1]->click();
    const auto answer = dialog.answer();
    EXPECT_EQ(answer.button, 1u);
    EXPECT_EQ(answer.text, "Saturday mix");
    EXPECT_TRUE(answer.suppressed);
}

TEST(AlertDialog, EscapeAnswersCancelOrElseTheLastButton) {
    AlertDialog support(SupportMenu::supportPromptAlert());
    // reject() is the path Escape takes. The support prompt's three buttons answer 2, while the
    // no-mail alert's two answer 1.
    support.reject();
    EXPECT_EQ(support.answer().button, 2u);
    EXPECT_FALSE(support.answer().suppressed);
    AlertDialog noMail(SupportMenu::noMailAlert());
    noMail.reject();
    EXPECT_EQ(noMail.answer().button, 1u);
}

TEST(QtPrompts, AnAlertReturnsAtOnceAndAnswersWhenClicked) {
    QtPrompts prompts;
    std::optional<Prompts::Answer> answer;
    prompts.alert(SupportMenu::supportPromptAlert(), [&](Prompts::Answer given) { answer = given; });
    AlertDialog* dialog = openAlert();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    // The alert returns before any button is pressed, so the callback has not run yet.
    EXPECT_FALSE(answer);
    test::saveArtifact(dialog->grab().toImage(), "shell-support-prompt");
    buttonsOf(*dialog)[1]->click();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 1u);
}

TEST(QtPrompts, ASaveNameTypedWithoutAnExtensionGetsTheProposedOnesAndAnyOtherIsKept) {
    const auto folder = test::freshFolder();
    const struct {
        const char* proposed;
        const char* typed;
        const char* saved;
    } cases[] = {
        {"mix export.wav", "slow1", "slow1.wav"},
        {"mix.m4a", "slow1", "slow1.m4a"},
        {"mix export.wav", "slow1.WAV", "slow1.WAV"},
        // Asked for by name: the file holds WAV all the same.
        {"mix export.wav", "slow1.mp3", "slow1.mp3"},
    };
    for (const auto& c : cases) {
        QtPrompts prompts;
        // The outer optional records whether the callback ran; the inner one is the chosen path,
        // or empty when the choice was cancelled.
        std::optional<std::optional<std::filesystem::path>> answer;
        // A fresh QtPrompts and file dialog for each case, so each case starts from the proposed
        // name alone.
        prompts.chooseSaveLocation({c.proposed, folder}, [&](auto chosen) { answer = chosen; });
        QFileDialog* dialog = openFileDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        // "fileNameEdit" is the name field of Qt's own widget-based file dialog.
        dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
        static_cast<QDialog*>(dialog)->accept(); // as its Save button does
        ASSERT_TRUE(answer) << c.typed;
        // For example, "mix.m4a" with "slow1" typed gives slow1.m4a, while "slow1.WAV" already has
        // an extension and is kept as typed, upper case included.
        EXPECT_EQ(*answer, folder / c.saved) << c.typed;
    }
}

TEST(QtPrompts, TheQuestionBeforeReplacingIsAboutTheFileWithTheExtension) {
    const auto folder = test::freshFolder();
    // A file that the typed name matches only once the proposed extension is added.
    std::ofstream(folder / "slow1.wav") << "an earlier export";
    QtPrompts prompts;
    std::optional<std::optional<std::filesystem::path>> answer;
    prompts.chooseSaveLocation({"mix export.wav", folder}, [&](auto chosen) { answer = chosen; });
    QFileDialog* dialog = openFileDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->findChild<QLineEdit*>("fileNameEdit")->setText("slow1");
    std::string asked;
    const QObject scope; // a question that never came leaves no answer behind for a later test
    // Runs inside the modal loop that accept() opens for the question. It answers No so that
    // accept() returns, and it records what was asked.
    QTimer::singleShot(0, &scope, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            asked = box->text().toStdString();
            box->button(QMessageBox::No)->click();
        }
    });
    static_cast<QDialog*>(dialog)->accept();
    EXPECT_NE(asked.find("slow1.wav"), std::string::npos) << asked;
    // Declining to replace leaves the file dialog open with no answer given.
    EXPECT_FALSE(answer);
    // Closes the file dialog so it is not found as a visible dialog by later tests.
    static_cast<QDialog*>(dialog)->reject();
}

} // namespace
} // namespace tolvane
