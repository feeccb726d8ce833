// The option controls: every change is stored the moment it happens.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "app/form1.h"
#include "common/paths.h"
#include "common/reportingsteps.h"
#include "filelist/folderpicker.h"

namespace glyphcaster {

namespace {
const QString kPickerTitle = QStringLiteral("Please select folder:");
}

// The stored texts "1", "2" and "3" are the ones RestoreOptions compares with, so a value changed
// here must change there too.
void Form1::ConnectOptionHandlers() {
    const std::pair<QRadioButton*, const char*> sizes[] = {
        {Option1, "1"}, {Option2, "2"}, {Option3, "3"}};
    for (const auto& [option, stored] : sizes) {
        // The text is made once, when connecting; clicked comes even on a button already checked,
        // so the same value may be stored again.
        connect(option, &QRadioButton::clicked, this, [this, value = QString::fromLatin1(stored)] {
            settings_.SaveSetting(SettingKey::Option, value);
        });
    }
    // Both output buttons store both flags, since choosing one unchecks the other.
    connect(Option4, &QRadioButton::clicked, this, &Form1::StoreOutputChoice);
    connect(Option5, &QRadioButton::clicked, this, &Form1::StoreOutputChoice);
    // Typing stores every intermediate text; a pick from the list stores the picked ramp.
    connect(Combo1, &QComboBox::editTextChanged, this,
            [this](const QString& text) { settings_.SaveSetting(SettingKey::Combo, text); });
    connect(Combo1, &QComboBox::activated, this,
            [this] { settings_.SaveSetting(SettingKey::Combo, Combo1->currentText()); });
    connect(Text1, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.SaveSetting(SettingKey::OutputFolder, text); });
    connect(PushButton7, &QPushButton::clicked, this, &Form1::PushButton7_Click);
}

// Frame4 follows Option4 here as it does on load, so the folder controls can be used only while
// that choice is made.
void Form1::StoreOutputChoice() {
    settings_.SaveSetting(SettingKey::Option4, TruthText(Option4->isChecked()));
    settings_.SaveSetting(SettingKey::Option5, TruthText(Option5->isChecked()));
    Frame4->setEnabled(Option4->isChecked());
}

// "...": picks the output folder, starting where the add-folder command last was.
void Form1::PushButton7_Click() {
    ReportingSteps steps(dialogs_, ReportLocation::BrowseOutputFolder);
    // Read afresh on each click, so a folder the add-folder command recorded since then is the
    // starting point.
    steps.Run(100, [this] { lastFolder_.value = settings_.GetSetting(SettingKey::LastFolder); });
    QString chosen;
    steps.Run(102, [&] { chosen = BrowseForFolder(dialogs_, kPickerTitle, lastFolder_.value); });
    // An empty answer counts as cancelled: nothing is stored and the output text keeps its value.
    if (chosen.isEmpty()) return;
    steps.Run(104, [&] { settings_.SaveSetting(SettingKey::LastFolderDot, chosen); });
    // The separator is added only when missing, so a folder already ending in it does not get a
    // second one.
    steps.Run(106,
              [&] { Text1->setText(chosen.endsWith(kSeparator) ? chosen : chosen + kSeparator); });
}

}  // namespace glyphcaster
