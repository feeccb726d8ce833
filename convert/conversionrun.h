#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>

#include "common/dialogs.h"
#include "common/reportingsteps.h"
#include "convert/renderer.h"
#include "convert/resizerunner.h"

namespace glyphcaster {

enum class OutputChoice { Folder, BesideSource, Neither };

// What the run needs from the window: the list, the option controls (read at the moment the
// run needs them, never copied), the pointer and the progress bars, and the coloured view.
class ConversionHost : public WaitFeedback {
public:
    virtual int ItemCount() const = 0;
    // The text of the entry at a position from 1; empty when there is no such entry any more.
    virtual std::optional<QString> ItemText(int position) const = 0;
    virtual Reduction ChosenReduction() const = 0;
    virtual OutputChoice ChosenOutput() const = 0;
    virtual QString OutputFolderText() const = 0;
    virtual void SetBusyPointer(bool busy) = 0;
    virtual void SetImageProgress(double value) = 0;
    virtual void ClearColouredView() = 0;
    virtual void ShowColouredText(const ColouredText& rendered) = 0;
};

struct ConversionSettings {
    QString helperPath;     // the resize helper beside the program
    QString temporaryRoot;  // where the run's private folder is made
    ResizeTimings timings;
};

// The output file's name for a source: its name without the last extension, plus ".txt".
QString OutputFileName(const QString& source);
// Where the temporary files go: the folder named by TEMP when it is set, else the system's.
QString TemporaryRoot();

// "Start Converting": converts every listed picture, in list order, into one text file. The
// run is driven by the event loop; copying, loading, rendering and writing happen on worker
// threads and the helper runs as a child process, so the window stays live throughout.
class ConversionRun : public QObject {
    Q_OBJECT
public:
    ConversionRun(ConversionHost& host, Dialogs& dialogs, std::shared_ptr<const SharedRamp> ramp,
                  const ConversionSettings& settings, QObject* parent = nullptr);
    ~ConversionRun() override;

    // ConvertBusy: true from the start of a run to its end.
    bool busy() const { return busy_; }
    void Start();
    // Ends a run at once (the window is closing): stops the helper and the renderer and
    // removes the run's temporary files.
    void Abort();

signals:
    void Finished();

private:
    struct RenderResult;

    void StartImages();
    void BeginImage();
    enum class WorkingCopy { Make, Ready };
    void ReduceCopy();
    void LoadAndRender(WorkingCopy workingCopy);
    void OnRendered(const std::shared_ptr<RenderResult>& result);
    void WriteOutput(const QByteArray& text);
    void SkipImage();
    void NextImage();
    void EndRun();
    void ClearBusy();
    void ShowImageProgress();
    bool Aborted() const { return cancel_->load(); }

    ConversionHost& host_;
    Dialogs& dialogs_;
    std::shared_ptr<const SharedRamp> ramp_;
    ConversionSettings settings_;
    ReportingSteps steps_;

    bool busy_ = false;
    int count_ = 0;
    int position_ = 0;
    Reduction reduction_ = Reduction::None;
    QString source_;
    QString workingCopy_;
    QString defaultOutput_;
    std::unique_ptr<QTemporaryDir> privateFolder_;
    std::unique_ptr<RunAndWait> resize_;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    // Rows done of the picture being rendered, written by the renderer, shown by a timer.
    std::shared_ptr<std::atomic<int>> rowsDone_ = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<int>> rowsTotal_ = std::make_shared<std::atomic<int>>(0);
    QTimer progressTimer_;
    QThreadPool writer_;
    int pendingWrites_ = 0;
    bool imagesDone_ = false;
};

}  // namespace glyphcaster
