// generate-icon FILE SIZE: writes the program's icon as a PNG of SIZE pixels, for desktop menus.
// generate-icon FILE.svg: writes it as scalable vector graphics.
#include <QCoreApplication>
#include <QFile>

#include "app/desktop/programicon.h"

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argc == 2 && path.endsWith(QLatin1String(".svg"))) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(glyphcaster::ProgramIconSvg()) >= 0 &&
                       file.flush()
                   ? 0
                   : 1;
    }
    if (argc != 3) return 2;
    return glyphcaster::DrawProgramIcon(QByteArray(argv[2]).toInt()).save(path) ? 0 : 1;
}
