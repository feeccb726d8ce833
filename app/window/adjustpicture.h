#pragma once

#include <QDialog>

#include "art/tones.h"
#include "common/settingsstore.h"

class QAbstractButton;
class QCheckBox;
class QDoubleSpinBox;
class QGridLayout;
class QSlider;
class QSpinBox;

namespace glyphcaster {

// Options > Adjust Picture: the picture's tones before it becomes art (art/tones.h), in a window
// of its own that stays open beside the main window and its preview (not modal): a slider and a
// number box for each adjustment, Auto Levels (which takes the place of the black and white
// points) and Reset. A box takes only values its adjustment can have (the black point stays
// below the white point). Every change is stored at once, as the Options menu's choices are,
// and told by `adjusted`, so the preview follows and a run takes it from the next picture on.
class AdjustPictureDialog : public QDialog {
    Q_OBJECT
public:
    explicit AdjustPictureDialog(SettingsStore& settings, QWidget* parent = nullptr);

    // Shows the adjustments as stored (another window may have changed them), storing nothing.
    void ShowStored();
    // The adjustments as the controls show them.
    Adjustments adjustments() const;

signals:
    void adjusted();

private:
    void AddGammaRow(QGridLayout* grid, int row);
    void KeepBlackBelowWhite();
    void Show(const Adjustments& adjustments);
    void Reset();
    void Changed();

    SettingsStore& settings_;
    QSpinBox* brightness_ = nullptr;
    QSpinBox* contrast_ = nullptr;
    QDoubleSpinBox* gamma_ = nullptr;
    QSlider* gammaSlider_ = nullptr;
    QCheckBox* autoLevels_ = nullptr;
    QSpinBox* black_ = nullptr;
    QSpinBox* white_ = nullptr;
    QList<QWidget*> levelControls_;  // the black and white points' labels, sliders and boxes
    bool quiet_ = false;             // the controls are being set, not changed by the user
    bool followingSlider_ = false;   // the gamma box takes the slider's step
};

}  // namespace glyphcaster
