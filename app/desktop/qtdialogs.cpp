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
#include <QMessageBox>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTextEdit>
#include <QVBoxLayout>

#include "common/paths.h"

namespace glyphcaster {

namespace {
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
    const QStringList parts = filter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns;
        for (const QString& pattern : parts.at(i + 1).split(u';', Qt::SkipEmptyParts))
            patterns << AnyCase(pattern);
        filters << parts.at(i) + QStringLiteral(" (") + patterns.join(u' ') + u')';
    }
    return filters;
}
}  // namespace

QString QtDialogs::DisplayText(const QString& text) {
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(u'\r', u'\n');
    return shown;
}

QString QtDialogs::CaptionFor(const QString& title) const {
    if (!title.isEmpty()) return title;
    return applicationTitle_.isEmpty() ? QCoreApplication::applicationName() : applicationTitle_;
}

MessageAnswer QtDialogs::ShowMessage(const MessageRequest& request) {
    const bool yesNo = request.buttons == MessageButtons::YesNo;
    QMessageBox box(BoxIcon(request.icon), CaptionFor(request.title), DisplayText(request.text),
                    yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner_);
    // Texts name files, and a file name may look like markup: never read it as rich text.
    box.setTextFormat(Qt::PlainText);
    if (!request.details.isEmpty()) {
        box.setDetailedText(request.details);
        // Open from the start: the details are what the box is for.
        for (QAbstractButton* button : box.buttons())
            if (box.buttonRole(button) == QMessageBox::ActionRole) button->click();
        ShowDetailsWhole(box, request.details);
    }
    const int answer = box.exec();
    if (!yesNo) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

// The details' lines as they are, columns (after a tab) lined up, as many shown at once as fit
// a screen's half: a list of keys or of failures reads as a list, not as wrapped text.
void QtDialogs::ShowDetailsWhole(QMessageBox& box, const QString& details) {
    auto* field = box.findChild<QTextEdit*>();
    if (!field) return;
    field->setLineWrapMode(QTextEdit::NoWrap);
    const QFontMetrics metrics(field->font());
    const QStringList lines = details.split(u'\n');
    int firstColumn = 0, widest = 0;
    for (const QString& line : lines)
        firstColumn = qMax(firstColumn, metrics.horizontalAdvance(line.section(u'\t', 0, 0)));
    const int gap = metrics.horizontalAdvance(QStringLiteral("    "));
    field->setTabStopDistance(firstColumn + gap);
    for (const QString& line : lines)
        widest =
            qMax(widest, line.contains(u'\t')
                             ? firstColumn + gap + metrics.horizontalAdvance(line.section(u'\t', 1))
                             : metrics.horizontalAdvance(line));
    const QScreen* screen = owner_ ? owner_->screen() : QGuiApplication::primaryScreen();
    const QSize room = screen ? screen->availableGeometry().size() / 2 : QSize(800, 600);
    const int frame = 2 * field->frameWidth() + 2 * int(field->document()->documentMargin());
    field->setMinimumSize(qMin(widest + frame + 4, room.width()),
                          qMin(int(lines.size()) * metrics.lineSpacing() + frame, room.height()));
}

QString QtDialogs::AskText(const QString& title, const QString& prompt, const QString& initial) {
    bool accepted = false;
    const QString text = QInputDialog::getText(owner_, CaptionFor(title), DisplayText(prompt),
                                               QLineEdit::Normal, initial, &accepted);
    return accepted ? text : QString();
}

QStringList QtDialogs::ChooseFiles(const OpenFilesRequest& request) {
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
    QFileDialog dialog(asking, CaptionFor(title), FolderOf(suggestedPath),
                       QtFilters(filter).join(QStringLiteral(";;")));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QFileInfo(suggestedPath).suffix());
    dialog.selectFile(suggestedPath);
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

QString QtDialogs::ChooseFolder(const QString& title, const QString& initialFolder) {
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(owner_, CaptionFor(title), start);
}

std::optional<TextWidth> QtDialogs::AskTextWidth(const TextWidth& current, int highest) {
    QDialog dialog(owner_);
    dialog.setWindowTitle(CaptionFor(QStringLiteral("Text Width")));
    auto* standard = new QRadioButton(
        QStringLiteral("&Default: one character per pixel for text, at most 160 characters for "
                       "pages and ANSI text"),
        &dialog);
    auto* perPixel =
        new QRadioButton(QStringLiteral("One character per &pixel, for every format"), &dialog);
    auto* columns = new QRadioButton(QStringLiteral("&Characters wide:"), &dialog);
    auto* width = new QSpinBox(&dialog);
    width->setRange(1, highest);
    width->setValue(current.kind == TextWidth::Kind::Columns ? current.columns : 160);
    width->setAccessibleName(QStringLiteral("Characters wide"));
    auto* choice = new QButtonGroup(&dialog);
    choice->addButton(standard);
    choice->addButton(perPixel);
    choice->addButton(columns);
    QRadioButton* chosen = current.kind == TextWidth::Kind::Columns    ? columns
                           : current.kind == TextWidth::Kind::PerPixel ? perPixel
                                                                       : standard;
    chosen->setChecked(true);
    width->setEnabled(chosen == columns);
    QObject::connect(columns, &QRadioButton::toggled, width, &QSpinBox::setEnabled);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(standard);
    layout->addWidget(perPixel);
    auto* row = new QHBoxLayout;
    row->addWidget(columns);
    row->addWidget(width);
    layout->addLayout(row);
    layout->addWidget(buttons);
    // The dialog opens on the choice that holds: Space there changes nothing.
    chosen->setFocus();
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    if (columns->isChecked()) return TextWidth{TextWidth::Kind::Columns, width->value()};
    if (perPixel->isChecked()) return TextWidth{TextWidth::Kind::PerPixel, 0};
    return TextWidth{};
}

}  // namespace glyphcaster
