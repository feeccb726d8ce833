// Options > Adjust Picture: sliders and number boxes for the picture's tones, stored at once.
#include "app/window/adjustpicture.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>
#include <utility>

#include "convert/storedchoices.h"

namespace glyphcaster {

namespace {
// The gamma slider's steps either side of 1: gamma = 5^(step / 100), so its middle is 1 and its
// ends are the range's, 0.2 and 5, as far from it as each other.
constexpr int kGammaSteps = 100;
constexpr int kGammaDecimals = 2;

double GammaAt(int step) {
    return std::pow(kMostGamma, double(step) / kGammaSteps);
}

int StepOf(double gamma) {
    return int(std::lround(std::log(gamma) / std::log(kMostGamma) * kGammaSteps));
}

// The decimals the gamma box shows a value with: two, or as many as the value needs to be shown
// as it is stored and as runs use it (1.234 is never shown as 1.23).
int GammaDecimals(double gamma) {
    const QString text = GammaText(gamma);
    const qsizetype point = text.indexOf(u'.');
    return point < 0 ? kGammaDecimals : qMax(kGammaDecimals, int(text.size() - point - 1));
}

// The gamma slider's steps are the gamma's logarithm; a reader is told the gamma itself, as the
// number box holds it and runs use it, within the range the description gives.
class GammaSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    GammaSliderAccessible(QSlider* slider, QDoubleSpinBox* box)
        : QAccessibleWidget(slider, QAccessible::Slider), box_(box) {}
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return GammaText(box_->value());
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return box_->value(); }
    void setCurrentValue(const QVariant& value) override { box_->setValue(value.toDouble()); }
    QVariant maximumValue() const override { return box_->maximum(); }
    QVariant minimumValue() const override { return box_->minimum(); }
    QVariant minimumStepSize() const override { return 0.01; }

private:
    QDoubleSpinBox* box_;
};

QAccessibleInterface* GammaSliderAccessibleFor(const QString&, QObject* object) {
    auto* slider = qobject_cast<QSlider*>(object);
    if (!slider || slider->objectName() != QLatin1String("GammaSlider")) return nullptr;
    auto* box = slider->parentWidget()
                    ? slider->parentWidget()->findChild<QDoubleSpinBox*>(QStringLiteral("GammaBox"))
                    : nullptr;
    return box ? new GammaSliderAccessible(slider, box) : nullptr;
}

QString RangeText(double lowest, double highest) {
    return QStringLiteral("from %1 to %2").arg(lowest).arg(highest);
}

// The slider and number box of a row, both named for readers as the caption names them.
void Name(QWidget* slider, QWidget* box, const QString& name, const QString& range) {
    for (QWidget* control : {slider, box}) {
        control->setAccessibleName(name);
        control->setAccessibleDescription(range);
    }
}

QSlider* NewSlider(QWidget* parent, int lowest, int highest) {
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(lowest, highest);
    slider->setPageStep(10);
    slider->setFocusPolicy(Qt::StrongFocus);
    slider->setMinimumWidth(200);
    return slider;
}

// A row of a whole number: its caption (whose mnemonic goes to the box), a slider and a number
// box that follow each other. The box may take less than the slider's range (the black point
// below the white): a slider moved past what the box takes goes back to the box's value.
QSpinBox* AddWholeRow(QGridLayout* grid, int row, const QString& caption, const QString& name,
                      int lowest, int highest, QList<QWidget*>* controls = nullptr) {
    QWidget* parent = grid->parentWidget();
    auto* label = new QLabel(caption, parent);
    QSlider* slider = NewSlider(parent, lowest, highest);
    auto* box = new QSpinBox(parent);
    box->setRange(lowest, highest);
    label->setBuddy(box);
    Name(slider, box, name, RangeText(lowest, highest));
    QObject::connect(slider, &QSlider::valueChanged, box, [slider, box](int value) {
        box->setValue(value);
        if (box->value() != value) slider->setValue(box->value());
    });
    QObject::connect(box, qOverload<int>(&QSpinBox::valueChanged), slider, &QSlider::setValue);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    grid->addWidget(box, row, 2);
    if (controls) *controls << label << slider << box;
    return box;
}
}  // namespace

AdjustPictureDialog::AdjustPictureDialog(SettingsStore& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    static const bool gammaToldAsGamma = [] {
        QAccessible::installFactory(GammaSliderAccessibleFor);
        return true;
    }();
    Q_UNUSED(gammaToldAsGamma);
    setObjectName(QStringLiteral("AdjustPicture"));
    setWindowTitle(QStringLiteral("Adjust Picture"));
    auto* grid = new QGridLayout;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    brightness_ = AddWholeRow(
        grid, 0,
        QStringLiteral("&Brightness (%1 to %2):").arg(kLeastBrightness).arg(kMostBrightness),
        QStringLiteral("Brightness"), kLeastBrightness, kMostBrightness);
    contrast_ = AddWholeRow(
        grid, 1, QStringLiteral("C&ontrast (%1 to %2):").arg(kLeastContrast).arg(kMostContrast),
        QStringLiteral("Contrast"), kLeastContrast, kMostContrast);
    AddGammaRow(grid, 2);
    autoLevels_ = new QCheckBox(QStringLiteral("&Auto Levels (the picture's darkest and lightest "
                                               "half percent made black and white)"),
                                this);
    grid->addWidget(autoLevels_, 3, 0, 1, 3);
    black_ = AddWholeRow(
        grid, 4,
        QStringLiteral("Blac&k point (%1 to %2):").arg(kLeastBlackPoint).arg(kMostBlackPoint),
        QStringLiteral("Black point"), kLeastBlackPoint, kMostBlackPoint, &levelControls_);
    white_ = AddWholeRow(
        grid, 5,
        QStringLiteral("&White point (%1 to %2):").arg(kLeastWhitePoint).arg(kMostWhitePoint),
        QStringLiteral("White point"), kLeastWhitePoint, kMostWhitePoint, &levelControls_);
    auto* note = new QLabel(QStringLiteral("Made in this order: levels, gamma, contrast, "
                                           "brightness. Any adjustment takes the place of the "
                                           "tone fit shapes, blocks and braille make by "
                                           "themselves."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Reset | QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Reset)->setText(QStringLiteral("&Reset"));
    layout->addWidget(buttons);
    connect(buttons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this,
            &AdjustPictureDialog::Reset);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    for (QSpinBox* box : {brightness_, contrast_, black_, white_})
        connect(box, qOverload<int>(&QSpinBox::valueChanged), this, &AdjustPictureDialog::Changed);
    connect(black_, qOverload<int>(&QSpinBox::valueChanged), this,
            &AdjustPictureDialog::KeepBlackBelowWhite);
    connect(white_, qOverload<int>(&QSpinBox::valueChanged), this,
            &AdjustPictureDialog::KeepBlackBelowWhite);
    connect(autoLevels_, &QCheckBox::toggled, this, [this](bool automatic) {
        for (QWidget* control : levelControls_) control->setEnabled(!automatic);
        Changed();
    });
    ShowStored();
}

// Gamma's slider is even in its logarithm (GammaAt); its box holds the value, in hundredths (or
// finer, for a value stored finer). A step of the slider is one step: the box's rounding of it
// never moves the slider again.
void AdjustPictureDialog::AddGammaRow(QGridLayout* grid, int row) {
    auto* label = new QLabel(
        QStringLiteral("&Gamma (%1 to %2; above 1 lightens):").arg(kLeastGamma).arg(kMostGamma),
        this);
    gammaSlider_ = NewSlider(this, -kGammaSteps, kGammaSteps);
    gammaSlider_->setObjectName(QStringLiteral("GammaSlider"));
    gamma_ = new QDoubleSpinBox(this);
    gamma_->setObjectName(QStringLiteral("GammaBox"));
    gamma_->setRange(kLeastGamma, kMostGamma);
    gamma_->setDecimals(kGammaDecimals);
    gamma_->setSingleStep(0.05);
    label->setBuddy(gamma_);
    Name(gammaSlider_, gamma_, QStringLiteral("Gamma"), RangeText(kLeastGamma, kMostGamma));
    connect(gammaSlider_, &QSlider::valueChanged, this, [this](int step) {
        const bool wasFollowing = std::exchange(followingSlider_, true);
        if (gamma_->decimals() != kGammaDecimals) {
            const bool wasQuiet = std::exchange(quiet_, true);
            gamma_->setDecimals(kGammaDecimals);
            quiet_ = wasQuiet;
        }
        gamma_->setValue(GammaAt(step));
        followingSlider_ = wasFollowing;
    });
    connect(gamma_, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double gamma) {
        // The slider's step for a value typed in.
        if (!followingSlider_ && StepOf(gamma) != gammaSlider_->value()) {
            const QSignalBlocker quiet(gammaSlider_);
            gammaSlider_->setValue(StepOf(gamma));
        }
        Changed();
    });
    grid->addWidget(label, row, 0);
    grid->addWidget(gammaSlider_, row, 1);
    grid->addWidget(gamma_, row, 2);
}

void AdjustPictureDialog::KeepBlackBelowWhite() {
    black_->setMaximum(white_->value() - 1);
    white_->setMinimum(black_->value() + 1);
}

Adjustments AdjustPictureDialog::adjustments() const {
    Adjustments adjustments;
    adjustments.brightness = brightness_->value();
    adjustments.contrast = contrast_->value();
    adjustments.gamma = gamma_->value();
    adjustments.autoLevels = autoLevels_->isChecked();
    if (!adjustments.autoLevels) {
        adjustments.black = black_->value();
        adjustments.white = white_->value();
    }
    return adjustments;
}

void AdjustPictureDialog::Show(const Adjustments& adjustments) {
    quiet_ = true;
    brightness_->setValue(adjustments.brightness);
    contrast_->setValue(adjustments.contrast);
    gamma_->setDecimals(GammaDecimals(adjustments.gamma));
    gamma_->setValue(adjustments.gamma);
    autoLevels_->setChecked(adjustments.autoLevels);
    // The points as stored, each first free to take any value of its own range.
    black_->setMaximum(kMostBlackPoint);
    white_->setMinimum(kLeastWhitePoint);
    black_->setValue(adjustments.black);
    white_->setValue(adjustments.white);
    KeepBlackBelowWhite();
    quiet_ = false;
}

void AdjustPictureDialog::ShowStored() {
    Show(StoredAdjustments(settings_));
}

void AdjustPictureDialog::Reset() {
    Show(Adjustments());
    Changed();
}

void AdjustPictureDialog::Changed() {
    if (quiet_) return;
    StoreAdjustments(settings_, adjustments());
    emit adjusted();
}

}  // namespace glyphcaster
