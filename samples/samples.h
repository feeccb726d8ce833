#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>

#include "common/dialogs.h"
#include "common/settingsstore.h"
#include "filelist/filelistmodel.h"

// The sample pictures beside the program: recorded once in the setting "Snapshot" (enciphered)
// and appended to the list on request.
namespace glyphcaster {

inline const QString kSampleKey = QStringLiteral("wenquilo");

// The additive cipher on bytes from 1 to 255: each byte plus the key's byte, less 255 when the
// sum passes 255; deciphering subtracts and adds 255 when the difference falls below 1.
QByteArray ScrambleBytes(const QByteArray& bytes, const QByteArray& key);
QByteArray UnscrambleBytes(const QByteArray& bytes, const QByteArray& key);
// The cipher on a text's UTF-8 bytes. The enciphered text holds one character per byte
// (U+0001 to U+00FF), so a text store keeps it unchanged.
QString ScrambleText(const QString& text, const QString& key);
QString UnscrambleText(const QString& text, const QString& key);

QString SamplesFolder(const QString& programFolder);

// Stores the paths of the files in the samples folder, joined by "|", enciphered.
void RecordSampleFiles(SettingsStore& settings, const QString& programFolder);
// When the program has moved (installed elsewhere, another build folder), none of the recorded
// samples exists any more: the samples folder of the program as it is now is recorded instead.
void RecordSampleFilesAgainIfMoved(SettingsStore& settings, const QString& programFolder);
bool IsListed(const FileListModel& list, const QString& text);

using FolderOpener = std::function<void(const QUrl&)>;

// "Load Sample/Example Files": appends the recorded samples that still exist and are not
// listed yet, then offers to open the samples folder in the file manager.
void LoadSamples(Dialogs& dialogs, SettingsStore& settings, FileListModel& list,
                 const QString& programFolder, const FolderOpener& openFolder);

}  // namespace glyphcaster
