#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QProcess;

#include "support/printers.h"

namespace glyphcaster::testing {

void WriteFileBytes(const QString& path, const QByteArray& bytes);
QByteArray ReadFileBytes(const QString& path);
// Fills root with the given number of folders, each holding that many empty files.
void MakeFileTree(const QString& root, int folders, int filesPerFolder);
// Names in the folder, hidden ones included, sorted.
QStringList EntriesOf(const QString& folder);
// How many files written in the folder this process holds that have no name yet: results
// written (ahead of their turn, or waiting for their group) and not yet put in place.
int UnnamedFilesIn(const QString& folder);
// Empties a folder by the bytes of its names: the toolkit's own removal leaves names that are not
// UTF-8 behind (and with them the folder). Links are removed, never followed.
void EmptyFolder(const QString& folder);
// Runs work in a child process whose files may grow to `bytes` only, the limit's signal ignored,
// so that writing past it fails with EFBIG as a full disk fails with ENOSPC. Returns the child's
// exit status: what work returned.
int ExitStatusOnAFullDisk(long bytes, const std::function<int()>& work);

// What a program run to its end gave: its exit code (-1 when it did not start or did not exit
// normally) and what it wrote.
struct Ran {
    int exitCode = -1;
    QByteArray out, err;
    QString FirstErrorLine() const { return QString::fromLocal8Bit(err.split('\n').first()); }
};

// Starts program with arguments (as set up before: folder, environment), writes input to it,
// closes its input and waits for its end, a minute at most.
Ran RunToItsEnd(QProcess& process, const QString& program, const QStringList& arguments,
                const QByteArray& input = {});

}  // namespace glyphcaster::testing
