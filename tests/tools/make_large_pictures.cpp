// make-large-pictures FOLDER: writes the large pictures scripts/sweep-memory-limits converts
// under address-space limits: a 6000 x 6000 PNG, a 9000 x 9000 JPEG, a 10000 x 10000 PNG and a
// small JPEG, each a smooth picture that compresses well.
#include <QGuiApplication>
#include <QImage>
#include <cstdio>

namespace {

QImage Drawn(int width, int height) {
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < width; ++x)
            line[x] = qRgb(x * 255 / width, y * 255 / height, (x / 64 + y / 64) % 2 ? 200 : 40);
    }
    return picture;
}

}  // namespace

int main(int argc, char* argv[]) {
    QGuiApplication application(argc, argv);
    if (argc != 2) return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const struct {
        const char* name;
        int side;
        const char* format;
    } pictures[] = {{"a.png", 6000, "PNG"},
                    {"b.jpg", 9000, "JPEG"},
                    {"c.png", 10000, "PNG"},
                    {"d.jpg", 300, "JPEG"}};
    for (const auto& picture : pictures) {
        const QString path = folder + '/' + QLatin1String(picture.name);
        if (!Drawn(picture.side, picture.side).save(path, picture.format)) return 1;
        std::printf("%s %d x %d\n", picture.name, picture.side, picture.side);
    }
    return 0;
}
