// generate-icon FILE SIZE: writes the program's icon as a PNG, for desktop menus.
#include <QCoreApplication>

#include "app/programicon.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    return glyphcaster::DrawProgramIcon(QByteArray(argv[2]).toInt())
                   .save(QString::fromLocal8Bit(argv[1]))
               ? 0
               : 1;
}
