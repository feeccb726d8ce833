#pragma once

#include <QColor>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;

namespace glyphcaster {

class CaptionBar;
class ColouredTextView;
class FileListView;

// Positions in the window's design are in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int TwipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

// The window's controls, each with the design's name as its object name.
struct Form1Controls {
    FileListView* ListView1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton3 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton5 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QGroupBox* Frame4 = nullptr;
    QGroupBox* Frame5 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QRadioButton* Option3 = nullptr;
    QRadioButton* Option4 = nullptr;
    QRadioButton* Option5 = nullptr;
    QComboBox* Combo1 = nullptr;
    QLineEdit* Text1 = nullptr;
    CaptionBar* ProgressBar1 = nullptr;
    CaptionBar* ProgressBar2 = nullptr;
    QLabel* PictureImage = nullptr;
    QLabel* Image1 = nullptr;
    ColouredTextView* RichTextBox1 = nullptr;
};

// Builds the design's window: every control in its container at its place and size, with its
// caption, font, the layout's colours and the design's tab order. The client area is 536 x 599
// and cannot be resized; the picture holder and the coloured view lie beyond its right edge.
Form1Controls CreateForm1Controls(QWidget* window);

// The design's tab order; frames, progress bars and the hidden working elements take no focus.
void ApplyTabOrder(QWidget* window, const Form1Controls& controls);

// Fills the window, its frames and its option buttons with a background colour and writes their
// captions in the matching text colour; an extra style sheet (the skin) goes after.
void SetFrameColours(QWidget* window, const QColor& background, const QColor& text,
                     const QString& extraStyle = {});

}  // namespace glyphcaster
