// The settings store: keys, defaults, a cache refreshed from the file, writes that never wait for
// its lock.
#include "common/settingsstore.h"

#include "common/platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>

#include <cmath>
#include <tuple>

#include "common/failure.h"
#include "common/fileops.h"
#include "common/initext.h"
#include "common/offthread.h"
#include "common/outcome.h"
#include "common/paths.h"

namespace glyphcaster {

namespace {
constexpr char kApplication[] = "Corvane";
constexpr char kSection[] = "Glyphcaster";

struct KeyEntry {
    SettingKey key;
    const char* name;
    SettingDefault whenAbsent;
};

// "Output Folder" falls back to the desktop folder, which only the window can work out, and
// "Snapshot" reads as "False" for the samples command; those callers pass their own default.
const KeyEntry kKeys[] = {
    {SettingKey::Ramp, "Combo", QStringLiteral("   ...:+H#W@")},
    {SettingKey::ImageSize, "Option", 1},
    {SettingKey::SaveToFolder, "Option4", 1},
    {SettingKey::SaveBesideSource, "Option5", 0},
    {SettingKey::OutputFolder, "Output Folder", QString()},
    {SettingKey::LastFolder, "LastFolder", QString()},
    {SettingKey::LastFolderDot, "LastFolderDot", QString()},
    {SettingKey::Extension, "Extension", QStringLiteral("*")},
    {SettingKey::Snapshot, "Snapshot", QString()},
    {SettingKey::PreviewGeometry, "Preview Geometry", QString()},
    {SettingKey::PreviewView, "Preview View", QStringLiteral("Fit")},
    {SettingKey::PreviewColour, "Preview Colour", true},
    {SettingKey::PreviewBackground, "Preview Background", false},
    {SettingKey::TextWidth, "Text Width", QStringLiteral("0")},
    {SettingKey::ResultFormat, "Result Format", QStringLiteral("txt")},
    {SettingKey::CollectFailures, "Collect Failures", false},
    {SettingKey::KeepFolders, "Keep Folders", false},
    {SettingKey::Symbols, "Symbols", QStringLiteral("ramp")},
    {SettingKey::Dithering, "Dithering", QStringLiteral("auto")},
    {SettingKey::ShapeSet, "Shape Set", QStringLiteral("ascii")},
    {SettingKey::Brightness, "Brightness", 0},
    {SettingKey::Contrast, "Contrast", 0},
    {SettingKey::Gamma, "Gamma", 1},
    {SettingKey::Levels, "Levels", QStringLiteral("0:255")},
};

const KeyEntry& EntryOf(SettingKey key) {
    for (const KeyEntry& entry : kKeys)
        if (entry.key == key) return entry;
    Q_UNREACHABLE();
}

}  // namespace

QString DefaultText(const SettingDefault& value) {
    if (const auto* text = std::get_if<QString>(&value)) return *text;
    if (const auto* number = std::get_if<int>(&value)) return QString::number(*number);
    return TruthText(std::get<bool>(value));
}

SettingDefault DefaultWhenAbsent(SettingKey key) {
    return EntryOf(key).whenAbsent;
}

bool TextToTruth(const QString& text) {
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
    bool isNumber = false;
    const double number = text.trimmed().toDouble(&isNumber);
    // "nan" and "inf" convert, but are no numbers to this rule.
    if (!isNumber || !std::isfinite(number)) throw Failure(QStringLiteral("Type mismatch"));
    return number != 0.0;
}

QString TruthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

namespace {
// How long the last write at the end waits for another writer of the file, and after how long a
// lock whose owner still runs counts as abandoned. A lock whose owner is gone is taken over at
// once. Changes made while the program runs never wait: they try again every kRetryMs.
constexpr int kFinalLockWaitMs = 2000;
constexpr int kStaleLockMs = 10000;
constexpr int kRetryMs = 500;

// Where the toolkit's settings class keeps a user's INI file, worked out without opening one:
// that class reads the file as it opens it, and would wait for ever on a pipe in its place.
QString DefaultIniPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' +
           QLatin1String(kApplication) + QStringLiteral(".ini");
}

// The file's text; empty when there is no file yet (a link whose target is not there yet
// included). Only a regular file is read, and opening it never waits. The failure names the file.
Outcome<QByteArray> ReadSettingsFile(const QString& path) {
    if (!QFileInfo::exists(path)) return QByteArray();
    Outcome<QByteArray> bytes = ReadRegularFile(path);
    if (bytes) return bytes;
    return Outcome<QByteArray>::Failed(
        QStringLiteral("Cannot read the settings file \"%1\": %2.").arg(path, bytes.failure()));
}

}  // namespace

// Enough to tell that the file changed: every writer of it replaces it or changes its size or
// its modification time.
SettingsStore::FileState SettingsStore::StateOf(const QString& path) {
    FileState state;
    const std::optional<platform::PathFacts> facts =
        platform::FactsOf(NativePath(path).constData());
    if (!facts) return state;
    state.exists = true;
    state.device = qint64(facts->device);
    state.inode = qint64(facts->inode);
    state.size = facts->size;
    state.modifiedNs = facts->modifiedNs;
    return state;
}

// What a write on the writer's thread did: the changes it took, and the file as it left it.
struct SettingsStore::Write {
    Written result = Written::Refused;
    QHash<SettingKey, QString> changes;
    FileState state;
    QHash<QString, QString> section;
};

SettingsStore::SettingsStore() : SettingsStore(DefaultIniPath()) {}

SettingsStore::SettingsStore(const QString& iniPath) : path_(iniPath) {
    retry_.setSingleShot(true);
    retry_.setInterval(kRetryMs);
    QObject::connect(&retry_, &QTimer::timeout, &context_, [this] { WriteKept(); });
    seen_ = StateOf(path_);
    const Outcome<QByteArray> text = ReadSettingsFile(path_);
    loadFailure_ = text.failure();
    if (text) section_ = IniText(text.value()).SectionValues(QLatin1String(kSection));
}

SettingsStore::~SettingsStore() {
    Flush();
}

void SettingsStore::Flush() {
    writer_.WaitForDone();
    writing_ = false;
    if (unsaved_.isEmpty() || !loadFailure_.isEmpty()) return;
    // What a write under way took is in the file already, or kept here: writing it again with
    // the newest values changes only what is not there yet.
    const Write done = WriteToFile(path_, unsaved_, kFinalLockWaitMs);
    if (done.result == Written::Yes) unsaved_.clear();
}

SettingsStore::OneLook::OneLook(const SettingsStore& store) : store_(store) {
    if (store_.looks_++ == 0) store_.lookedAtTheFile_ = false;
}

SettingsStore::OneLook::~OneLook() {
    --store_.looks_;
}

// Reads the file again only when it is not the one read last (under a look, only at its first
// read). While a write of the store's own is under way the file is not read here: it is
// changing, and the writer says what it became.
void SettingsStore::Refresh() const {
    if (writing_) return;
    if (looks_ > 0) {
        if (lookedAtTheFile_) return;
        lookedAtTheFile_ = true;
    }
    const FileState now = StateOf(path_);
    if (now == seen_) return;
    seen_ = now;
    const Outcome<QByteArray> text = ReadSettingsFile(path_);
    // Gone unreadable since the start: reads as if absent.
    section_ = text ? IniText(text.value()).SectionValues(QLatin1String(kSection))
                    : QHash<QString, QString>();
}

std::optional<QString> SettingsStore::StoredValue(SettingKey key) const {
    if (const auto unsaved = unsaved_.constFind(key); unsaved != unsaved_.cend()) return *unsaved;
    if (!loadFailure_.isEmpty()) return std::nullopt;
    Refresh();
    const auto found = section_.constFind(QLatin1String(EntryOf(key).name));
    if (found == section_.cend()) return std::nullopt;
    return *found;
}

QString SettingsStore::GetSetting(SettingKey key, const SettingDefault& whenAbsent) const {
    return StoredValue(key).value_or(DefaultText(whenAbsent));
}

void SettingsStore::SaveSetting(SettingKey key, const QString& value) {
    // A value the file (or a change on its way to it) already holds needs no write: a start that
    // stores what it read takes no lock and syncs nothing.
    if (StoredValue(key) == value) return;
    unsaved_.insert(key, value);
    refused_ = false;
    WriteKept();
}

void SettingsStore::SetLastingFailureReport(std::function<void(const QString&)> report,
                                            int lastingMs) {
    reportLasting_ = std::move(report);
    lastingMs_ = lastingMs;
}

// The kept changes go to the writer's thread; one write at a time, and changes made meanwhile go
// with the next.
void SettingsStore::WriteKept() {
    if (unsaved_.isEmpty() || !loadFailure_.isEmpty()) return;
    if (writing_) {
        writeAgain_ = true;
        return;
    }
    writing_ = true;
    writeAgain_ = false;
    const bool started = RunThenDeliver(
        writer_, &context_,
        [path = path_, changes = unsaved_] { return WriteToFile(path, changes, 0); }, AlwaysWanted,
        [this](const Write& write) { WriteDone(write); });
    if (!started) {
        writing_ = false;
        RetryLater();
    }
}

void SettingsStore::WriteDone(const Write& write) {
    writing_ = false;
    switch (write.result) {
        case Written::Yes:
            // Taken: each change the write had, unless a newer one came meanwhile.
            for (auto change = write.changes.cbegin(); change != write.changes.cend(); ++change)
                if (unsaved_.value(change.key()) == change.value()) unsaved_.remove(change.key());
            seen_ = write.state;
            section_ = write.section;
            waitingForLock_ = false;
            retry_.stop();
            break;
        case Written::Refused:
            refused_ = true;  // kept in memory until the end; trying again changes nothing
            waitingForLock_ = false;
            break;
        case Written::LockBusy:
            RetryLater();
            return;
    }
    if (writeAgain_ && !refused_) WriteKept();
}

void SettingsStore::RetryLater() {
    if (!waitingForLock_) waitingSince_.start();
    waitingForLock_ = true;
    if (!retry_.isActive()) retry_.start();
    if (reportLasting_ && !lastingReported_ && waitingSince_.elapsed() >= lastingMs_) {
        lastingReported_ = true;
        reportLasting_(QStringLiteral("Your choices cannot be saved: the settings file \"%1\" "
                                      "is locked by another program. They are kept, and saved "
                                      "when it is free.")
                           .arg(path_));
    }
}

// Reads the file as it is now and rewrites the changed keys' lines, holding the lock so that no
// other writer's change is lost in between. A value stored already keeps its line; a file that
// needs no change is not written. A link stays a link: its target is the file replaced (or made,
// when the link was made before its target). Runs on any thread: it touches no store.
SettingsStore::Write SettingsStore::WriteToFile(const QString& path,
                                                QHash<SettingKey, QString> changes,
                                                int lockWaitMs) {
    Write write;
    write.changes = std::move(changes);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(kStaleLockMs);
    if (!lock.tryLock(lockWaitMs)) {
        write.result = Written::LockBusy;
        return write;
    }
    const QString target = ResolvedLinkTarget(path);
    if (IsMarkedReadOnly(target)) return write;
    const Outcome<QByteArray> current = ReadSettingsFile(target);
    if (!current) return write;
    IniText text(current.value());
    const QHash<QString, QString> stored = text.SectionValues(QLatin1String(kSection));
    for (auto change = write.changes.cbegin(); change != write.changes.cend(); ++change) {
        const QString name = QLatin1String(EntryOf(change.key()).name);
        if (stored.value(name) == change.value() && stored.contains(name)) continue;
        text.SetValue(QLatin1String(kSection), name, change.value());
    }
    if (text.bytes() != current.value() &&
        !Attempt([&] { ReplaceFileContents(text.bytes(), target, Durability::Unsynced); }).ok())
        return write;
    write.result = Written::Yes;
    write.state = StateOf(path);
    write.section = text.SectionValues(QLatin1String(kSection));
    return write;
}

}  // namespace glyphcaster
