#pragma once

#include <QPointer>
#include <QWidget>

#include "common/dialogs.h"

namespace glyphcaster {

// The dialogs of the running program, as Qt's standard boxes and pickers.
class QtDialogs : public Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}

    void setOwner(QWidget* owner) { owner_ = owner; }
    void SetApplicationTitle(const QString& title) override { applicationTitle_ = title; }
    const QString& applicationTitle() const { return applicationTitle_; }

    MessageAnswer ShowMessage(const MessageRequest& request) override;
    QString AskText(const QString& title, const QString& prompt, const QString& initial) override;
    QStringList ChooseFiles(const OpenFilesRequest& request) override;
    QString ChooseFolder(const QString& title, const QString& initialFolder) override;
    QString ChooseSaveFile(const QString& title, const QString& suggestedPath,
                           const QString& filter) override;
    std::optional<TextWidth> AskTextWidth(const TextWidth& current, int highest) override;

    // Lone carriage returns break lines in the message boxes, as the program's texts expect.
    static QString DisplayText(const QString& text);

private:
    QString CaptionFor(const QString& title) const;
    MessageAnswer ShowMessageWithDetails(const MessageRequest& request);

    QPointer<QWidget> owner_;
    QString applicationTitle_;
};

}  // namespace glyphcaster
