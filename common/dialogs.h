#pragma once

// The one interface for every modal box, prompt and picker the program shows.

#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

#include "common/textwidth.h"

namespace glyphcaster {

enum class MessageIcon { None, Warning, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct MessageRequest {
    MessageRequest(QString title = {}, QString text = {}, MessageIcon icon = MessageIcon::None,
                   MessageButtons buttons = MessageButtons::Ok)
        : title(std::move(title)), text(std::move(text)), icon(icon), buttons(buttons) {}
    QString title;  // empty: the application title
    QString text;   // may hold lone carriage returns, shown as line breaks
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    // Not empty: shown below the text, open, in a scrolling plain-text field that can be copied.
    QString details;
};

struct OpenFilesRequest {
    QString title;
    // Entries of "Description|pattern;pattern|"; the first one is chosen when the dialog opens.
    QString filter;
};

// Every modal interaction of the program goes through this interface, so that tests answer
// dialogs with a scripted double instead of waiting for a real modal box.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // The caption of every box and prompt that brings none of its own.
    virtual void SetApplicationTitle(const QString& title) = 0;

    virtual MessageAnswer ShowMessage(const MessageRequest& request) = 0;
    // The typed text; empty when the user cancels.
    virtual QString AskText(const QString& title, const QString& prompt,
                            const QString& initial) = 0;
    // Full paths of the chosen files in the dialog's order; empty when the user cancels.
    virtual QStringList ChooseFiles(const OpenFilesRequest& request) = 0;
    // The chosen folder; empty when the user cancels.
    virtual QString ChooseFolder(const QString& title, const QString& initialFolder) = 0;
    // Where to save a file, starting from a suggested path; filter as for ChooseFiles. Empty when
    // the user cancels.
    virtual QString ChooseSaveFile(const QString& title, const QString& suggestedPath,
                                   const QString& filter) = 0;
    // The width of results (see TextWidth), starting from the current one; nothing when the user
    // cancels.
    virtual std::optional<TextWidth> AskTextWidth(const TextWidth& current, int highest) = 0;
};

}  // namespace glyphcaster
