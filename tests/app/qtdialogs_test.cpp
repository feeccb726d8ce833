#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTemporaryDir>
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
