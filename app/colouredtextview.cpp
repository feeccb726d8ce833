#include "app/colouredtextview.h"

namespace glyphcaster {

ColouredTextView::ColouredTextView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    document_.text = QByteArrayLiteral("\r\n");
}

void ColouredTextView::Clear() {
    QFont font(QStringLiteral("Lucida Console"));
    font.setPointSize(2);
    setFont(font);
    document_ = ColouredText{QByteArrayLiteral("\r\n"), QImage()};
    setEnabled(false);
}

void ColouredTextView::Show(const ColouredText& rendered) {
    document_ = rendered;
}

}  // namespace glyphcaster
