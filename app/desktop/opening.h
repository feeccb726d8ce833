#pragma once

#include <QString>
#include <QUrl>
#include <functional>

#include "common/dialogs.h"
#include "samples/samples.h"

// Handing a file or folder to the desktop: opening it with the desktop's program for it, or
// showing it in the file manager.
namespace glyphcaster {

// Shows a file's place in the desktop's file manager, with the file picked.
using ItemShower = std::function<void(const QString& path)>;

// Opens a file or folder with the desktop's program for it; says so when nothing does.
void OpenOnTheDesktop(const QUrl& url, Dialogs& dialogs);

// Asks the desktop's file manager to show the file picked; where no file manager answers on the
// session bus, the folder is opened through openUrl instead.
void ShowInFileManager(const QString& path, const FolderOpener& openUrl);

}  // namespace glyphcaster
