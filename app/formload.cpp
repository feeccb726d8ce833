// The window's start-up: the load step and what it calls.
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QStandardPaths>

#include "app/cursorfile.h"
#include "app/filelistview.h"
#include "app/form1.h"
#include "app/programicon.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "common/reportingsteps.h"

namespace glyphcaster {

namespace {
const QString kProductName = QStringLiteral("Glyphcaster");
const QString kListColumn = QStringLiteral("Image File(s)");
constexpr int kListColumnTwips = 7000;
const QStringList kRamps = {QStringLiteral(" .:+H#W@"), QStringLiteral("   ...:+H#W@"),
                            QStringLiteral(" #"), QStringLiteral("   #")};
constexpr int kMaxTitleLength = 40;

bool IsPlainFile(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISREG(info.st_mode);
}
}  // namespace

QString ApplicationTitleOf(const QString& productName) {
    QString title = productName;
    do {
        const qsizetype blank = title.lastIndexOf(u' ');
        if (blank < 0) break;  // a name without a blank serves whole
        title.truncate(blank);
    } while (title.size() > kMaxTitleLength);
    return title;
}

QString DesktopOrHomeFolder() {
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    return QFileInfo(desktop).isDir() ? desktop : QDir::homePath();
}

void Form1::Form_Load() {
    ReportingSteps steps(dialogs_, ReportLocation::FormLoad);
    steps.Run(100, [this] { ApplySkin(); });
    steps.Run(102, [this] {
        setWindowTitle(kProductName);
        setWindowIcon(ProgramIcon());
        applicationTitle_ = ApplicationTitleOf(kProductName);
        dialogs_.SetApplicationTitle(applicationTitle_);
    });
    const QString pointerFile = options_.programFolder + QStringLiteral("/HAND-M.CUR");
    bool hasPointerFile = false;
    steps.Run(104, [&] { hasPointerFile = FileExists(pointerFile); });
    if (hasPointerFile) {
        steps.Run(106, [&] { customPointer_ = LoadCursorFile(pointerFile); });
    }
    steps.Run(108, [this] { OccasionalSiteVisit(); });
    steps.Run(110, [this] {
        // The first look at the settings: a file that cannot be read is reported here, once.
        if (!settings_.loadFailure().isEmpty()) throw Failure(settings_.loadFailure());
        if (settings_.GetSetting(SettingKey::Snapshot).isEmpty()) {
            RecordSampleFiles(settings_, options_.programFolder);
        } else {
            RecordSampleFilesAgainIfMoved(settings_, options_.programFolder);
        }
    });
    steps.Run(130, [this] {
        if (settings_.GetSetting(SettingKey::Snapshot).isEmpty())
            RecordSampleFiles(settings_, options_.programFolder);
    });
    steps.Run(132, [this] { fileList_.SetColumnTitle(kListColumn); });
    steps.Run(134, [this] { ListView1->setColumnWidth(0, TwipsToPixels(kListColumnTwips)); });
    // Adding entries to the list leaves the box's text alone, as it did in the design.
    for (int i = 0; i < kRamps.size(); ++i) {
        steps.Run(136 + 2 * i, [this, i] {
            const QString text = Combo1->currentText();
            const QSignalBlocker quiet(Combo1);
            Combo1->addItem(kRamps.at(i));
            Combo1->setCurrentIndex(-1);
            Combo1->setEditText(text);
        });
    }
    steps.Run(144, [this] { Combo1->setEditText(settings_.GetSetting(SettingKey::Combo)); });
    RestoreOptions(steps);
    steps.Run(168, [this] {
        const QString desktop =
            options_.desktopFolder ? options_.desktopFolder() : DesktopOrHomeFolder();
        if (desktop.isEmpty()) throw Failure(QStringLiteral("The desktop folder cannot be found."));
        Text1->setText(settings_.GetSetting(SettingKey::OutputFolder, desktop + kSeparator));
    });
}

void Form1::RestoreOptions(ReportingSteps& steps) {
    const struct {
        int label;
        const char* stored;
        QRadioButton* option;
    } sizes[] = {{146, "1", Option1}, {150, "2", Option2}, {154, "3", Option3}};
    for (const auto& size : sizes) {
        bool matches = false;
        steps.Run(size.label, [&] {
            matches = settings_.GetSetting(SettingKey::Option) == QLatin1String(size.stored);
        });
        if (matches) {
            steps.Run(size.label + 2, [&] { size.option->setChecked(true); });
            break;
        }
    }
    steps.Run(158, [this] {
        SetOptionChosen(Option4, TextToTruth(settings_.GetSetting(SettingKey::Option4)));
    });
    steps.Run(160, [this] {
        SetOptionChosen(Option5, TextToTruth(settings_.GetSetting(SettingKey::Option5)));
    });
    bool folderChosen = false;
    steps.Run(162, [&] { folderChosen = Option4->isChecked(); });
    steps.Run(folderChosen ? 164 : 166, [&] { Frame4->setEnabled(folderChosen); });
}

// Choosing one output button takes the choice from the other; "not chosen" may leave both
// unchosen, which exclusive buttons do not allow by themselves.
void Form1::SetOptionChosen(QRadioButton* option, bool chosen) {
    if (chosen) {
        option->setChecked(true);
        return;
    }
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

// The optional skin beside the program: when "x/o.cjs" is a plain file, the window, its frames
// and its option buttons take the button-face colour and the file is applied as a style sheet.
void Form1::ApplySkin() {
    const QString skin = options_.programFolder + QStringLiteral("/x/o.cjs");
    if (!IsPlainFile(skin)) return;
    const QPalette theme = QApplication::palette();
    const QColor buttonFace = theme.color(QPalette::Active, QPalette::Button);
    const QColor buttonText = theme.color(QPalette::Active, QPalette::ButtonText);
    SetFrameBackground(buttonFace, buttonText);
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(
            QStringLiteral("Cannot read the skin \"%1\": %2").arg(skin, file.errorString()));
    SetFrameBackground(buttonFace, buttonText,
                       QStringLiteral("\n") + QString::fromUtf8(file.readAll()));
}

// Now and then (one start in a hundred) the maker's site opens in the browser.
void Form1::OccasionalSiteVisit() {
    const int draw = options_.drawOneToHundred
                         ? options_.drawOneToHundred()
                         : static_cast<int>(QRandomGenerator::global()->bounded(1, 101));
    if (draw == 7 && !options_.siteUrl.isEmpty()) options_.openUrl(QUrl(options_.siteUrl));
}

}  // namespace glyphcaster
