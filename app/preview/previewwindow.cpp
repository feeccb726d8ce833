// The preview window: tools, views, zoom, colours, saving and copying what it shows.
#include "app/preview/previewwindow.h"

#include <QActionGroup>
#include <QBuffer>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageWriter>
#include <QLabel>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "app/access/accessibility.h"
#include "app/preview/glyphview.h"
#include "common/failure.h"
#include "common/fileops.h"
#include "common/offthread.h"
#include "common/outcome.h"
#include "common/paths.h"
#include "common/printabletext.h"
#include "convert/exporters.h"
#include "convert/formats.h"
#include "convert/outputnaming.h"
#include "convert/storedchoices.h"

namespace glyphcaster {

namespace {
constexpr int kResizeSettleMs = 120;
constexpr qreal kZoomFactor = 1.25;
// A PNG of the art drawn larger than this many pixels would take gigabytes.
constexpr qint64 kMaxPngPixels = 150'000'000;
const QSize kFirstSize(900, 640);
const QString kNoPicture = QStringLiteral("No picture: the list no longer holds it.");
const QString kArtTooLarge =
    QStringLiteral("The art is too large to draw at this size. Zoom out or choose Fit.");

QAction* Choice(const QString& caption, QActionGroup& group) {
    QAction* action = group.addAction(caption);
    action->setCheckable(true);
    return action;
}

QString TextWithLineFeeds(const QByteArray& text) {
    return QString::fromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}
}  // namespace

PreviewWindow::PreviewWindow(Dialogs& dialogs, SettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Window), dialogs_(dialogs), settings_(settings) {
    InstallAccessibility();
    InstallArtAccessibility();
    setObjectName(QStringLiteral("PreviewWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    BuildControls();
    resizeSettles_.setSingleShot(true);
    resizeSettles_.setInterval(kResizeSettleMs);
    connect(&resizeSettles_, &QTimer::timeout, this, [this] {
        if (view_ == View::Fit) Render();
    });
    connect(&renderer_, &PreviewRenderer::rendered, this, &PreviewWindow::OnRendered);
    RestoreRemembered();
}

PreviewWindow::~PreviewWindow() = default;

// A tool bar rather than a row of buttons: on a narrow window its last tools fold into a menu,
// so the window can be made as small as the user likes.
void PreviewWindow::BuildControls() {
    auto* tools = new QToolBar(this);
    tools->setObjectName(QStringLiteral("PreviewTools"));
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tools_ = tools;
    auto* views = new QActionGroup(this);
    auto* colours = new QActionGroup(this);
    MakeViewAndColourChoices(*views, *colours);
    tools->addActions(views->actions());
    tools->addSeparator();
    AddZoomTools(*tools);
    tools->addSeparator();
    tools->addActions(colours->actions());
    tools->addSeparator();
    AddSaveTools(*tools);
    for (QAction* action : tools->actions()) action->setShortcutContext(Qt::WindowShortcut);
    // The tools are reached with Tab too, and Escape closes the window, as in any viewer.
    for (QToolButton* button : tools->findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::TabFocus);
    // The button that shows the tools a narrow window folds away has only an arrow to show.
    if (auto* more = tools->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        more->setAccessibleName(QStringLiteral("More Tools"));
        more->setToolTip(QStringLiteral("The tools the window is too narrow to show"));
    }
    QAction* close = new QAction(this);
    close->setShortcut(QKeySequence::Cancel);
    connect(close, &QAction::triggered, this, &QWidget::close);
    addAction(close);

    LayOut(BuildArtAndStatus());
    connect(fitAction_, &QAction::triggered, this, [this] { SetView(View::Fit); });
    connect(actualAction_, &QAction::triggered, this, [this] { SetView(View::Actual); });
    connect(colourAction_, &QAction::triggered, this, [this] { SetColoured(true); });
    connect(monochromeAction_, &QAction::triggered, this, [this] { SetColoured(false); });
    connect(backgroundAction_, &QAction::triggered, this, [this] { SetColoured(true, true); });
    connect(glyphs_, &GlyphView::zoomRequested, this, &PreviewWindow::Zoom);
    fitPoints_ = actualPoints_ = glyphs_->pointSize();
}

// Fit and Actual, and the three ways the colours are shown: each a choice of its group.
void PreviewWindow::MakeViewAndColourChoices(QActionGroup& views, QActionGroup& colours) {
    fitAction_ = Choice(QStringLiteral("Fit"), views);
    actualAction_ = Choice(QStringLiteral("Actual"), views);
    fitAction_->setToolTip(QStringLiteral(
        "The whole picture in the window, its proportions kept with the characters'"));
    // True whatever the Text Width: one character per pixel, or some columns.
    actualAction_->setToolTip(
        QStringLiteral("The result itself, as the run writes it (Ctrl + wheel zooms)"));
    colourAction_ = Choice(QStringLiteral("Coloured"), colours);
    colourAction_->setToolTip(QStringLiteral("Each character in its pixel's colour"));
    monochromeAction_ = Choice(QStringLiteral("Monochrome"), colours);
    monochromeAction_->setToolTip(QStringLiteral("Black on white, as the text file shows"));
    backgroundAction_ = Choice(QStringLiteral("Dark Background"), colours);
    backgroundAction_->setToolTip(
        QStringLiteral("Each character on its pixel's colour, for dark terminals and pages"));
}

void PreviewWindow::AddZoomTools(QToolBar& tools) {
    QAction* zoomOut = tools.addAction(QStringLiteral("Zoom Out"), this, [this] { Zoom(-1); });
    QAction* zoomIn = tools.addAction(QStringLiteral("Zoom In"), this, [this] { Zoom(1); });
    // Tool tips are what a reader gives as the description: each says more than the name.
    zoomOut->setToolTip(QStringLiteral("Smaller characters (Ctrl + minus)"));
    zoomIn->setToolTip(QStringLiteral("Larger characters (Ctrl + plus)"));
    // Ctrl + "+" (also unshifted, as "="), Ctrl + "-", wherever the focus is in the window.
    zoomIn->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    zoomOut->setShortcuts(QKeySequence::ZoomOut);
    QAction* zoomReset = new QAction(QStringLiteral("Reset Zoom"), this);
    zoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    zoomReset->setShortcutContext(Qt::WindowShortcut);
    connect(zoomReset, &QAction::triggered, this, &PreviewWindow::ResetZoom);
    addAction(zoomReset);
}

void PreviewWindow::AddSaveTools(QToolBar& tools) {
    tools.addAction(QStringLiteral("Save as Text…"), this, &PreviewWindow::SaveAsText)
        ->setToolTip(QStringLiteral("Save the art as plain text, as a text result holds it"));
    tools.addAction(QStringLiteral("Save as HTML…"), this, &PreviewWindow::SaveAsHtml)
        ->setToolTip(QStringLiteral("Save the art as shown, coloured, as a web page"));
    tools.addAction(QStringLiteral("Save as PNG…"), this, &PreviewWindow::SaveAsPng)
        ->setToolTip(QStringLiteral("Save the art as shown, as a picture"));
    QAction* copy = tools.addAction(QStringLiteral("Copy"), this, &PreviewWindow::CopyText);
    copy->setToolTip(QStringLiteral("Copy the art as shown, as text (Ctrl + C)"));
    copy->setShortcuts(QKeySequence::Copy);
}

// The art, the status below it and the run's Symbols beside the status; the Symbols' label.
QLabel* PreviewWindow::BuildArtAndStatus() {
    glyphs_ = new GlyphView(this);
    glyphs_->setObjectName(QStringLiteral("GlyphView"));
    glyphs_->setAccessibleName(QStringLiteral("Text art"));
    // The window opens on the art, which the keys scroll and a reader reads; the tools follow
    // it with Tab.
    glyphs_->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(glyphs_);
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("PreviewStatus"));
    // The run's Symbols, beside the status: changing them here changes them for the run too, as
    // Options > Symbols does, and the art follows at once.
    symbols_ = new QComboBox(this);
    symbols_->setObjectName(QStringLiteral("PreviewSymbols"));
    for (const Symbols choice : AllSymbols())
        symbols_->addItem(QString::fromUtf8(FactsOf(choice).menuCaption).remove(u'&'), int(choice));
    symbols_->setToolTip(QStringLiteral("What each character is chosen by, for the run too"));
    // A long status may not keep the window from being narrow.
    status_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* symbolsLabel = new QLabel(QStringLiteral("&Symbols:"), this);
    symbolsLabel->setBuddy(symbols_);
    connect(symbols_, &QComboBox::activated, this, [this](int index) {
        const auto chosen = Symbols(symbols_->itemData(index).toInt());
        StoreSymbols(settings_, chosen);
        ConversionOptions choices = choices_;
        choices.symbols = chosen;
        FollowChoices(choices);
    });
    return symbolsLabel;
}

void PreviewWindow::LayOut(QLabel* symbolsLabel) {
    auto* bottom = new QHBoxLayout;
    bottom->setContentsMargins(8, 0, 8, 0);
    bottom->addWidget(status_, 1);
    bottom->addWidget(symbolsLabel);
    bottom->addWidget(symbols_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(tools_);
    layout->addWidget(glyphs_, 1);
    layout->addLayout(bottom);
    // Tab goes from the art through the tools, in their order, to the Symbols and back.
    QWidget* previous = glyphs_;
    for (QAction* action : tools_->actions())
        if (QWidget* button = tools_->widgetForAction(action);
            button && button->focusPolicy() != Qt::NoFocus) {
            setTabOrder(previous, button);
            previous = button;
        }
    setTabOrder(previous, symbols_);
}

void PreviewWindow::ShowPicture(const QString& source, const ConversionOptions& choices) {
    source_ = source;
    lastRequest_.reset();  // the file may have changed since it was last shown
    choices_ = choices;
    ShowSymbols();
    setWindowTitle(QStringLiteral("Preview — %1").arg(ShownName()));
    Render();
}

void PreviewWindow::ShowNoPicture() {
    source_.clear();
    lastRequest_.reset();
    pictureSize_ = QSize();
    text_.clear();
    glyphs_->SetDocument({});
    glyphs_->SetMessage(kNoPicture);
    status_->setText(kNoPicture);
    setWindowTitle(QStringLiteral("Preview"));
    emit shown();
}

// The picture's file name as the list shows names: a newline or a tab in it is written out, so
// the title and the status stay one line.
QString PreviewWindow::ShownName() const {
    return PrintableText(FileNameOf(source_));
}

// The name, and the adjusted tones when there are any: they change every result.
QString PreviewWindow::StatusName() const {
    const QString adjusted = AdjustmentsInWords(choices_.adjustments);
    return adjusted.isEmpty() ? ShownName()
                              : QStringLiteral("%1 (adjusted: %2)").arg(ShownName(), adjusted);
}

void PreviewWindow::FollowChoices(const ConversionOptions& choices) {
    if (DrawingChoicesOf(choices) == DrawingChoicesOf(choices_)) return;
    choices_ = choices;
    ShowSymbols();
    if (!source_.isEmpty()) Render();
}

void PreviewWindow::ShowSymbols() {
    symbols_->setCurrentIndex(symbols_->findData(int(choices_.symbols)));
}

void PreviewWindow::SetView(View view) {
    view_ = view;
    (view == View::Fit ? fitAction_ : actualAction_)->setChecked(true);
    glyphs_->SetPointSize(view == View::Fit ? fitPoints_ : actualPoints_);
    Render();
}

void PreviewWindow::SetColoured(bool coloured, bool background) {
    (background ? backgroundAction_
     : coloured ? colourAction_
                : monochromeAction_)
        ->setChecked(true);
    glyphs_->SetColoured(coloured);
    glyphs_->SetBackground(background);
    Render();
}

PreviewColours PreviewWindow::ShownColours() const {
    if (glyphs_->background()) return PreviewColours::OnTheirColour;
    return glyphs_->coloured() ? PreviewColours::Coloured : PreviewColours::Monochrome;
}

void PreviewWindow::Render() {
    if (source_.isEmpty()) return;
    PreviewRequest request;
    request.source = source_;
    request.drawing = DrawingChoicesOf(choices_);
    request.colours = ShownColours();
    if (view_ == View::Fit) {
        // The whole picture in sight once its shape is known; until then, the width.
        const QSize cell = glyphs_->cellSize();
        const QSize room = FitRoom();
        request.columns = pictureSize_.isEmpty()
                              ? FitColumnsAndRows({1, 1}, room.width(), cell).width()
                              : FitWholeColumnsAndRows(pictureSize_, room, cell).width();
        request.cellRatio = CellRatio(cell);
    }
    // A resize that keeps the columns, or choices that change nothing drawn, draw nothing anew.
    if (lastRequest_ && *lastRequest_ == request) return;
    lastRequest_ = request;
    status_->setText(QStringLiteral("%1 — drawing…").arg(StatusName()));
    renderer_.Request(request);
}

void PreviewWindow::OnRendered(const PreviewResult& result) {
    // Drawn for a picture the window no longer shows (the list was cleared meanwhile).
    if (source_.isEmpty()) return;
    if (!result.coloured) {
        glyphs_->SetDocument({});
        text_.clear();
        glyphs_->SetMessage(result.coloured.failure());
        status_->setText(StatusName());
    } else {
        const QSize cellBefore = glyphs_->cellSize();
        glyphs_->SetDocument(result.coloured.value());
        text_ = result.text;
        // Characters of two columns make cells twice as wide: Fit takes half as many.
        if (glyphs_->cellSize() != cellBefore) lastRequest_.reset();
        // In Fit both sizes: what is shown, and the result a run writes.
        const QSize written = result.resultSize;
        status_->setText(view_ == View::Fit ? QStringLiteral("%1 — fit %2 × %3 of %4 × %5")
                                                  .arg(StatusName())
                                                  .arg(glyphs_->columns())
                                                  .arg(glyphs_->rows())
                                                  .arg(written.width())
                                                  .arg(written.height())
                                            : QStringLiteral("%1 — %2 columns × %3 rows")
                                                  .arg(StatusName())
                                                  .arg(glyphs_->columns())
                                                  .arg(glyphs_->rows()));
    }
    const bool shapeLearnt = result.pictureSize != pictureSize_ || !lastRequest_;
    pictureSize_ = result.pictureSize;
    emit shown();
    if (view_ == View::Fit && shapeLearnt) Render();  // now the whole picture in sight
}

QSize PreviewWindow::FitRoom() const {
    return glyphs_->maximumViewportSize();
}

// Zoom is Actual's: Fit always shows the whole picture at the characters' ordinary size.
void PreviewWindow::Zoom(int steps) {
    if (view_ == View::Fit) return;
    actualPoints_ *= std::pow(kZoomFactor, steps);
    glyphs_->SetPointSize(actualPoints_);
}

void PreviewWindow::ResetZoom() {
    actualPoints_ = fitPoints_;
    if (view_ == View::Actual) glyphs_->SetPointSize(actualPoints_);
}

void PreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!placed_) KeepInsideTheScreen();
    placed_ = true;
    glyphs_->setFocus(Qt::ActiveWindowFocusReason);
}

// Inside the screen's free area, title bar included, however it was placed or remembered.
void PreviewWindow::KeepInsideTheScreen() {
    const QScreen* shownOn = screen();
    if (!shownOn) return;
    const QRect free = shownOn->availableGeometry();
    QRect frame = frameGeometry();
    // Before the window manager has framed it, its frame is its inside: room for a title bar.
    const int titleBar = frame == geometry() ? 32 : 0;
    const QSize inside(qMin(width(), free.width() - (frame.width() - width())),
                       qMin(height(), free.height() - (frame.height() - height()) - titleBar));
    if (inside != size()) resize(inside);
    frame = frameGeometry();
    const int x = qBound(free.left(), frame.left(), free.right() - frame.width() + 1);
    const int y = qBound(free.top(), frame.top(), free.bottom() - frame.height() - titleBar + 1);
    if (QPoint(x, y) != frame.topLeft()) move(x, y);
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    resizeSettles_.start();
}

void PreviewWindow::SaveAs(OutputFormat format,
                           const std::function<std::function<QByteArray()>()>& prepare) {
    const FormatFacts& facts = FactsOf(format);
    SaveAs(QLatin1String(facts.saveCaption), QLatin1String(facts.extension),
           QLatin1String(facts.saveFilter), prepare);
}

// The file is made and written on a thread of its own: a page of millions of characters takes
// seconds, which the window does not wait for. The art is taken as it is when the name is chosen.
void PreviewWindow::SaveAs(const QString& title, const QString& suffix, const QString& filter,
                           const std::function<std::function<QByteArray()>()>& prepare) {
    if (glyphs_->rows() == 0 || saving_) return;
    // Never the name the run writes its result to: the art saved is the one shown.
    const QString suggested = FolderOf(source_) + StripExtension(FileNameOf(source_)) +
                              QStringLiteral(" (%1 columns)").arg(glyphs_->columns()) + suffix;
    const QString path = dialogs_.ChooseSaveFile(title, suggested, filter);
    if (path.isEmpty()) return;
    const Outcome<std::function<QByteArray()>> bytes = Attempt(prepare);
    if (!bytes) {
        dialogs_.ShowMessage(
            {QString(), bytes.failure(), MessageIcon::Warning, MessageButtons::Ok});
        return;
    }
    saving_ = true;
    const QString shownBefore = status_->text();
    status_->setText(QStringLiteral("Saving \"%1\"…").arg(FileNameOf(path)));
    auto saved = [this, shownBefore](const Outcome<void>& saved) {
        saving_ = false;
        status_->setText(shownBefore);
        if (!saved)
            dialogs_.ShowMessage(
                {QString(), saved.failure(), MessageIcon::Warning, MessageButtons::Ok});
        emit shown();
    };
    const bool started = RunThenDeliver(
        savers_, this,
        [bytes = bytes.value(), path] {
            return Attempt([&] { ReplaceFileContents(bytes(), path, Durability::Synced); });
        },
        AlwaysWanted, saved);
    if (!started) saved(Outcome<void>::Failed(savers_.failure()));
}

void PreviewWindow::SaveAsText() {
    SaveAs(OutputFormat::Text, [this] { return [text = text_] { return text; }; });
}

void PreviewWindow::SaveAsHtml() {
    SaveAs(OutputFormat::Html, [this] {
        ResultStyle style;
        style.format = OutputFormat::Html;
        style.background = glyphs_->background();  // what is shown
        return [art = glyphs_->document(), style, title = FileNameOf(source_)] {
            return ResultBytes(art, style, title);
        };
    });
}

void PreviewWindow::SaveAsPng() {
    // Told before a file is chosen; the art itself is drawn (here, with the view's glyphs) only
    // once one is, and compressed on the saving thread.
    const QSize size = glyphs_->ArtSize();
    if (qint64(size.width()) * size.height() > kMaxPngPixels) {
        dialogs_.ShowMessage({QString(), kArtTooLarge, MessageIcon::Warning, MessageButtons::Ok});
        return;
    }
    SaveAs(QStringLiteral("Save as PNG"), QStringLiteral("-text-art.png"),
           QStringLiteral("PNG picture (*.png)|*.png|"), [this] {
               const QImage art = glyphs_->DrawAll(kMaxPngPixels);
               if (art.isNull()) throw Failure(kArtTooLarge);  // no memory for it
               return [art] {
                   QByteArray png;
                   QBuffer buffer(&png);
                   buffer.open(QIODevice::WriteOnly);
                   QImageWriter(&buffer, "png").write(art);
                   return png;
               };
           });
}

void PreviewWindow::CopyText() {
    QGuiApplication::clipboard()->setText(TextWithLineFeeds(text_));
}

void PreviewWindow::closeEvent(QCloseEvent* event) {
    Remember();
    QWidget::closeEvent(event);
}

void PreviewWindow::RestoreRemembered() {
    if (const std::optional<QRect> place = StoredPreviewGeometry(settings_)) {
        setGeometry(place->x(), place->y(), qMax(200, place->width()), qMax(150, place->height()));
    } else {
        // Wide enough for every tool, so none is folded away at first.
        resize(kFirstSize.expandedTo(QSize(tools_->sizeHint().width(), 0)));
    }
    view_ = StoredPreviewActual(settings_) ? View::Actual : View::Fit;
    (view_ == View::Fit ? fitAction_ : actualAction_)->setChecked(true);
    SetColoured(StoredPreviewColour(settings_), StoredPreviewBackground(settings_));
}

void PreviewWindow::Remember() {
    const QRect place = geometry();
    settings_.SaveSetting(SettingKey::PreviewGeometry, QStringLiteral("%1,%2,%3,%4")
                                                           .arg(place.x())
                                                           .arg(place.y())
                                                           .arg(place.width())
                                                           .arg(place.height()));
    settings_.SaveSetting(SettingKey::PreviewView,
                          view_ == View::Fit ? QStringLiteral("Fit") : QStringLiteral("Actual"));
    settings_.SaveSetting(SettingKey::PreviewColour, TruthText(glyphs_->coloured()));
    settings_.SaveSetting(SettingKey::PreviewBackground, TruthText(glyphs_->background()));
}

}  // namespace glyphcaster
