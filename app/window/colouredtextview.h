#pragma once

#include <QWidget>

#include "art/renderer.h"

namespace glyphcaster {

// The coloured view of the last rendering: its text with one colour per character, held as
// the text plus the picture the colours come from. It lies outside the visible window.
class ColouredTextView : public QWidget {
    Q_OBJECT
public:
    explicit ColouredTextView(QWidget* parent = nullptr);

    // Takes a document; while a picture renders it is a single line break. The view is set to
    // the rendering's font and disabled, as rendering leaves it.
    void Show(const ColouredText& document);

    const ColouredText& document() const { return document_; }
    QString plainText() const { return QString::fromUtf8(document_.text); }

private:
    ColouredText document_;
};

}  // namespace glyphcaster
