#pragma once

#include <QProgressBar>
#include <QTimer>

namespace glyphcaster {

// A progress bar that shows its caption exactly as given. The toolkit's bar reads its text as a
// format in which "%p", "%v" and "%m" are placeholders, and a file name may hold any of them.
class CaptionBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CaptionBar(QWidget* parent = nullptr) : QProgressBar(parent) {
        paintDue_.setSingleShot(true);
        paintDue_.setInterval(kPaintIntervalMs);
        connect(&paintDue_, &QTimer::timeout, this, [this] { setUpdatesEnabled(true); });
    }

    void setCaption(const QString& caption) {
        TakeCaption(caption);
        update();
    }
    const QString& caption() const { return caption_; }
    QString text() const override { return caption_; }

    // Moves the bar and takes a caption, painted at most every few hundredths of a second: the
    // toolkit's bar repaints at once on every value, which in a run of small pictures costs the
    // window a paint per picture, hundreds a second, where the eye sees a few dozen.
    void Show(int value, const QString& caption) {
        TakeCaption(caption);
        if (!paintDue_.isActive()) {
            setUpdatesEnabled(false);  // re-enabled by the timer, which asks for one paint
            paintDue_.start();
        }
        setValue(value);
    }

    // What the bar is for, as a screen reader names it; the caption (the picture's name) is
    // named after it, since the toolkit reads a bar's value as a number only.
    void setAccessibleTitle(const QString& title) {
        title_ = title;
        NameForAssistiveTools();
    }

private:
    void TakeCaption(const QString& caption) {
        if (caption == caption_) return;
        caption_ = caption;
        NameForAssistiveTools();
    }
    void NameForAssistiveTools() {
        if (title_.isEmpty()) return;
        setAccessibleName(caption_.isEmpty() ? title_ : title_ + QStringLiteral(": ") + caption_);
    }

    static constexpr int kPaintIntervalMs = 25;
    QString title_;
    QString caption_;
    QTimer paintDue_;
};

}  // namespace glyphcaster
