// The window around the design's client area: its menu bar, its items, and the run's notice.
#include "app/window/mainwindow.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QLayout>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>

#include <functional>

#include "app/desktop/runnotice.h"
#include "app/window/adjustpicture.h"
#include "app/window/entryactions.h"
#include "art/symbols.h"
#include "buildconfig.h"
#include "convert/formats.h"
#include "convert/picturework.h"
#include "convert/storedchoices.h"
#include "filelist/filelistmodel.h"

namespace glyphcaster {

namespace {
// A menu item that does what a button of the client area does, by clicking it: the same command,
// refused in the same states (a disabled button's item is disabled with it).
QAction* ItemForButton(QMenu* menu, const QString& text, QPushButton* button) {
    QAction* item = menu->addAction(text, button, &QPushButton::click);
    item->setEnabled(button->isEnabled());
    QObject::connect(menu, &QMenu::aboutToShow, item,
                     [item, button] { item->setEnabled(button->isEnabled()); });
    return item;
}
}  // namespace

MainWindow::MainWindow(Dialogs& dialogs, SettingsStore& settings, const Form1Options& options)
    : dialogs_(dialogs),
      settings_(settings),
      // Made inside the window from the start: moving a finished client area in would re-resolve
      // the fonts, palettes and styles of all its controls (a tenth of the start-up).
      form_(new Form1(dialogs, settings, options, this)) {
    setObjectName(QStringLiteral("MainWindow"));
    // The design's window keeps its size: no maximize button, as on its own.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setCentralWidget(form_);
    BuildFileMenu();
    BuildConvertMenu();
    BuildOptionsMenu();
    BuildHelpMenu();
    // The client area keeps its fixed size; the window adds the menu bar's height only.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    setWindowTitle(form_->windowTitle());
    connect(form_, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
    connect(form_, &QWidget::windowIconChanged, this, &QWidget::setWindowIcon);
    // A word on the desktop when a run ends unseen or after a long while. The session bus is
    // reached only when the first run starts, so start-up never waits for it.
    ConversionJob& job = form_->conversionJob();
    connect(&job, &ConversionJob::busyChanged, this, [this](bool busy) {
        if (!notice_) {
            notice_ = new RunNotice(
                *this, [this](const QString& folder) { form_->OpenFolder(folder); },
                QDBusConnection::sessionBus(), this);
            connect(&form_->conversionJob(), &ConversionJob::written, this, [this] {
                notice_->PictureWritten();
                runFolder_ = form_->ChosenOutputFolder();  // as the run read it for this picture
            });
        }
        if (busy) {
            runFolder_ = form_->ChosenOutputFolder();
            runAdjusted_ = AdjustmentsInWords(StoredAdjustments(settings_));
            notice_->RunStarted(form_->fileList().Count());
        } else {
            notice_->RunEnded(runFolder_, runAdjusted_);
        }
    });
    if (const QScreen* screen = this->screen())
        form_->FitToScreen(
            screen->availableGeometry().adjusted(0, menuBar()->sizeHint().height(), 0, 0));
}

// Closing the window is closing the client area: a run is abandoned, the preview closed.
void MainWindow::closeEvent(QCloseEvent* event) {
    if (form_->close()) {
        event->accept();
    } else {
        event->ignore();
    }
}

void MainWindow::BuildFileMenu() {
    const Form1Controls& ui = form_->controls();
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    ItemForButton(file, QStringLiteral("&Add Image Files…"), ui.PushButton1);
    ItemForButton(file, QStringLiteral("Add All Files in &Folder…"), ui.PushButton3);
    ItemForButton(file, QStringLiteral("Load &Sample/Example Files"), ui.PushButton4);
    ItemForButton(file, QStringLiteral("&Clear List"), ui.PushButton5);
    file->addSeparator();
    file->addAction(QStringLiteral("Open &Output Folder"), form_, &Form1::OpenOutputFolder);
    file->addSeparator();
    QAction* quit = file->addAction(QStringLiteral("&Quit"), this, &QWidget::close);
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::WindowShortcut);
}

void MainWindow::BuildConvertMenu() {
    const Form1Controls& ui = form_->controls();
    QMenu* convert = menuBar()->addMenu(QStringLiteral("&Convert"));
    ItemForButton(convert, QStringLiteral("&Start Converting"), ui.PushButton2);
    // Esc stops a run wherever the focus is in the window: the item's own shortcut (a reader
    // announces "Stop", with Esc as its key). Space previews on the list only, where it belongs
    // to the list: the item names no key (Help does).
    QAction* stop = convert->addAction(QStringLiteral("S&top"), this,
                                       [this] { form_->conversionJob().Stop(); });
    stop->setShortcut(QKeySequence(Qt::Key_Escape));
    stop->setShortcutContext(Qt::WindowShortcut);
    addAction(stop);
    connect(convert, &QMenu::aboutToShow, stop,
            [this, stop] { stop->setEnabled(form_->conversionJob().running()); });
    convert->addAction(QStringLiteral("&Preview"), this,
                       [this] { form_->entryActions().PreviewCurrent(); });
}

namespace {
// One checkable item per choice in menu, captioned from the choice's table, as one group: picking
// an item runs chosen with its choice.
template <typename Choice>
QActionGroup* AddChoiceItems(QMenu* menu, const QList<Choice>& choices, QObject* owner,
                             const std::function<void(Choice)>& chosen) {
    auto* group = new QActionGroup(owner);
    for (const Choice choice : choices) {
        QAction* item = menu->addAction(QString::fromUtf8(FactsOf(choice).menuCaption), owner,
                                        [chosen, choice] { chosen(choice); });
        item->setCheckable(true);
        item->setData(int(choice));
        group->addAction(item);
    }
    return group;
}

// The group's item of this choice checked.
template <typename Choice>
void CheckChoice(QActionGroup* group, Choice choice) {
    for (QAction* item : group->actions()) item->setChecked(item->data().toInt() == int(choice));
}
}  // namespace

void MainWindow::BuildOptionsMenu() {
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Options"));
    textWidth_ =
        menu->addAction(QStringLiteral("Text &Width…"), this, &MainWindow::ChooseTextWidth);
    formats_ =
        AddChoiceItems<OutputFormat>(menu->addMenu(QStringLiteral("Result &Format")), AllFormats(),
                                     this, [this](OutputFormat choice) { ChooseFormat(choice); });
    BuildDrawingMenus(menu);
    adjust_ = menu->addAction(QStringLiteral("&Adjust Picture…"), this, &MainWindow::AdjustPicture);
    resetAdjustments_ =
        menu->addAction(QStringLiteral("&Reset Adjustments"), this, &MainWindow::ResetAdjustments);
    keepFolders_ = menu->addAction(QStringLiteral("&Keep Folders"), this, [this] {
        StoreKeepFolders(settings_, keepFolders_->isChecked());
    });
    keepFolders_->setCheckable(true);
    collectFailures_ = menu->addAction(QStringLiteral("&Collect Failures"), this, [this] {
        StoreCollectFailures(settings_, collectFailures_->isChecked());
    });
    collectFailures_->setCheckable(true);
    // The stored choices may change under the menu (another window, an edited file).
    connect(menu, &QMenu::aboutToShow, this, &MainWindow::ShowOptionsAsStored);
    ShowOptionsAsStored();
}

// Options > Symbols and Dithering: what each character is chosen by, and how tones between the
// characters' own are made; each item's caption from the choice's table.
void MainWindow::BuildDrawingMenus(QMenu* options) {
    QMenu* symbols = options->addMenu(QStringLiteral("&Symbols"));
    symbols_ = AddChoiceItems<Symbols>(symbols, AllSymbols(), this, [this](Symbols choice) {
        StoreSymbols(settings_, choice);
        form_->entryActions().FollowChoices();
    });
    symbols->addSeparator();
    shapesFromRamp_ =
        symbols->addAction(QStringLiteral("Shapes From the Ramp's &Characters"), this, [this] {
            StoreShapeSet(settings_,
                          shapesFromRamp_->isChecked() ? ShapeSet::Ramp : ShapeSet::Ascii);
            form_->entryActions().FollowChoices();
        });
    shapesFromRamp_->setCheckable(true);
    dithering_ = options->addMenu(QStringLiteral("&Dithering"));
    dithers_ = AddChoiceItems<Dither>(dithering_, AllDithers(), this, [this](Dither choice) {
        StoreDither(settings_, choice);
        form_->entryActions().FollowChoices();
    });
}

namespace {
// At one character per pixel, symbols drawn in parts take one part per pixel across: the item
// says how many pixels each character then covers.
QString TextWidthItem(const TextWidth& width, Symbols symbols) {
    switch (width.kind) {
        case TextWidth::Kind::Columns:
            return QStringLiteral("Text &Width… (%1 characters)").arg(width.columns);
        case TextWidth::Kind::PerPixel:
            if (const CellGrid grid = CellGridOf(symbols, 1.0); !grid.skipsFirstRowAndColumn)
                return QStringLiteral("Text &Width… (%1 pixels per character)")
                    .arg(grid.partsAcross);
            return QStringLiteral("Text &Width… (one character per pixel)");
        case TextWidth::Kind::Default:
            break;
    }
    return QStringLiteral("Text &Width… (default)");
}

// Adjustments left on change every result: the item says which, as Text Width says its own.
QString AdjustPictureItem(const Adjustments& adjustments) {
    const QString words = AdjustmentsInWords(adjustments);
    return QStringLiteral("&Adjust Picture… (%1)")
        .arg(words.isEmpty() ? QStringLiteral("none") : words);
}
}  // namespace

void MainWindow::ShowOptionsAsStored() {
    const OptionsMenuChoices choices = StoredOptionsMenuChoices(settings_);
    textWidth_->setText(TextWidthItem(choices.width, choices.symbols));
    adjust_->setText(AdjustPictureItem(choices.adjustments));
    resetAdjustments_->setEnabled(!AdjustmentKeysAtDefaults(settings_));
    CheckChoice(formats_, choices.format);
    collectFailures_->setChecked(choices.collectFailures);
    keepFolders_->setChecked(choices.keepFolders);
    CheckChoice(symbols_, choices.symbols);
    CheckChoice(dithers_, choices.dither);
    ShowWhetherDitheringApplies(choices);
    shapesFromRamp_->setChecked(choices.shapeSet == ShapeSet::Ramp);
}

// Art of two colours a cell (shapes, blocks and braille in pages and ANSI text) takes no
// dithering: the menu says so and takes no choice then.
void MainWindow::ShowWhetherDitheringApplies(const OptionsMenuChoices& choices) {
    ConversionOptions drawn;
    drawn.format = choices.format;
    drawn.symbols = choices.symbols;
    const bool applies = TakesDithering(DrawingStyleOf(drawn));
    // The way's name as its menu item starts: "&Blocks (2 x 2 per character)" gives "Blocks".
    const QString way =
        QString::fromLatin1(FactsOf(choices.symbols).menuCaption).section(u' ', 0, 0).remove(u'&');
    dithering_->setTitle(
        applies ? QStringLiteral("&Dithering")
                : QStringLiteral("&Dithering (none for %1 in HTML and ANSI)").arg(way));
    dithering_->menuAction()->setEnabled(applies);
}

void MainWindow::ChooseTextWidth() {
    const std::optional<TextWidth> width =
        dialogs_.AskTextWidth(StoredTextWidth(settings_), kMaxTextWidth);
    if (!width) return;
    StoreTextWidth(settings_, *width);
    ShowOptionsAsStored();
    form_->entryActions().FollowChoices();
}

// A window of its own, not modal: the preview follows each change as it is made.
void MainWindow::AdjustPicture() {
    if (!adjustPicture_) {
        adjustPicture_ = new AdjustPictureDialog(settings_, this);
        connect(adjustPicture_, &AdjustPictureDialog::adjusted, this, [this] {
            ShowOptionsAsStored();
            form_->entryActions().FollowChoices();
        });
    }
    adjustPicture_->ShowStored();
    adjustPicture_->show();
    adjustPicture_->raise();
    adjustPicture_->activateWindow();
}

// Every adjustment back to its default, and any value the file held that no adjustment can have
// taken out of it: the art is the picture's own tones again.
void MainWindow::ResetAdjustments() {
    StoreAdjustments(settings_, Adjustments());
    if (adjustPicture_) adjustPicture_->ShowStored();
    ShowOptionsAsStored();
    form_->entryActions().FollowChoices();
}

void MainWindow::ChooseFormat(OutputFormat format) {
    StoreFormat(settings_, format);
    // At the default width the format decides the width too.
    form_->entryActions().FollowChoices();
}

void MainWindow::BuildHelpMenu() {
    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->addAction(QStringLiteral("&Keyboard Shortcuts"), this,
                    &MainWindow::ShowKeyboardShortcuts);
    help->addAction(QStringLiteral("&About Glyphcaster"), this, &MainWindow::ShowAbout);
}

void MainWindow::ShowKeyboardShortcuts() {
    MessageRequest request{QStringLiteral("Keyboard Shortcuts"),
                           QStringLiteral("Keys of the Glyphcaster window:"), MessageIcon::None,
                           MessageButtons::Ok};
    request.details = QStringLiteral(
        "Tab, Shift+Tab\tfrom control to control; into a group at its chosen button\n"
        "Arrow keys\twithin a group, and through the list\n"
        "Space, Return\tpress the focused button; on the list, preview the picture\n"
        "Delete\tremove the selected picture from the list\n"
        "Menu key, Shift+F10\tthe list's menu for the selected picture\n"
        "Esc\tstop a run after the picture being written\n"
        "Alt+letter\topen the menu of that underlined letter\n"
        "Ctrl+Q\tquit\n"
        "\n"
        "In the preview:\n"
        "Ctrl+plus, Ctrl+minus, Ctrl+0\tlarger, smaller, reset the characters\n"
        "Ctrl+C\tcopy the art as text\n"
        "Esc\tclose the preview");
    dialogs_.ShowMessage(request);
}

void MainWindow::ShowAbout() {
    dialogs_.ShowMessage({QStringLiteral("About Glyphcaster"),
                          QStringLiteral("Glyphcaster %1\n\n"
                                         "Turns pictures into text art, one file per picture.\n\n"
                                         "Free software under the Expat (MIT) licence: see "
                                         "/usr/share/doc/glyphcaster/copyright.")
                              .arg(QString::fromLatin1(buildconfig::kVersion)),
                          MessageIcon::None, MessageButtons::Ok});
}

}  // namespace glyphcaster
