// bench-prepare WALLPAPER_DIR OUTPUT_DIR
// Cuts the benchmark pictures out of real photos, never scaling them up:
//   photo-4000x3000.jpg  a mosaic of four 2000 x 1500 crops of four photos
//   photo-1mp.png        a 1000 x 1000 crop
//   batch/NNN.jpg        100 crops of 640 x 480 from several photos
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <cstdio>

namespace {
// Prints the missing name to standard error but still returns the null image, which main rejects.
QImage Photo(const QString& wallpapers, const char* name) {
    QImage photo(wallpapers + QLatin1Char('/') + QLatin1String(name));
    if (photo.isNull()) std::fprintf(stderr, "missing photo %s\n", name);
    return photo.convertToFormat(QImage::Format_RGB32);
}
}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    if (argc != 3) return 2;
    const QString wallpapers = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    out.mkpath(QStringLiteral("batch"));

    const QList<QImage> photos = {
        Photo(wallpapers, "FallenLeaf/contents/images/2560x1600.jpg"),
        Photo(wallpapers, "Path/contents/images/2560x1600.jpg"),
        Photo(wallpapers, "Autumn/contents/images/2560x1600.jpg"),
        Photo(wallpapers, "summer_1am/contents/images/2560x1600.jpg"),
        Photo(wallpapers, "DarkestHour/contents/images/2560x1600.jpg"),
    };
    // Checked only after every photo is loaded, so each missing one is reported before returning
    // 1.
    for (const QImage& photo : photos)
        if (photo.isNull()) return 1;

    QImage mosaic(4000, 3000, QImage::Format_RGB32);
    QPainter painter(&mosaic);
    // Tiles land at (0,0), (2000,0), (0,1500) and (2000,1500). Drawing at a point with a source
    // rectangle copies pixels one to one, without scaling.
    for (int tile = 0; tile < 4; ++tile)
        painter.drawImage(QPoint((tile % 2) * 2000, (tile / 2) * 1500), photos.at(tile),
                          QRect(280, 50, 2000, 1500));
    painter.end();
    if (!mosaic.save(out.filePath(QStringLiteral("photo-4000x3000.jpg")), "JPEG", 90)) return 1;
    // The fifth photo alone supplies the 1000 x 1000 crop.
    if (!photos.at(4)
             .copy(780, 300, 1000, 1000)
             .save(out.filePath(QStringLiteral("photo-1mp.png"))))
        return 1;
    // Cycles through the five photos. Taking the origin modulo (width - 640) and (height - 480)
    // keeps each crop inside its photo: i = 1 gives (97, 61). Every photo must be larger than 640
    // x 480.
    for (int i = 0; i < 100; ++i) {
        const QImage& photo = photos.at(i % photos.size());
        const QRect crop((i * 97) % (photo.width() - 640), (i * 61) % (photo.height() - 480), 640,
                         480);
        if (!photo.copy(crop).save(
                out.filePath(QStringLiteral("batch/%1.jpg").arg(i, 3, 10, QLatin1Char('0'))),
                "JPEG", 90))
            return 1;
    }
    return 0;
}
