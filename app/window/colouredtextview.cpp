// The coloured view of the picture being converted: the rendering's text laid out in the console
// font, each character in its pixel's colour.
#include "app/window/colouredtextview.h"

namespace glyphcaster {

ColouredTextView::ColouredTextView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    document_.text = QByteArrayLiteral("\r\n");
}

void ColouredTextView::Show(const ColouredText& document) {
    static const QFont renderingFont = [] {
        QFont font(QStringLiteral("Lucida Console"));
        font.setPointSize(2);
        return font;
    }();
    if (font() != renderingFont) setFont(renderingFont);
    if (isEnabled()) setEnabled(false);
    document_ = document;
}

}  // namespace glyphcaster
