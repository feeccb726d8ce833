#pragma once

#include <QStringList>

#include "common/dialogs.h"

// Dialogs for benchmark runs: every box is answered OK at once and its text kept; prompts and
// pickers are cancelled.
class BenchDialogs : public glyphcaster::Dialogs {
public:
    QStringList messages;
    glyphcaster::MessageAnswer ShowMessage(const glyphcaster::MessageRequest& request) override {
        messages << request.text;
        return glyphcaster::MessageAnswer::Ok;
    }
    void SetApplicationTitle(const QString&) override {}
    QString AskText(const QString&, const QString&, const QString&) override { return {}; }
    QStringList ChooseFiles(const glyphcaster::OpenFilesRequest&) override { return {}; }
    QString ChooseFolder(const QString&, const QString&) override { return {}; }
};
