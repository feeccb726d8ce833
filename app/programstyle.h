#pragma once

#include <QProxyStyle>

// The program's widget style: the platform's own in every look and measure, but for the menu
// bar's overflow arrow, which is drawn. The toolkit reads that arrow from an image file while the
// window is built, and reading any image file asks every image plugin about it, which loads them
// all (and their libraries) before the first paint.
namespace glyphcaster {

class ProgramStyle : public QProxyStyle {
public:
    ProgramStyle();
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

// Makes ProgramStyle the application's style; call once the application object exists.
void UseProgramStyle();

}  // namespace glyphcaster
