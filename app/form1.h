#pragma once

#include <QWidget>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTreeView;

namespace glyphcaster {

// Positions in the window's design are in twips; 15 twips make one pixel at 96 dots per inch.
constexpr int TwipsToPixels(int twips) {
    return (twips * 2 + 15) / 30;
}

// The program's one window. Its controls keep fixed places; the client area is 536 x 599 and
// cannot be resized. The picture holder and the coloured view lie beyond the right edge, so the
// user never sees them.
class Form1 : public QWidget {
    Q_OBJECT
public:
    explicit Form1(QWidget* parent = nullptr);

    QTreeView* ListView1 = nullptr;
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
    QProgressBar* ProgressBar1 = nullptr;
    QProgressBar* ProgressBar2 = nullptr;
    QLabel* PictureImage = nullptr;
    QLabel* Image1 = nullptr;
    QWidget* RichTextBox1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void ApplyColours();
    void SetTabOrder();
    void CentreOnScreen();

    bool centred_ = false;
};

}  // namespace glyphcaster
