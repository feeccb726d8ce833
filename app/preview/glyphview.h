#pragma once

#include <QAbstractScrollArea>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>

#include "art/renderer.h"

namespace glyphcaster {

// Shows a rendering as text art: a grid of character cells, each character in its pixel's colour
// or in black. Only the rows and columns in sight are drawn, straight into an image from glyphs
// drawn once per character, so a rendering of millions of characters scrolls as quickly as a
// small one. Holds the rendering's bytes and colours; no text document, no widget per character.
class GlyphView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit GlyphView(QWidget* parent = nullptr);

    void SetDocument(const ColouredText& document);
    const ColouredText& document() const { return document_; }
    // Shown instead of the art (the reason a picture cannot be shown).
    void SetMessage(const QString& message);
    const QString& message() const { return message_; }

    void SetColoured(bool coloured);
    bool coloured() const { return coloured_; }
    // Each cell on its pixel's colour, its character black or white (whichever reads), on a dark
    // ground: what results written with backgrounds look like.
    void SetBackground(bool background);
    bool background() const { return background_; }
    // The characters' size in points; the cells follow.
    void SetPointSize(qreal points);
    qreal pointSize() const { return font_.pointSizeF(); }
    // A cell's size: a character's, or for a ramp's characters laid out as seen, as many
    // characters wide as each cell has columns (a wide character's two).
    QSize cellSize() const { return {cell_.width() * cellColumns_, cell_.height()}; }
    int rows() const { return int(rowStarts_.size()); }
    int columns() const { return columns_; }

    // The width a rendering may take without scrolling across: room is kept for the scroll bar
    // that a rendering taller than the view brings.
    int FitWidth() const;

    // The whole rendering's size in pixels at the current size.
    QSize ArtSize() const { return {columns_ * cellSize().width(), rows() * cell_.height()}; }
    // The whole rendering drawn at the current size, coloured or not; empty when it would take
    // more than maxPixels.
    QImage DrawAll(qint64 maxPixels) const;

signals:
    // Ctrl + wheel: steps of zoom, positive to grow.
    void zoomRequested(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void IndexRows();
    void UpdateScrollBars();
    // The glyph of a character: a code point, or one of characters_ (kCharacterKeys + index).
    const QImage& Glyph(uint key) const;
    uint KeyOf(const QString& character) const;
    // Draws rows [firstRow, lastRow) and columns [firstColumn, lastColumn) into image at origin.
    void DrawCells(QImage& image, QPoint origin, int firstRow, int lastRow, int firstColumn,
                   int lastColumn) const;
    QList<uint> RowCharacters(int row) const;

    ColouredText document_;
    QString message_;
    QList<qsizetype> rowStarts_;  // byte offset of each row in the text
    int columns_ = 0;
    int cellColumns_ = 1;
    bool ascii_ = true;
    bool background_ = false;
    bool coloured_ = true;
    QFont font_;
    QSize cell_;
    int ascent_ = 0;
    mutable QHash<uint, QImage> glyphs_;  // alpha of each character's cell at the current size
    // The characters of more than one code point met so far (a base with its marks), by key.
    mutable QStringList characters_;
    mutable QHash<QString, uint> characterKeys_;
};

// The art, as a screen reader takes it: its rows as text, read line by line, read-only. Once is
// enough, more is harmless.
void InstallArtAccessibility();

}  // namespace glyphcaster
