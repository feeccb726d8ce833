/*
 * Holds a coloured text document to show, starting as a lone line break; Show sets a two-point
 * font, disables the widget and swaps in the new document.
 */
#include "app/colouredtextview.h"

namespace glyphcaster {

ColouredTextView::ColouredTextView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    document_.text = QByteArrayLiteral("\r\n");
}

void ColouredTextView::Show(const ColouredText& document) {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(2);
    setFont(font);
    setEnabled(false);
    document_ = document;
}

}  // namespace glyphcaster
