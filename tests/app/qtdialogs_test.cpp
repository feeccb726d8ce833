#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>

#include "app/qtdialogs.h"

namespace glyphcaster {
namespace {

TEST(QtDialogs, LoneCarriageReturnsBreakLinesOnScreen) {
    EXPECT_EQ(QtDialogs::DisplayText(QStringLiteral("Disk full\r\nin X at line 4\r\rPlease")),
              QStringLiteral("Disk full\nin X at line 4\n\nPlease"));
    EXPECT_EQ(QtDialogs::DisplayText(QStringLiteral("plain")), QStringLiteral("plain"));
}

// A file may be named like markup; the box shows its name as it is, with its line breaks.
TEST(QtDialogs, MessagesArePlainText) {
    QtDialogs dialogs;
    QString shownText;
    Qt::TextFormat shownFormat = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        shownText = box->text();
        shownFormat = box->textFormat();
        box->accept();
    });
    dialogs.ShowMessage({QStringLiteral("Application Error"),
                         QStringLiteral("Cannot load \"<b>x</b>.jpg\"\r\nat line 128"),
                         MessageIcon::Warning, MessageButtons::Ok});
    EXPECT_EQ(shownFormat, Qt::PlainText);
    EXPECT_EQ(shownText, QStringLiteral("Cannot load \"<b>x</b>.jpg\"\nat line 128"));
}

// Details are shown open, in a read-only field that scrolls and can be copied from.
TEST(QtDialogs, DetailsAreOpenAndCopyable) {
    QtDialogs dialogs;
    bool open = false, readOnly = false;
    QString details;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        if (auto* field = box->findChild<QTextEdit*>()) {
            open = field->isVisible();
            readOnly = field->isReadOnly();
            details = field->toPlainText();
        }
        box->accept();
    });
    MessageRequest request{QString(), QStringLiteral("2 pictures could not be converted."),
                           MessageIcon::Warning};
    request.details = QStringLiteral("/p/<a>.png: damaged\n/p/b.png: missing");
    dialogs.ShowMessage(request);
    EXPECT_TRUE(open);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(details, request.details);
}

// The width dialog starts at the stored width and answers 0 for one character per pixel, the
// number otherwise, nothing when cancelled.
TEST(QtDialogs, TheTextWidthDialog) {
    QtDialogs dialogs;
    const struct {
        int current;
        int pick;  // -1: one character per pixel; 0: cancel; else characters wide
        std::optional<int> answer;
        bool startedPerPixel;
    } cases[] = {{0, 80, 80, true}, {120, -1, 0, false}, {120, 0, std::nullopt, false}};
    for (const auto& c : cases) {
        bool startedPerPixel = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            const QList<QRadioButton*> choices = dialog->findChildren<QRadioButton*>();
            auto* width = dialog->findChild<QSpinBox*>();
            if (choices.size() != 2 || !width) return;
            startedPerPixel = choices[0]->isChecked();
            if (c.pick == 0) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            if (c.pick < 0) {
                choices[0]->setChecked(true);
            } else {
                choices[1]->setChecked(true);
                width->setValue(c.pick);
            }
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_EQ(dialogs.AskTextWidth(c.current, 100'000), c.answer) << c.current;
        EXPECT_EQ(startedPerPixel, c.startedPerPixel) << c.current;
    }
}

// Saving starts in the suggested file's folder with its name filled in; a name typed without an
// extension gets the suggested one.
TEST(QtDialogs, SavingSuggestsTheNameAndKeepsItsExtension) {
    QTemporaryDir folder;
    QtDialogs dialogs;
    QString startFolder, startName;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        startFolder = dialog->directory().absolutePath();
        startName = dialog->selectedFiles().value(0);
        dialog->selectFile(QStringLiteral("art"));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    const QString chosen =
        dialogs.ChooseSaveFile(QStringLiteral("Save as PNG"), folder.filePath("photo.png"),
                               QStringLiteral("PNG picture (*.png)|*.png|"));
    EXPECT_EQ(startFolder, folder.path());
    EXPECT_EQ(startName, folder.filePath("photo.png"));
    EXPECT_EQ(chosen, folder.filePath("art.png"));
}

}  // namespace
}  // namespace glyphcaster
