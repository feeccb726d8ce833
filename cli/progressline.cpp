// The command line's one progress line on a terminal: count, pictures per second, time left.
#include "cli/progressline.h"

namespace glyphcaster::cli {

namespace {
constexpr qint64 kRedrawMs = 100;
constexpr char kClearLine[] = "\r\x1b[K";
}  // namespace

QString ProgressText(int done, int total, qint64 elapsedMs) {
    QString text = total < 0 ? QString::number(done) : QStringLiteral("%1/%2").arg(done).arg(total);
    if (done == 0 || elapsedMs <= 0) return text;
    const double perSecond = done * 1000.0 / elapsedMs;
    // While the input is still read, the total and so the time left are not known.
    if (total < 0) return text + QStringLiteral("  %1 pictures/s").arg(perSecond, 0, 'f', 1);
    const qint64 leftSeconds = qRound64((total - done) / perSecond);
    return text + QStringLiteral("  %1 pictures/s  %2:%3 left")
                      .arg(perSecond, 0, 'f', 1)
                      .arg(leftSeconds / 60)
                      .arg(leftSeconds % 60, 2, 10, QLatin1Char('0'));
}

void ProgressLine::Show(int done, int total) {
    done_ = done;
    total_ = total;
    if (!enabled_) return;
    const qint64 now = clock_.elapsed();
    if (now - lastDrawn_ < kRedrawMs && done != total) return;
    lastDrawn_ = now;
    Draw();
}

void ProgressLine::Draw() {
    std::fprintf(out_, "%s%s", kClearLine,
                 ProgressText(done_, total_, clock_.elapsed()).toLocal8Bit().constData());
    std::fflush(out_);
    shown_ = true;
}

void ProgressLine::Say(const QString& line) {
    if (shown_) std::fputs(kClearLine, out_);
    std::fprintf(out_, "%s\n", line.toLocal8Bit().constData());
    if (shown_) Draw();
    std::fflush(out_);
}

void ProgressLine::Clear() {
    if (!shown_) return;
    std::fputs(kClearLine, out_);
    std::fflush(out_);
    shown_ = false;
}

}  // namespace glyphcaster::cli
