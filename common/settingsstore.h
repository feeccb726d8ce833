#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <variant>

#include "common/taskpool.h"

namespace glyphcaster {

// Every stored choice of the program. The table in settingsstore.cpp gives each key's text and
// its value when absent.
// Each key is named for what it holds; the names stored in the file are the ones the window has
// always written ("Combo", "Option", "Option4", "Option5", ...), kept for files of every version.
enum class SettingKey {
    Ramp,              // "Combo": the ramp box's text
    ImageSize,         // "Option": 1, 2 or 3, the size chosen
    SaveToFolder,      // "Option4": True when results go into the output folder
    SaveBesideSource,  // "Option5": True when results go beside their pictures
    OutputFolder,
    LastFolder,
    LastFolderDot,
    Extension,
    Snapshot,
    // The preview window's own keys, read by nothing else.
    PreviewGeometry,
    PreviewView,
    PreviewColour,
    PreviewBackground,
    // The window's choices beyond the design's controls, in its Options menu (read as typed
    // values in convert/storedchoices.h).
    TextWidth,
    ResultFormat,
    CollectFailures,
    KeepFolders,
    Symbols,
    Dithering,
    ShapeSet,
    // Options > Adjust Picture: the picture's tones (art/tones.h).
    Brightness,
    Contrast,
    Gamma,
    Levels,
};

// A value used when a key is absent, turned into text as stored values are: 1 gives "1",
// false gives "False", a text stays as it is.
using SettingDefault = std::variant<QString, int, bool>;
QString DefaultText(const SettingDefault& value);

SettingDefault DefaultWhenAbsent(SettingKey key);

// The truth value of a stored text: "True" or "False" in any letter case, or a number (zero is
// false). Any other text throws Failure("Type mismatch").
bool TextToTruth(const QString& text);
QString TruthText(bool value);

// The per-user store of the program's choices: the INI file "Corvane.ini" in the user's
// configuration folder, section "Glyphcaster". Values are texts; an absent key differs from an
// empty value.
//
// The file is shared: other windows of the program and other programs (with sections of their
// own) may change it at any time. So a read looks at the file as it is now (read again only when
// it changed, so a large shared file is read once per change, not once per key), and a change
// rewrites only its own lines, under a lock file beside the settings file, through the program's
// safe writer. Only a regular file (after links) is read or written: anything else in its place
// (a device, a pipe) is reported as a load failure and the choices live in memory for the run.
//
// A change never waits, and is never written on the store's thread: it is read back from memory at
// once and written on a thread of the store's own (a shared file of a hundred megabytes takes
// seconds to rewrite). While another writer (or something the program cannot take, such as a
// lock held from another host) holds the lock, changes are kept and written together when the
// lock can be had, the newest value of each key winning. A change the file cannot take
// (read-only, a full disk) stays in effect until the program ends. The store's end writes what
// is still kept.
class SettingsStore {
public:
    SettingsStore();
    explicit SettingsStore(const QString& iniPath);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Writes what is still kept, waiting a little for the lock if it must.
    ~SettingsStore();

    QString filePath() const { return path_; }
    // Why the file could not be read when the store opened; empty when it could, or when there
    // was no file yet. A file that cannot be read is never written: that would lose what it holds.
    const QString& loadFailure() const { return loadFailure_; }

    // Keys read together under one look (a run's choices: a dozen keys, read at every step of
    // every picture) see the file as the look's first read found it, and cost one check of the
    // file rather than one each.
    class OneLook {
    public:
        explicit OneLook(const SettingsStore& store);
        ~OneLook();
        OneLook(const OneLook&) = delete;
        OneLook& operator=(const OneLook&) = delete;

    private:
        const SettingsStore& store_;
    };

    std::optional<QString> StoredValue(SettingKey key) const;
    QString GetSetting(SettingKey key, const SettingDefault& whenAbsent) const;
    QString GetSetting(SettingKey key) const { return GetSetting(key, DefaultWhenAbsent(key)); }
    void SaveSetting(SettingKey key, const QString& value);

    // Called once, on the store's thread, when changes have waited for the lock longer than
    // lastingMs; they are still written when the lock comes free.
    void SetLastingFailureReport(std::function<void(const QString&)> report, int lastingMs);
    // How often kept changes try the lock again.
    void SetRetryInterval(int ms) { retry_.setInterval(ms); }
    // True while changes are kept because the lock was not free.
    bool HasWaitingChanges() const { return !unsaved_.isEmpty() && waitingForLock_; }
    // True until every change made so far has been written (or found unwritable).
    bool HasUnwrittenChanges() const { return writing_ || (!unsaved_.isEmpty() && !refused_); }
    // Writes what is kept now, on the calling thread, waiting for a write under way first.
    void Flush();

private:
    struct FileState {
        bool exists = false;
        qint64 device = 0, inode = 0, size = 0, modifiedNs = 0;
        bool operator==(const FileState&) const = default;
    };
    static FileState StateOf(const QString& path);
    enum class Written { Yes, LockBusy, Refused };
    struct Write;

    void Refresh() const;
    void WriteKept();
    void WriteDone(const Write& write);
    static Write WriteToFile(const QString& path, QHash<SettingKey, QString> changes,
                             int lockWaitMs);
    void RetryLater();

    QString path_;
    QString loadFailure_;
    QHash<SettingKey, QString> unsaved_;  // changes the file has not taken (yet)
    mutable FileState seen_;
    mutable QHash<QString, QString> section_;  // the section as last read, by key name
    // Looks open now, one inside another (the outermost one counts), and whether it has checked
    // the file already.
    mutable int looks_ = 0;
    mutable bool lookedAtTheFile_ = false;
    QTimer retry_;
    QElapsedTimer waitingSince_;
    bool waitingForLock_ = false;
    bool refused_ = false;     // the file took none of the kept changes
    bool writing_ = false;     // a write is under way on the writer's thread
    bool writeAgain_ = false;  // changes came while it was
    std::function<void(const QString&)> reportLasting_;
    int lastingMs_ = 0;
    bool lastingReported_ = false;
    QObject context_;     // where the writer's answers are taken
    TaskPool writer_{1};  // last: its end waits for a write under way
};

}  // namespace glyphcaster
