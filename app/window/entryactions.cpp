// What can be done with a listed picture: its menu, the preview, and opening the result a run wrote
// for it.
#include "app/window/entryactions.h"

#include <QMenu>
#include <QUrl>

#include "app/preview/previewwindow.h"
#include "app/window/filelistview.h"
#include "common/fileops.h"
#include "common/paths.h"
#include "convert/outputnaming.h"

namespace glyphcaster {

EntryActions::EntryActions(FileListView& list, RunChoices choices, Dialogs& dialogs,
                           SettingsStore& settings, Desktop desktop, QWidget* window)
    : QObject(window),
      list_(list),
      choices_(std::move(choices)),
      dialogs_(dialogs),
      settings_(settings),
      desktop_(std::move(desktop)),
      window_(window) {
    // Without a folder shower from the caller, showing a result goes through ShowInFileManager
    // with a copy of the URL opener captured in the lambda, so both menu actions always have
    // something to call.
    if (!desktop_.showInFolder) {
        desktop_.showInFolder = [open = desktop_.openUrl](const QString& path) {
            ShowInFileManager(path, open);
        };
    }
    connect(&list_, &FileListView::previewRequested, this, &EntryActions::PreviewCurrent);
    connect(&list_, &FileListView::entryMenuRequested, this, &EntryActions::ShowMenu);
    // The preview follows the current entry, and a model reset or row removal can leave it showing
    // an entry that is no longer listed, so both go through FollowRemoval.
    connect(list_.selectionModel(), &QItemSelectionModel::currentChanged, this,
            &EntryActions::FollowCurrentEntry);
    connect(list_.model(), &QAbstractItemModel::modelReset, this, &EntryActions::FollowRemoval);
    connect(list_.model(), &QAbstractItemModel::rowsRemoved, this, &EntryActions::FollowRemoval);
}

EntryActions::~EntryActions() = default;

PreviewWindow* EntryActions::preview() const {
    return preview_.data();
}

ConversionOptions EntryActions::CurrentChoices() const {
    // With nothing selected, position 0 asks for the run's choices without any entry's own; the
    // RunChoices callback must accept it, as Form1's RunOptionsFor does for any position below 1.
    return choices_(list_.SelectedPosition().value_or(0));
}

std::optional<QString> EntryActions::CurrentSource() const {
    const std::optional<int> position = list_.SelectedPosition();
    if (!position) return std::nullopt;
    return list_.fileList()->TextAt(*position);
}

void EntryActions::PreviewCurrent() {
    const std::optional<QString> source = CurrentSource();
    if (!source) return;
    // The preview is built on first use and parented to the window; if it is deleted, the QPointer
    // turns null and the next request builds a new one.
    if (!preview_) preview_ = new PreviewWindow(dialogs_, settings_, window_);
    preview_->ShowPicture(*source, CurrentChoices());
    preview_->show();
    preview_->raise();
    preview_->activateWindow();
}

void EntryActions::ClosePreview() {
    if (preview_ && preview_->isVisible()) preview_->close();
}

void EntryActions::FollowCurrentEntry() {
    if (!preview_ || !preview_->isVisible()) return;
    const std::optional<QString> source = CurrentSource();
    // Comparing sources skips redrawing a picture the preview already shows.
    if (source && *source != preview_->source()) preview_->ShowPicture(*source, CurrentChoices());
}

// An emptied list leaves the preview nothing to show; otherwise it follows the entry now current.
void EntryActions::FollowRemoval() {
    if (!preview_ || !preview_->isVisible()) return;
    if (list_.fileList()->Count() == 0) {
        // Only a preview still showing a picture is cleared, so repeated removals don't clear it
        // twice.
        if (!preview_->source().isEmpty()) preview_->ShowNoPicture();
        return;
    }
    FollowCurrentEntry();
}

void EntryActions::FollowChoices() {
    if (preview_ && preview_->isVisible()) preview_->FollowChoices(CurrentChoices());
}

std::optional<QString> EntryActions::ExistingResult(int position) const {
    // Positions run from 1 to Count: 0, a negative position or one past the end gives no result.
    if (position < 1 || position > list_.fileList()->Count()) return std::nullopt;
    const QString source = list_.fileList()->TextAt(position);
    QString result = OutputPathFor(choices_(position), source);
    // A remembered path is used only while today's choices give the same name. For example, a run
    // wrote "a (2).txt" for a.png with named "a.txt"; if the choices still give "a.txt", "a
    // (2).txt" is checked, and if they now give another folder, the new name is checked instead.
    if (const auto written = written_.constFind(source);
        written != written_.cend() && written->named == result)
        result = written->path;
    if (!IsExistingFile(result)) return std::nullopt;
    return result;
}

// Results of one name are numbered only outside a tree of results, where no entry's own folder
// counts: the run's choices without one give the name a later look-up compares with.
void EntryActions::RememberResult(const QString& source, const QString& path) {
    written_.insert(source, {path, OutputPathFor(choices_(0), source)});
}

QMenu* EntryActions::MenuFor(int position) {
    // Each call replaces the previous menu; once that menu is deleted, menu_ is null and deleting
    // null does nothing.
    delete menu_;
    menu_ = new QMenu(&list_);
    menu_->setObjectName(QStringLiteral("EntryMenu"));
    menu_->addAction(QStringLiteral("Preview"), this, &EntryActions::PreviewCurrent);
    if (const std::optional<QString> result = ExistingResult(position)) {
        menu_->addAction(QStringLiteral("Open Result"), this,
                         [this, path = *result] { desktop_.openUrl(QUrl::fromLocalFile(path)); });
        menu_->addAction(QStringLiteral("Show Result in Folder"), this,
                         [this, path = *result] { desktop_.showInFolder(path); });
    }
    return menu_;
}

void EntryActions::ShowMenu(const QPoint& globalPosition) {
    const std::optional<int> position = list_.SelectedPosition();
    // The menu belongs to the selected entry, so nothing opens without a selection.
    if (!position) return;
    MenuFor(*position)->popup(globalPosition);
}

}  // namespace glyphcaster
