#pragma once

#include <QObject>
#include <QString>

#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "convert/runchoices.h"

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace glyphcaster {

// The option controls: the size choice, the ramp box, and the output choice with its folder box
// and browse button. They are the live state of the conversion: every change is stored the
// moment it happens, start-up puts the stored choices back, and a run reads them as a value.
class OptionControls : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QRadioButton* leaveSize = nullptr;     // Option1
        QRadioButton* half = nullptr;          // Option2
        QRadioButton* quarter = nullptr;       // Option3
        QComboBox* ramp = nullptr;             // Combo1
        QRadioButton* toFolder = nullptr;      // Option4
        QRadioButton* besideSource = nullptr;  // Option5
        QGroupBox* folderFrame = nullptr;      // Frame4
        QLineEdit* folder = nullptr;           // Text1
    };

    // lastFolder is the program-wide last-folder text the add-folder command shares.
    OptionControls(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                   QString& lastFolder, QObject* parent = nullptr);

    // The choices as they stand (the Options menu's are not theirs: left at their defaults).
    WindowChoices Read() const;

    // Start-up's pieces, each one labelled statement of it.
    void AddRamp(const QString& ramp);
    void RestoreRamp();
    // The size choice stored under "Option" compared as text with "1", "2" or "3".
    bool StoredSizeIs(int choice) const;
    void ChooseSize(int choice);
    void RestoreFolderChoice();
    void RestoreBesideChoice();
    bool FolderChosen() const;
    void EnableFolderFrame(bool enabled);
    void RestoreOutputFolder(const QString& whenAbsent);

    // "...": picks the output folder, starting where the add-folder command last was.
    void BrowseOutputFolder();

signals:
    // A choice changed, by the user or by start-up: Read() gives the new ones.
    void choicesChanged();

private:
    void ConnectHandlers();
    void StoreOutputChoice();
    void SetChosen(QRadioButton* option, bool chosen);
    QRadioButton* SizeButton(int choice) const;

    Controls c_;
    SettingsStore& settings_;
    Dialogs& dialogs_;
    QString& lastFolder_;
};

}  // namespace glyphcaster
