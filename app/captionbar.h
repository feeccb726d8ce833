#pragma once

#include <QProgressBar>

namespace glyphcaster {

// A progress bar that shows its caption exactly as given. The toolkit's bar reads its text as a
// format in which "%p", "%v" and "%m" are placeholders, and a file name may hold any of them.
class CaptionBar : public QProgressBar {
    Q_OBJECT
public:
    using QProgressBar::QProgressBar;

    void setCaption(const QString& caption) {
        caption_ = caption;
        update();
    }
    const QString& caption() const { return caption_; }
    QString text() const override { return caption_; }

private:
    QString caption_;
};

}  // namespace glyphcaster
