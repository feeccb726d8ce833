// bench-quality [--columns N,...] [--cli PATH] [--each] PHOTO...
// How alike art and picture look to a viewer: each tool's art (ours in each way of drawing, and
// the peers Debian packages) drawn in DejaVu Sans Mono in cells of 8 x 16 pixels, dark on white
// and light on black (ours made for the latter with --invert; each counts with the better of
// the two), against the picture brought to the same size by area averaging; SSIM after
// both are blurred by half a cell ("fine") and by one cell ("far"). Prints, for each number of
// columns, each tool's mean over the photos, and with --each every photo's figures.
#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

#include "art/glyphs.h"

namespace {

using glyphcaster::DrawnAsSeen;

const QSize kCell(8, 16);

// A grey picture as floats.
struct Grey {
    int width = 0, height = 0;
    std::vector<float> values;
    float& at(int x, int y) { return values[std::size_t(y) * width + x]; }
    float at(int x, int y) const { return values[std::size_t(y) * width + x]; }
};

Grey GreyOf(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    Grey grey{rgb.width(), rgb.height(),
              std::vector<float>(std::size_t(rgb.width()) * rgb.height())};
    for (int y = 0; y < rgb.height(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x)
            grey.at(x, y) = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3.0f;
    }
    return grey;
}

// A Gaussian blur of sigma pixels, the edges repeated.
Grey Blurred(const Grey& in, double sigma) {
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(std::size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[std::size_t(i + radius)] = float(std::exp(-i * i / (2 * sigma * sigma)));
    for (float& k : kernel) k /= sum;
    Grey across = in, out = in;
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v += kernel[std::size_t(i + radius)] * in.at(qBound(0, x + i, in.width - 1), y);
            across.at(x, y) = v;
        }
    for (int y = 0; y < in.height; ++y)
        for (int x = 0; x < in.width; ++x) {
            float v = 0;
            for (int i = -radius; i <= radius; ++i)
                v +=
                    kernel[std::size_t(i + radius)] * across.at(x, qBound(0, y + i, in.height - 1));
            out.at(x, y) = v;
        }
    return out;
}

Grey Product(const Grey& a, const Grey& b) {
    Grey out = a;
    for (std::size_t i = 0; i < out.values.size(); ++i) out.values[i] = a.values[i] * b.values[i];
    return out;
}

// The mean SSIM (Gaussian window of 1.5 pixels, the usual constants for 8-bit values).
double Ssim(const Grey& a, const Grey& b) {
    const double c1 = 6.5025, c2 = 58.5225;
    const Grey ma = Blurred(a, 1.5), mb = Blurred(b, 1.5);
    const Grey aa = Blurred(Product(a, a), 1.5), bb = Blurred(Product(b, b), 1.5),
               ab = Blurred(Product(a, b), 1.5);
    double total = 0;
    for (std::size_t i = 0; i < a.values.size(); ++i) {
        const double mx = ma.values[i], my = mb.values[i];
        const double vx = aa.values[i] - mx * mx, vy = bb.values[i] - my * my,
                     cxy = ab.values[i] - mx * my;
        total +=
            ((2 * mx * my + c1) * (2 * cxy + c2)) / ((mx * mx + my * my + c1) * (vx + vy + c2));
    }
    return total / double(a.values.size());
}

struct Score {
    double fine = 0, far = 0;
    bool valid = false;
    bool lightOnDark = false;
};

Score Compare(const QImage& photo, const QByteArray& art, bool lightOnDark) {
    const QImage drawn = DrawnAsSeen(art, kCell, lightOnDark);
    if (drawn.width() < kCell.width() * 4) return {};
    const QImage picture =
        photo.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const Grey a = GreyOf(picture), b = GreyOf(drawn);
    return {Ssim(Blurred(a, kCell.width() / 2.0), Blurred(b, kCell.width() / 2.0)),
            Ssim(Blurred(a, kCell.width()), Blurred(b, kCell.width())), true, lightOnDark};
}

QByteArray Run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitCode() != 0) return {};
    QByteArray out = process.readAllStandardOutput();
    // Colour and cursor escapes left out: the characters alone are compared.
    static const QRegularExpression escapes(QStringLiteral("\x1b\\[[0-9;?]*[A-Za-z]"));
    return QString::fromUtf8(out).remove(escapes).toUtf8();
}

struct Tool {
    QString name;
    std::function<QStringList(const QString& photo, int columns)> arguments;
    QString program;
    bool ours;
};

}  // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    QList<int> columnsList = {80, 160};
    QString cli = QStringLiteral("glyphcaster-cli");
    bool each = false;
    QString save;                  // --save DIR: every drawing and its picture as PNG
    bool darkOnWhiteOnly = false;  // --dark-on-white: ours without --invert alone
    QStringList with;              // --with ARG: one more argument for ours
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--each")) {
            each = true;
        } else if (option == QLatin1String("--columns") && !args.isEmpty()) {
            columnsList.clear();
            for (const QString& c : args.takeFirst().split(u',')) columnsList << c.toInt();
        } else if (option == QLatin1String("--with") && !args.isEmpty()) {
            with << args.takeFirst();
        } else if (option == QLatin1String("--dark-on-white")) {
            darkOnWhiteOnly = true;
        } else if (option == QLatin1String("--save") && !args.isEmpty()) {
            save = args.takeFirst();
        } else if (option == QLatin1String("--cli") && !args.isEmpty()) {
            cli = args.takeFirst();
        }
    }
    const QStringList photos = args;
    // The peers are measured where they are installed; our own program must be there.
    if (QStandardPaths::findExecutable(cli).isEmpty() && !QFileInfo(cli).isExecutable()) {
        std::fprintf(stderr, "bench-quality: %s cannot be run\n", qPrintable(cli));
        return 2;
    }
    auto ours = [&](const QString& symbols) {
        return Tool{QStringLiteral("glyphcaster ") + symbols,
                    [symbols, with](const QString& photo, int columns) {
                        return with +
                               QStringList{
                                   "-q", "--symbols", symbols, "-w", QString::number(columns),
                                   "-o", "-",         photo};
                    },
                    cli, true};
    };
    auto chafa = [](const QString& symbols) {
        return Tool{QStringLiteral("chafa ") + symbols,
                    [symbols](const QString& photo, int columns) {
                        return QStringList{
                            "-f",           "symbols", "-c", "none",
                            "--symbols",    symbols,   "-s", QString::number(columns) + "x1000",
                            "--font-ratio", "1/2",     photo};
                    },
                    QStringLiteral("chafa"), false};
    };
    const std::vector<Tool> tools = {
        ours("ramp"),
        ours("shapes"),
        ours("blocks"),
        ours("braille"),
        Tool{"jp2a",
             [](const QString& photo, int columns) {
                 return QStringList{"--width=" + QString::number(columns), photo};
             },
             "jp2a", false},
        chafa("ascii"),
        chafa("braille"),
        chafa("block"),
        Tool{"img2txt",
             [](const QString& photo, int columns) {
                 return QStringList{"-W", QString::number(columns), "-f", "utf8", photo};
             },
             "img2txt", false},
    };
    for (const int columns : columnsList) {
        std::map<QString, std::vector<Score>> scores;
        for (const QString& photo : photos) {
            const QImage picture(photo);
            if (picture.isNull()) continue;
            for (const Tool& tool : tools) {
                QByteArray art = Run(tool.program, tool.arguments(photo, columns));
                Score best = Compare(picture, art, false);
                // Ours is meant for light on dark with --invert; a peer's art is read both ways.
                QByteArray invertedArt = art;
                if (tool.ours && !darkOnWhiteOnly)
                    invertedArt =
                        Run(tool.program, QStringList{"--invert"} + tool.arguments(photo, columns));
                const Score inverted =
                    tool.ours && darkOnWhiteOnly ? Score() : Compare(picture, invertedArt, true);
                if (inverted.valid &&
                    (!best.valid || inverted.fine + inverted.far > best.fine + best.far)) {
                    best = inverted;
                    art = invertedArt;
                }
                if (!best.valid) continue;
                if (!save.isEmpty()) {
                    const QString stem = save + u'/' + QFileInfo(photo).baseName() + u'-' +
                                         QString::number(columns) + u'-' +
                                         QString(tool.name).replace(u' ', u'-');
                    const QImage drawn = DrawnAsSeen(art, kCell, best.lightOnDark);
                    drawn.save(stem + QStringLiteral(".png"));
                    picture.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                        .convertToFormat(QImage::Format_Grayscale8)
                        .save(save + u'/' + QFileInfo(photo).baseName() + u'-' +
                              QString::number(columns) + QStringLiteral("-picture.png"));
                }
                scores[tool.name].push_back(best);
                if (each)
                    std::printf("%d\t%s\t%s\t%.3f\t%.3f\n", columns,
                                qPrintable(QFileInfo(photo).baseName()), qPrintable(tool.name),
                                best.fine, best.far);
            }
        }
        for (const Tool& tool : tools) {
            const std::vector<Score>& list = scores[tool.name];
            if (list.empty()) continue;
            double fine = 0, far = 0;
            for (const Score& s : list) {
                fine += s.fine;
                far += s.far;
            }
            std::printf("%d columns\t%-20s\t%.3f fine\t%.3f far\t(%zu photos)\n", columns,
                        qPrintable(tool.name), fine / list.size(), far / list.size(), list.size());
        }
    }
    return 0;
}
