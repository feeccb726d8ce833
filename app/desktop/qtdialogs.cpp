// The dialogs interface answered by real Qt boxes and pickers.
#include "app/desktop/qtdialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

#include "art/symbols.h"
#include "common/paths.h"

namespace glyphcaster {

namespace {
// None, and any value the switch lists no case for, gives no icon.
QMessageBox::Icon BoxIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

// "*.jpg" becomes "*.[jJ][pP][gG]": file names match patterns whatever their letter case.
QString AnyCase(const QString& pattern) {
    // Letters become a bracket pair of both cases; anything without case passes unchanged, so
    // "*.Png" becomes "*.[pP][nN][gG]".
    QString result;
    for (const QChar c : pattern) {
        if (c.toLower() == c.toUpper()) {
            result += c;
        } else {
            result += u'[' + QString(c.toLower()) + c.toUpper() + u']';
        }
    }
    return result;
}

// Each "Description|*.a;*.b|" entry becomes "Description (*.[aA] *.[bB])"; the dialog shows the
// description alone (HideNameFilterDetails).
QStringList QtFilters(const QString& filter) {
    // Parts alternate description and patterns; i + 1 < size drops a lone trailing part, so
    // "Images|*.png;*.jpg|" splits into three parts and gives one filter, "Images (*.[pP][nN][gG]
    // *.[jJ][pP][gG])".
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        // SkipEmptyParts keeps a trailing ";" from adding an empty pattern.
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns << AnyCase(pattern);
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}
}  // namespace

// CR LF pairs are turned into one line break first; replacing lone carriage returns first would
// make each pair two line breaks.
QString QtDialogs::DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

// An empty title falls back to the set application title, and that, when empty, to the toolkit's
// application name.
QString QtDialogs::CaptionFor(const QString& title) const {
    if (!title.isEmpty()) return title;
    return applicationTitle_.isEmpty() ? QCoreApplication::applicationName() : applicationTitle_;
}

MessageAnswer QtDialogs::ShowMessage(const MessageRequest& request) {
    // Any details send the request to the larger dialog below.
    if (!request.details.isEmpty()) return ShowMessageWithDetails(request);
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    QMessageBox box(BoxIcon(request.icon), CaptionFor(request.title), DisplayText(request.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner_);
    // Texts name files, and a file name may look like markup: never read it as rich text.
    box.setTextFormat(Qt::PlainText);
    const int answer = box.exec();
    // An Ok box answers Ok however it was closed; a Yes/No box answers No for anything but Yes.
    if (!yesNo) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// A message with details: the text, then the details open in a read-only field that can be
// copied from, their lines as they are (columns after a tab lined up), the field as large as
// they need up to half the screen. (A message box keeps its details in a field of a few lines
// that wraps them, and hides them behind a button.)
MessageAnswer QtDialogs::ShowMessageWithDetails(const MessageRequest& request) {
    // Built on the stack; the widgets created with &dialog as parent are freed with it.
    QDialog dialog(owner_);
    dialog.setWindowTitle(CaptionFor(request.title));
    auto* text = new QLabel(DisplayText(request.text), &dialog);
    text->setTextFormat(Qt::PlainText);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // QPlainTextEdit takes the details as plain text, so markup in a file name is shown as typed.
    auto* field = new QPlainTextEdit(request.details, &dialog);
    field->setReadOnly(true);
    field->setLineWrapMode(QPlainTextEdit::NoWrap);
    field->setAccessibleName(QStringLiteral("Details"));
    const QFontMetrics metrics(field->font());
    const QStringList lines = request.details.split(u'\n');
    int firstColumn = 0, widest = 0;
    // The tab stop sits past the widest first column plus four spaces: first columns of 60 and 90
    // pixels with a 20-pixel gap put it at 110, so every second column starts at one place; with
    // no tabbed line firstColumn stays 0 and the default tab stops remain.
    for (const QString& line : lines)
        if (line.contains(u'\t'))
            firstColumn = qMax(firstColumn, metrics.horizontalAdvance(line.section(u'\t', 0, 0)));
    const int gap = metrics.horizontalAdvance(QStringLiteral("    "));
    if (firstColumn > 0) field->setTabStopDistance(firstColumn + gap);
    // A line with a tab is as wide as the tab stop plus everything after its first tab; a line
    // without one is measured whole.
    for (const QString& line : lines)
        widest =
            qMax(widest, line.contains(u'\t')
                             ? firstColumn + gap + metrics.horizontalAdvance(line.section(u'\t', 1))
                             : metrics.horizontalAdvance(line));
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    // The field may grow to half the screen's free area, or to 800 by 600 where no screen is
    // found.
    const QSize room = screen ? screen->availableGeometry().size() / 2 : QSize(800, 600);
    // Room for the frame and the document margin on both sides, plus eight pixels.
    const int frame = 2 * field->frameWidth() + 2 * int(field->document()->documentMargin()) + 8;
    // The width also leaves room for a vertical scroll bar and the height is one line spacing per
    // line; both stop at the room allowed, beyond which the field scrolls.
    field->setMinimumSize(
        qMin(widest + frame + field->verticalScrollBar()->sizeHint().width(), room.width()),
        qMin(int(lines.size()) * metrics.lineSpacing() + frame, room.height()));
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    auto* buttons = new QDialogButtonBox(
        yesNo ? QDialogButtonBox::Yes | QDialogButtonBox::No : QDialogButtonBox::Ok, &dialog);
    // Yes accepts and No rejects, so closing the window or pressing Escape also answers No.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    auto* top = new QHBoxLayout;
    // A question icon is drawn for any icon that is neither None nor Warning.
    if (request.icon != MessageIcon::None) {
        auto* icon = new QLabel(&dialog);
        const QStyle::StandardPixmap kind = request.icon == MessageIcon::Warning
                                                ? QStyle::SP_MessageBoxWarning
                                                : QStyle::SP_MessageBoxQuestion;
        icon->setPixmap(dialog.style()->standardIcon(kind).pixmap(32, 32));
        top->addWidget(icon, 0, Qt::AlignTop);
    }
    top->addWidget(text, 1);
    layout->addLayout(top);
    layout->addWidget(field, 1);
    layout->addWidget(buttons);
    // As in a message box, the keys start on the answer; Tab reaches the details.
    buttons->button(yesNo ? QDialogButtonBox::Yes : QDialogButtonBox::Ok)->setFocus();
    const int answer = dialog.exec();
    if (!yesNo) return MessageAnswer::Ok;
    return answer == QDialog::Accepted ? MessageAnswer::Yes : MessageAnswer::No;
}

QString QtDialogs::AskText(const QString& title, const QString& prompt, const QString& initial) {
    bool accepted = false;
    const QString text = QInputDialog::getText(owner_, CaptionFor(title), DisplayText(prompt),
                                               QLineEdit::Normal, initial, &accepted);
    // A cancelled dialog gives an empty string, as an accepted empty entry does.
    return accepted ? text : QString();
}

QStringList QtDialogs::ChooseFiles(const OpenFilesRequest& request) {
    // The first filter is picked at the start; no start folder is passed.
    const QStringList filters = QtFilters(request.filter);
    QString chosenFilter = filters.value(0);
    return QFileDialog::getOpenFileNames(owner_, CaptionFor(request.title), QString(),
                                         filters.join(QStringLiteral(";;")), &chosenFilter,
                                         QFileDialog::HideNameFilterDetails);
}

QString QtDialogs::ChooseSaveFile(const QString& title, const QString& suggestedPath,
                                  const QString& filter) {
    // Over the window that asks (the preview), and with the suggested name's extension added to
    // a name typed without one, so a PNG is never saved under a bare name.
    QWidget* asking = QApplication::activeWindow();
    if (!asking) asking = owner_.data();
    // The dialog opens in the suggested path's folder.
    QFileDialog dialog(asking, CaptionFor(title), FolderOf(suggestedPath),
                       QtFilters(filter).join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The patterns that match any letter case are for the dialog, not for reading.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    // A name typed without an extension takes the suggested one's: with "art.png" suggested,
    // "poster" is saved as "poster.png".
    dialog.setDefaultSuffix(QFileInfo(suggestedPath).suffix());
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted) return {};
    // value(0) gives an empty string if nothing is selected.
    return dialog.selectedFiles().value(0);
}

QString QtDialogs::ChooseFolder(const QString& title, const QString& initialFolder) {
    // A path that is not an existing folder is dropped, leaving the start to the dialog.
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(owner_, CaptionFor(title), start);
}

// Returns nothing on Cancel; otherwise the kind of the checked choice, with a column count only
// for Characters wide.
std::optional<TextWidth> QtDialogs::AskTextWidth(const TextWidth& current, int highest) {
    QDialog dialog(owner_);
    dialog.setWindowTitle(CaptionFor(QStringLiteral("Text Width")));
    auto* standard = new QRadioButton(
        QStringLiteral("&Default: one character per pixel for text, at most 160 characters for "
                       "pages and ANSI text"),
        &dialog);
    auto* perPixel =
        new QRadioButton(QStringLiteral("One character per &pixel, for every format"), &dialog);
    auto* parts = new QLabel(
        QStringLiteral("Where one character per pixel applies, %1.").arg(PartsPerPixelInProse()),
        &dialog);
    parts->setWordWrap(true);
    auto* columns = new QRadioButton(QStringLiteral("&Characters wide:"), &dialog);
    auto* width = new QSpinBox(&dialog);
    width->setRange(1, highest);
    // The range is set before the value, so the value is clamped: with highest at 100, the default
    // 160 becomes 100.
    width->setValue(current.kind == TextWidth::Kind::Columns ? current.columns : 160);
    width->setAccessibleName(QStringLiteral("Characters wide"));
    // A button group is exclusive by default, so exactly one choice stays checked.
    auto* choice = new QButtonGroup(&dialog);
    choice->addButton(standard);
    choice->addButton(perPixel);
    choice->addButton(columns);
    QRadioButton* chosen = current.kind == TextWidth::Kind::Columns    ? columns
                           : current.kind == TextWidth::Kind::PerPixel ? perPixel
                                                                       : standard;
    chosen->setChecked(true);
    width->setEnabled(chosen == columns);
    // The width is editable only while Characters wide is checked.
    QObject::connect(columns, &QRadioButton::toggled, width, &QSpinBox::setEnabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(standard);
    layout->addWidget(perPixel);
    layout->addWidget(parts);
    auto* row = new QHBoxLayout;
    row->addWidget(columns);
    row->addWidget(width);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog opens on the choice that holds: Space there changes nothing.
    chosen->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    if (columns->isChecked()) return TextWidth{TextWidth::Kind::Columns, width->value()};
    // Per pixel carries no column count.
    if (perPixel->isChecked()) return TextWidth{TextWidth::Kind::PerPixel, 0};
    // The default choice maps to a default-built TextWidth.
    return TextWidth{};
}

}  // namespace glyphcaster
