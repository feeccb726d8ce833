#include <QApplication>

#include "app/form1.h"
#include "app/qtdialogs.h"
#include "common/settingsstore.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Glyphcaster"));
    QApplication::setOrganizationName(QStringLiteral("Corvane"));

    glyphcaster::QtDialogs dialogs;
    glyphcaster::SettingsStore settings;
    glyphcaster::Form1 window(dialogs, settings,
                              glyphcaster::Form1Options(QCoreApplication::applicationDirPath()));
    dialogs.setOwner(&window);
    window.Form_Load();
    window.show();
    return application.exec();
}
