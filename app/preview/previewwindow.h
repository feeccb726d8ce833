#pragma once

#include <QTimer>
#include <QWidget>
#include "common/taskpool.h"

#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "convert/conversionoptions.h"
#include "convert/previewrenderer.h"

class QComboBox;
class QLabel;
class QAction;
class QActionGroup;
class QToolBar;

namespace glyphcaster {

class GlyphView;

// Shows a listed picture as the run would render it with the current choices, and follows them:
// "Fit" scales the art to the window's width (keeping the picture's proportions with the
// characters' own), "Actual" is the true result, one character per pixel, zoomed with Ctrl +
// wheel or Ctrl +/-. Coloured or monochrome (as the .txt). Saves what it shows as text, HTML or
// PNG, or copies it. Rendering runs on a worker thread, newest request first. Its place, size,
// view and colour are remembered under keys of its own.
class PreviewWindow : public QWidget {
    Q_OBJECT
public:
    enum class View { Fit, Actual };

    PreviewWindow(Dialogs& dialogs, SettingsStore& settings, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    // Shows a picture of the list with these choices.
    void ShowPicture(const QString& source, const ConversionOptions& choices);
    // The picture shown is no longer listed: nothing is shown, and the window says so.
    void ShowNoPicture();
    // The choices changed (ramp typed, size picked): draws again with them.
    void FollowChoices(const ConversionOptions& choices);

    const QString& source() const { return source_; }
    View view() const { return view_; }
    void SetView(View view);
    // Coloured or monochrome characters; with background, coloured cells (see GlyphView). Each
    // is the art a run writes for those colours, drawn anew.
    void SetColoured(bool coloured, bool background = false);
    GlyphView& glyphView() { return *glyphs_; }
    // The art shown, as a text result holds it: what Save as Text and Copy take.
    const QByteArray& textArt() const { return text_; }
    // Nothing is being drawn or about to be: what is shown is final for now.
    bool settled() const { return !renderer_.busy() && !resizeSettles_.isActive() && !saving_; }

    void SaveAsText();
    void SaveAsHtml();
    void SaveAsPng();
    void CopyText();

signals:
    // A rendering is on screen (or the reason why there is none).
    void shown();

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls();
    void MakeViewAndColourChoices(QActionGroup& views, QActionGroup& colours);
    void AddZoomTools(QToolBar& tools);
    void AddSaveTools(QToolBar& tools);
    QLabel* BuildArtAndStatus();
    void LayOut(QLabel* symbolsLabel);
    void ShowSymbols();
    void Render();
    PreviewColours ShownColours() const;
    QString ShownName() const;
    QString StatusName() const;
    void OnRendered(const PreviewResult& result);
    void Zoom(int steps);
    void ResetZoom();
    QSize FitRoom() const;
    void KeepInsideTheScreen();
    void RestoreRemembered();
    void Remember();
    // Asks where to save, starting beside the picture; prepare then takes the art as it is and
    // gives the work that makes the file's bytes, which runs, with the safe writer's writing, on
    // a thread of its own.
    // As a format's row offers it.
    void SaveAs(OutputFormat format, const std::function<std::function<QByteArray()>()>& prepare);
    void SaveAs(const QString& title, const QString& suffix, const QString& filter,
                const std::function<std::function<QByteArray()>()>& prepare);

    Dialogs& dialogs_;
    SettingsStore& settings_;
    PreviewRenderer renderer_;
    GlyphView* glyphs_ = nullptr;
    QLabel* status_ = nullptr;
    QComboBox* symbols_ = nullptr;
    QToolBar* tools_ = nullptr;
    QAction* fitAction_ = nullptr;
    QAction* actualAction_ = nullptr;
    QAction* colourAction_ = nullptr;
    QAction* monochromeAction_ = nullptr;
    QAction* backgroundAction_ = nullptr;
    QTimer resizeSettles_;
    QString source_;
    ConversionOptions choices_;
    std::optional<PreviewRequest> lastRequest_;  // the one shown or being drawn
    QByteArray text_;  // the art shown, as a text result holds it (saved and copied as text)
    View view_ = View::Fit;
    QSize pictureSize_;       // of the picture shown, once known: Fit keeps all of it in sight
    qreal fitPoints_ = 0;     // Fit's size of the characters, which zoom leaves alone
    qreal actualPoints_ = 0;  // Actual's, which zoom changes
    bool placed_ = false;
    bool saving_ = false;
    TaskPool savers_{1};  // last member: its end waits for a save under way
};

}  // namespace glyphcaster
