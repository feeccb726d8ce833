// generate-samples FOLDER: draws the sample pictures shipped in the program's "Samples" folder.
// Everything here is drawn by this program, so the samples belong to the project:
//   evening-sky.jpg       a photo-like scene: a sky gradient, a low sun, layered hills
//   line-art.png          high-contrast black lines on white
//   badge-transparent.png a small icon on a transparent background
//   tiny-checkers.bmp     a small picture, 48 x 36
//   terrain-large.jpg     a large picture, 2400 x 1600, shaded from fractal noise
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {

// Draws five sample pictures in memory and saves them into the folder named on the command line.
// Each drawing function builds its own QImage, either with a QPainter (gradients, paths, lines) or
// by writing pixels directly, and returns it. The large terrain is shaded from value noise:
// Lattice gives a fixed value per integer point, Noise blends the four around a point, and Height
// sums six scales of it. main saves the pictures in a fixed order and stops at the first save that
// fails.
QImage EveningSky() {
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0.0, QColor(20, 24, 70));
    sky.setColorAt(0.55, QColor(230, 120, 80));
    sky.setColorAt(1.0, QColor(255, 210, 140));
    painter.fillRect(image.rect(), sky);
    QRadialGradient sun(560, 380, 90);
    sun.setColorAt(0.0, QColor(255, 250, 220));
    sun.setColorAt(0.5, QColor(255, 220, 150, 200));
    sun.setColorAt(1.0, QColor(255, 200, 120, 0));
    // The outer stop is fully transparent, so the sun fades into the sky and the gradient covers
    // nothing beyond radius 90.
    painter.fillRect(image.rect(), sun);
    const QColor hills[] = {QColor(90, 60, 90), QColor(60, 40, 70), QColor(30, 20, 40)};
    // Three layers, each drawn over the one before and darker: baselines at 420, 475 and 530, with
    // waves tightening as the divisor drops from 90 to 70 to 50.
    for (int layer = 0; layer < 3; ++layer) {
        // The outline starts at the bottom-left corner, follows the wave every 10 pixels up to x =
        // 800, then drops to the bottom-right corner so the fill closes under the hill.
        QPainterPath path(QPointF(0, 600));
        for (int x = 0; x <= 800; x += 10)
            path.lineTo(x, 420 + layer * 55 + 40 * std::sin(x / (90.0 - layer * 20) + layer * 1.7));
        path.lineTo(800, 600);
        painter.fillPath(path, hills[layer]);
    }
    return image;
}

QImage LineArt() {
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 3));
    // Six concentric circles around (130, 150), with radii 20, 40 and so on up to 120.
    for (int r = 20; r <= 120; r += 20) painter.drawEllipse(QPoint(130, 150), r, r);
    // Twelve lines that cross one another: i = 0 runs from (260, 30) down to (380, 270), and i =
    // 11 from (260, 272) up to (380, 28).
    for (int i = 0; i < 12; ++i) painter.drawLine(260, 30 + i * 22, 380, 270 - i * 22);
    painter.drawRect(250, 20, 140, 260);
    return image;
}

QImage TransparentBadge() {
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    for (int i = 0; i < 10; ++i) {
        // Ten points 36 degrees apart, starting straight up: even i lie on radius 30 and odd i on
        // radius 13, so i = 0 is the tip at (32, 2).
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const double radius = i % 2 ? 13 : 30;
        const QPointF point(32 + radius * std::cos(angle), 32 + radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    painter.fillPath(star, QColor(40, 90, 200));
    painter.setPen(QPen(QColor(10, 20, 60), 2));
    painter.drawPath(star);
    return image;
}

QImage TinyCheckers() {
    QImage image(48, 36, QImage::Format_RGB32);
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 48; ++x)
            image.setPixel(x, y, ((x / 6 + y / 6) % 2) ? qRgb(240, 240, 240) : qRgb(30, 30, 30));
    return image;
}

// Value noise, summed over octaves, shaded as a lit height field.
double Lattice(int x, int y) {
    // The same integer point always hashes to the same value. The low 16 bits of the hash, divided
    // by 65535, give a value from 0 to 1.
    quint32 h = quint32(x) * 374761393u + quint32(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0;
}

double Noise(double x, double y) {
    const int x0 = int(std::floor(x)), y0 = int(std::floor(y));
    const double fx = x - x0, fy = y - y0;
    // Smoothstep weights 3t² - 2t³ make the blend flat at lattice points: fx = 0.5 gives sx = 0.5,
    // and at whole coordinates Noise returns the Lattice value itself.
    const double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const double top = Lattice(x0, y0) + sx * (Lattice(x0 + 1, y0) - Lattice(x0, y0));
    const double bottom =
        Lattice(x0, y0 + 1) + sx * (Lattice(x0 + 1, y0 + 1) - Lattice(x0, y0 + 1));
    return top + sy * (bottom - top);
}

double Height(double x, double y) {
    double sum = 0, amplitude = 1, frequency = 1.0 / 256;
    // Octaves start at one cycle per 256 pixels; each octave doubles the frequency and halves the
    // weight, so the sum stays below 1 + 0.5 + ... + 1/32 = 1.96875.
    for (int octave = 0; octave < 6; ++octave, amplitude *= 0.5, frequency *= 2)
        sum += amplitude * Noise(x * frequency, y * frequency);
    return sum;
}

QImage LargeTerrain() {
    const int width = 2400, height = 1600;
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const double h = Height(x, y);
            // Light comes from comparing a point with the point two pixels down and right. Ground
            // that rises in that direction gets darker, level ground gets 0.55, and the result is
            // clamped to the range 0 to 1.
            const double light = std::clamp(0.55 + 6.0 * (h - Height(x + 2, y + 2)), 0.0, 1.0);
            // Below 0.75 the colour is one flat blue; above it, the red and green parts grow with
            // height.
            const bool water = h < 0.75;
            const double r = water ? 30 : 70 + 120 * h, g = water ? 70 : 110 + 60 * h,
                         b = water ? 140 : 60;
            line[x] =
                qRgb(int(std::min(255.0, r * light * 1.4)), int(std::min(255.0, g * light * 1.4)),
                     int(std::min(255.0, b * light * 1.4)));
        }
    }
    return image;
}

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    // Exactly one argument, the folder, is required; any other count exits with 2 before anything
    // is drawn.
    if (argc != 2) return 2;
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(QStringLiteral("."))) return 1;
    const bool saved =
        EveningSky().save(folder.filePath(QStringLiteral("evening-sky.jpg")), "JPEG", 92) &&
        LineArt().save(folder.filePath(QStringLiteral("line-art.png"))) &&
        TransparentBadge().save(folder.filePath(QStringLiteral("badge-transparent.png"))) &&
        TinyCheckers().save(folder.filePath(QStringLiteral("tiny-checkers.bmp"))) &&
        LargeTerrain().save(folder.filePath(QStringLiteral("terrain-large.jpg")), "JPEG", 90);
    return saved ? 0 : 1;
}
