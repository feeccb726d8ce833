#pragma once

#include <QProxyStyle>

// The program's widget style: the platform's own in every look and measure, but for the menu
// bar's overflow arrow, which is drawn. The toolkit reads that arrow from an image file while the
// window is built, and reading any image file asks every image plugin about it, which loads them
// all (and their libraries) before the first paint.
namespace glyphcaster {

class ProgramStyle : public QProxyStyle {
public:
    // Over the style of that name (the platform's own when there is none by that name).
    explicit ProgramStyle(const QString& baseStyle);
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle, over the style the application would have used (the one the user asked
// for with -style or QT_STYLE_OVERRIDE, else the desktop's), the application's style; call once
// the application object exists.
void UseProgramStyle();

}  // namespace glyphcaster
