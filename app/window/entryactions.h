#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

#include "app/desktop/opening.h"
#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "convert/conversionoptions.h"
#include "samples/samples.h"

class QMenu;

namespace glyphcaster {

class FileListView;
class PreviewWindow;

// What the list offers for an entry beside the window's own commands: the preview (Space, Return
// or the entry's menu), which follows the current entry and the choices while it is open, and
// the entry's result, opened by the desktop's default program or shown in its folder.
class EntryActions : public QObject {
    Q_OBJECT
public:
    struct Desktop {
        FolderOpener openUrl;
        ItemShower showInFolder;
    };

    // The run's choices for the entry at a position.
    using RunChoices = std::function<ConversionOptions(int position)>;

    EntryActions(FileListView& list, RunChoices choices, Dialogs& dialogs, SettingsStore& settings,
                 Desktop desktop, QWidget* window);
    ~EntryActions() override;

    // Opens the preview on the current entry (or brings it forward).
    void PreviewCurrent();
    // The preview, once it has been opened.
    PreviewWindow* preview() const;
    // Closes the preview, remembering its place.
    void ClosePreview();

    // The choices changed: the preview draws again with them.
    void FollowChoices();

    // The result the current choices give for the entry at this position, when it exists: the
    // file a run wrote for it with these choices (which may be "name (2).txt"), else the name the
    // choices give.
    std::optional<QString> ExistingResult(int position) const;
    // A run wrote the source's result there.
    void RememberResult(const QString& source, const QString& path);
    // The entry's menu, filled for the entry at this position.
    QMenu* MenuFor(int position);

private:
    void ShowMenu(const QPoint& globalPosition);
    void FollowCurrentEntry();
    void FollowRemoval();
    std::optional<QString> CurrentSource() const;
    ConversionOptions CurrentChoices() const;

    FileListView& list_;
    RunChoices choices_;
    Dialogs& dialogs_;
    SettingsStore& settings_;
    Desktop desktop_;
    QWidget* window_;
    QPointer<PreviewWindow> preview_;
    QPointer<QMenu> menu_;
    struct Written {
        QString path;
        QString named;  // the name the choices of its run gave it, before any "(2)"
    };
    QHash<QString, Written> written_;  // by source
};

}  // namespace glyphcaster
