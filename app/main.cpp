#include <QApplication>

#include "app/form1.h"
#include "app/qtdialogs.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glyphcaster"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));

    glyphcaster::QtDialogs dialogs;
    glyphcaster::Form1 window(dialogs, {QCoreApplication::applicationDirPath(), {}, {}});
    dialogs.setOwner(&window);
    window.setWindowTitle(QStringLiteral("Glyphcaster"));
    window.show();
    return application.exec();
}
