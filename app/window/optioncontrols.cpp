// The option controls: reading and storing the size, ramp and output choices as they change.
#include "app/window/optioncontrols.h"

#include "convert/storedchoices.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

#include "common/paths.h"
#include "common/reportingsteps.h"
#include "filelist/folderpicker.h"

namespace glyphcaster {

namespace {
const QString kPickerTitle = QStringLiteral("Please select folder:");

// The statements of the output-folder browse, as its reports name them.
enum BrowseLabel {
    kReadLastFolder = 100,
    kPickFolder = 102,
    kStorePickedFolder = 104,
    kShowPickedFolder = 106,
};
}  // namespace

// lastFolder is held by reference, so the browse's first step writes into the caller's shared
// string, not a copy.
OptionControls::OptionControls(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                               QString& lastFolder, QObject* parent)
    : QObject(parent),
      c_(controls),
      settings_(settings),
      dialogs_(dialogs),
      lastFolder_(lastFolder) {
    ConnectHandlers();
}

void OptionControls::ConnectHandlers() {
    // Each size button stores its own code as text, "1", "2" or "3", the same numbers SizeButton
    // and StoredSizeIs take.
    const std::pair<QRadioButton*, const char*> sizes[] = {
        {c_.leaveSize, "1"}, {c_.half, "2"}, {c_.quarter, "3"}};
    // clicked comes only from the user or a click() call, never from setChecked, so ChooseSize at
    // start-up stores nothing.
    for (const auto& [option, stored] : sizes) {
        connect(option, &QRadioButton::clicked, this, [this, value = QString::fromLatin1(stored)] {
            settings_.SaveSetting(SettingKey::ImageSize, value);
        });
    }
    // Either output button stores both keys together, so the two stored truths match the buttons
    // after any click.
    connect(c_.toFolder, &QRadioButton::clicked, this, &OptionControls::StoreOutputChoice);
    connect(c_.besideSource, &QRadioButton::clicked, this, &OptionControls::StoreOutputChoice);
    // Typing stores every intermediate text; a pick from the list stores the picked ramp.
    connect(c_.ramp, &QComboBox::editTextChanged, this,
            [this](const QString& text) { settings_.SaveSetting(SettingKey::Ramp, text); });
    connect(c_.ramp, &QComboBox::activated, this,
            [this] { settings_.SaveSetting(SettingKey::Ramp, c_.ramp->currentText()); });
    connect(c_.folder, &QLineEdit::textChanged, this,
            [this](const QString& text) { settings_.SaveSetting(SettingKey::OutputFolder, text); });
    // toggled also fires on setChecked, so start-up's restores announce too, and one exclusive
    // switch gives two signals: one off, one on.
    for (QRadioButton* option : {c_.leaveSize, c_.half, c_.quarter, c_.toFolder, c_.besideSource})
        connect(option, &QRadioButton::toggled, this, &OptionControls::choicesChanged);
    connect(c_.ramp, &QComboBox::currentTextChanged, this, &OptionControls::choicesChanged);
    connect(c_.folder, &QLineEdit::textChanged, this, &OptionControls::choicesChanged);
}

WindowChoices OptionControls::Read() const {
    WindowChoices options;
    // With neither half nor quarter checked, reduction is left as WindowChoices gives it.
    if (c_.half->isChecked()) {
        options.reduction = Reduction::Half;
    } else if (c_.quarter->isChecked()) {
        options.reduction = Reduction::Quarter;
    }
    options.ramp = c_.ramp->currentText();
    if (c_.toFolder->isChecked()) {
        options.output = OutputChoice::Folder;
    } else if (c_.besideSource->isChecked()) {
        options.output = OutputChoice::BesideSource;
    } else {
        // Both buttons can be unchecked together because SetChosen allows it.
        options.output = OutputChoice::Neither;
    }
    options.outputFolder = c_.folder->text();
    return options;
}

// Adding an entry leaves the box's text alone, as it did in the design.
void OptionControls::AddRamp(const QString& ramp) {
    const QString text = c_.ramp->currentText();
    // Signals stay blocked until the end of the method, so neither the new item nor the restored
    // text is stored or announced.
    const QSignalBlocker quiet(c_.ramp);
    c_.ramp->addItem(ramp);
    // addItem on an empty editable box makes the item current and replaces the text; clearing the
    // index and putting the text back undoes that.
    c_.ramp->setCurrentIndex(-1);
    c_.ramp->setEditText(text);
}

void OptionControls::RestoreRamp() {
    c_.ramp->setEditText(StoredRamp(settings_));
}

QRadioButton* OptionControls::SizeButton(int choice) const {
    // Any other number, 0 or 7 alike, gives leaveSize.
    return choice == 3 ? c_.quarter : choice == 2 ? c_.half : c_.leaveSize;
}

bool OptionControls::StoredSizeIs(int choice) const {
    // With nothing stored, no choice matches.
    const std::optional<Reduction> stored = StoredReduction(settings_);
    return stored && SizeChoiceOf(*stored) == choice;
}

void OptionControls::ChooseSize(int choice) {
    SizeButton(choice)->setChecked(true);
}

void OptionControls::RestoreFolderChoice() {
    SetChosen(c_.toFolder, StoredToFolder(settings_));
}

void OptionControls::RestoreBesideChoice() {
    SetChosen(c_.besideSource, StoredBesideSource(settings_));
}

bool OptionControls::FolderChosen() const {
    return c_.toFolder->isChecked();
}

void OptionControls::EnableFolderFrame(bool enabled) {
    c_.folderFrame->setEnabled(enabled);
}

void OptionControls::RestoreOutputFolder(const QString& whenAbsent) {
    // setText emits textChanged, so the restored folder is stored back and announced.
    c_.folder->setText(StoredOutputFolder(settings_, whenAbsent));
}

// Choosing one output button takes the choice from the other; "not chosen" may leave both
// unchosen, which exclusive buttons do not allow by themselves.
void OptionControls::SetChosen(QRadioButton* option, bool chosen) {
    if (chosen) {
        option->setChecked(true);
        return;
    }
    // While auto-exclusive, a checked button refuses to be unchecked; exclusivity is restored at
    // once afterwards.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void OptionControls::StoreOutputChoice() {
    settings_.SaveSetting(SettingKey::SaveToFolder, TruthText(c_.toFolder->isChecked()));
    settings_.SaveSetting(SettingKey::SaveBesideSource, TruthText(c_.besideSource->isChecked()));
    // The folder box is usable only while output goes to a folder.
    EnableFolderFrame(c_.toFolder->isChecked());
}

void OptionControls::BrowseOutputFolder() {
    ReportingSteps steps(dialogs_, ReportLocation::BrowseOutputFolder);
    steps.Run(kReadLastFolder,
              [this] { lastFolder_ = settings_.GetSetting(SettingKey::LastFolder); });
    QString chosen;
    steps.Run(kPickFolder, [&] { chosen = BrowseForFolder(dialogs_, kPickerTitle, lastFolder_); });
    // An empty pick ends the browse: nothing is stored and the folder box keeps its text.
    if (chosen.isEmpty()) return;
    steps.Run(kStorePickedFolder,
              [&] { settings_.SaveSetting(SettingKey::LastFolderDot, chosen); });
    steps.Run(kShowPickedFolder, [&] {
        // The separator is added only when missing, so a path that already ends in it keeps a
        // single one; setText then stores and announces the folder.
        c_.folder->setText(chosen.endsWith(kSeparator) ? chosen : chosen + kSeparator);
    });
}

}  // namespace glyphcaster
