#pragma once

#include <QEventLoop>
#include <QQueue>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <vector>

#include "common/dialogs.h"

namespace glyphcaster::testing {

// Answers the program's dialogs from scripted queues and records every request. A question
// without a scripted answer is answered No, a prompt or picker without one is cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct TextPrompt {
        QString title, prompt, initial;
    };
    struct FolderPrompt {
        QString title, initialFolder;
    };
    struct SavePrompt {
        QString title, suggestedPath, filter;
    };

    QQueue<MessageAnswer> questionAnswers;
    QQueue<QString> textAnswers;
    QQueue<QStringList> fileAnswers;
    QQueue<QString> folderAnswers;
    QQueue<QString> saveAnswers;
    QQueue<std::optional<TextWidth>> widthAnswers;
    std::vector<TextWidth> widthPrompts;  // the width each prompt started from

    std::vector<MessageRequest> messages;
    std::vector<TextPrompt> textPrompts;
    std::vector<OpenFilesRequest> fileRequests;
    std::vector<FolderPrompt> folderPrompts;
    std::vector<SavePrompt> savePrompts;
    QString applicationTitle;

    void SetApplicationTitle(const QString& title) override { applicationTitle = title; }

    MessageAnswer ShowMessage(const MessageRequest& request) override {
        messages.push_back(request);
        if (request.buttons == MessageButtons::Ok) return MessageAnswer::Ok;
        return questionAnswers.isEmpty() ? MessageAnswer::No : questionAnswers.dequeue();
    }
    QString AskText(const QString& title, const QString& prompt, const QString& initial) override {
        textPrompts.push_back({title, prompt, initial});
        return textAnswers.isEmpty() ? QString() : textAnswers.dequeue();
    }
    QStringList ChooseFiles(const OpenFilesRequest& request) override {
        fileRequests.push_back(request);
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.dequeue();
    }
    QString ChooseFolder(const QString& title, const QString& initialFolder) override {
        folderPrompts.push_back({title, initialFolder});
        return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
    }

    QString ChooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override {
        savePrompts.push_back({title, suggestedPath, filter});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }

    std::optional<TextWidth> AskTextWidth(const TextWidth& current, int) override {
        widthPrompts.push_back(current);
        return widthAnswers.isEmpty() ? std::nullopt : widthAnswers.dequeue();
    }
    QStringList messageTexts() const {
        QStringList texts;
        for (const MessageRequest& request : messages) texts << request.text;
        return texts;
    }
};

// Behaves like a real message box: showing one runs a nested event loop for a while, so timers,
// finished work and other events go on meanwhile (so does choosing where to save). Records how many
// boxes were open at once.
class SpinningDialogs : public ScriptedDialogs {
public:
    explicit SpinningDialogs(int openForMs = 60) : openForMs_(openForMs) {}

    int mostOpenAtOnce = 0;

    MessageAnswer ShowMessage(const MessageRequest& request) override {
        Spin();
        return ScriptedDialogs::ShowMessage(request);
    }
    QString ChooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override {
        Spin();
        return ScriptedDialogs::ChooseSaveFile(title, suggestedPath, filter);
    }

private:
    void Spin() {
        ++open_;
        mostOpenAtOnce = std::max(mostOpenAtOnce, open_);
        QEventLoop box;
        QTimer::singleShot(openForMs_, &box, &QEventLoop::quit);
        box.exec();
        --open_;
    }

    int openForMs_;
    int open_ = 0;
};

}  // namespace glyphcaster::testing
