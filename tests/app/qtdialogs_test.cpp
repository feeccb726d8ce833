#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>

#include "app/desktop/qtdialogs.h"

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

// Details are shown open, in a read-only field that scrolls and can be copied from; their lines
// as they are (a list of keys and what they do, its columns after a tab), all in sight where a
// screen's half holds them.
TEST(QtDialogs, DetailsAreOpenCopyableAndShownWhole) {
    QtDialogs dialogs;
    bool open = false, readOnly = false, wraps = true;
    int heightInLines = 0;
    QString details;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        if (auto* field = box->findChild<QPlainTextEdit*>()) {
            open = field->isVisible();
            readOnly = field->isReadOnly();
            details = field->toPlainText();
            wraps = field->lineWrapMode() != QPlainTextEdit::NoWrap;
            heightInLines = field->viewport()->height() / QFontMetrics(field->font()).lineSpacing();
        }
        box->accept();
    });
    MessageRequest request{QString(), QStringLiteral("Keys:"), MessageIcon::None};
    QStringList lines;
    for (int i = 1; i <= 12; ++i)
        lines
            << QStringLiteral("Ctrl+Shift+%1\tdoes the %1th thing of a long list of things").arg(i);
    request.details = lines.join(u'\n');
    dialogs.ShowMessage(request);
    EXPECT_TRUE(open);
    EXPECT_TRUE(readOnly);
    EXPECT_EQ(details, request.details);
    EXPECT_FALSE(wraps);
    EXPECT_GE(heightInLines, 12);
}

// The width dialog starts on the stored choice, with the keyboard's focus on it (so Space there
// changes nothing), and answers the choice picked: the default, one character per pixel, or a
// number of characters; nothing when cancelled.
TEST(QtDialogs, TheTextWidthDialog) {
    QtDialogs dialogs;
    using Kind = TextWidth::Kind;
    const struct {
        TextWidth current;
        int pick;  // the button picked: 0 default, 1 per pixel, 2 characters wide; -1 cancel
        int characters;
        std::optional<TextWidth> answer;
        int startedOn;
    } cases[] = {
        {TextWidth{}, 2, 80, TextWidth{Kind::Columns, 80}, 0},
        {TextWidth{Kind::Columns, 120}, 1, 0, TextWidth{Kind::PerPixel, 0}, 2},
        {TextWidth{Kind::PerPixel, 0}, 0, 0, TextWidth{}, 1},
        {TextWidth{Kind::Columns, 120}, -1, 0, std::nullopt, 2},
        // The largest width is taken; one more is not.
        {TextWidth{}, 2, 100'000, TextWidth{Kind::Columns, 100'000}, 0},
        {TextWidth{}, 2, 100'001, TextWidth{Kind::Columns, 100'000}, 0},
    };
    for (const auto& c : cases) {
        int startedOn = -1;
        bool focusOnIt = false;
        QTimer::singleShot(0, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            const QList<QRadioButton*> choices = dialog->findChildren<QRadioButton*>();
            auto* width = dialog->findChild<QSpinBox*>();
            if (choices.size() != 3 || !width) return;
            for (int i = 0; i < 3; ++i)
                if (choices[i]->isChecked()) startedOn = i;
            focusOnIt = startedOn >= 0 && dialog->focusWidget() == choices[startedOn];
            if (c.pick < 0) {
                QMetaObject::invokeMethod(dialog, "reject");
                return;
            }
            choices[c.pick]->setChecked(true);
            if (c.pick == 2) width->setValue(c.characters);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        EXPECT_EQ(dialogs.AskTextWidth(c.current, 100'000), c.answer) << c.pick;
        EXPECT_EQ(startedOn, c.startedOn) << c.pick;
        EXPECT_TRUE(focusOnIt) << c.pick;
    }
}

// Saving starts in the suggested file's folder with its name filled in; a name typed without an
// extension gets the suggested one. Its file type reads as the caller wrote it, never with the
// patterns that match any letter case beside it.
TEST(QtDialogs, SavingSuggestsTheNameAndKeepsItsExtension) {
    QTemporaryDir folder;
    QtDialogs dialogs;
    QString startFolder, startName, fileType;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        startFolder = dialog->directory().absolutePath();
        startName = dialog->selectedFiles().value(0);
        if (const auto* types = dialog->findChild<QComboBox*>("fileTypeCombo"))
            fileType = types->currentText();
        dialog->selectFile(QStringLiteral("art"));
        static_cast<QDialog*>(dialog)->accept();  // as the Save button does
    });
    const QString chosen =
        dialogs.ChooseSaveFile(QStringLiteral("Save as PNG"), folder.filePath("photo.png"),
                               QStringLiteral("PNG picture (*.png)|*.png|"));
    EXPECT_EQ(startFolder, folder.path());
    EXPECT_EQ(startName, folder.filePath("photo.png"));
    EXPECT_EQ(fileType, QStringLiteral("PNG picture (*.png)"));
    EXPECT_EQ(chosen, folder.filePath("art.png"));
}

}  // namespace
}  // namespace glyphcaster
