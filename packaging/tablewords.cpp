// The words of the command line's choices, from the program's tables, for what is made when the
// program is built: the bash completion is filled in with them, and its check asks them.
//   glyphcaster-table-words words CHOICE             the words of one choice, on one line
//   glyphcaster-table-words fill TEMPLATE OUTPUT     @CHOICE@ in TEMPLATE replaced by its words
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <map>

#include "art/symbols.h"
#include "common/choicewords.h"
#include "convert/formats.h"
#include "convert/sizechoice.h"

namespace {
using namespace glyphcaster;

std::map<QString, QStringList> ChoiceWords() {
    QStringList sizes;
    for (const ReductionFacts& size : kReductions) sizes << QLatin1String(size.word);
    return {{QStringLiteral("size"), sizes},
            {QStringLiteral("format"), WordsOf(AllFormats())},
            {QStringLiteral("symbols"), WordsOf(AllSymbols())},
            {QStringLiteral("dither"), WordsOf(AllDithers())},
            {QStringLiteral("shape-set"), WordsOf(AllShapeSets())}};
}

int Fail(const QString& why) {
    std::fprintf(stderr, "glyphcaster-table-words: %s\n", qPrintable(why));
    return 1;
}

int Fill(const QString& templatePath, const QString& outputPath) {
    QFile in(templatePath);
    if (!in.open(QIODevice::ReadOnly))
        return Fail(templatePath + QStringLiteral(": ") + in.errorString());
    QString text = QString::fromUtf8(in.readAll());
    for (const auto& [choice, words] : ChoiceWords())
        text.replace(u'@' + choice + u'@', words.join(u' '));
    if (text.contains(QRegularExpression(QStringLiteral("@[a-z-]+@"))))
        return Fail(templatePath + QStringLiteral(": a choice without a table is named"));
    QFile out(outputPath);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text.toUtf8()) < 0 ||
        !out.flush())
        return Fail(outputPath + QStringLiteral(": ") + out.errorString());
    return 0;
}
}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = [&] {
        QStringList list;
        for (int i = 1; i < argc; ++i) list << QString::fromLocal8Bit(argv[i]);
        return list;
    }();
    if (arguments.size() == 2 && arguments[0] == QLatin1String("words")) {
        const auto words = ChoiceWords();
        const auto found = words.find(arguments[1]);
        if (found == words.end()) return Fail(QStringLiteral("no choice ") + arguments[1]);
        std::printf("%s\n", qPrintable(found->second.join(u' ')));
        return 0;
    }
    if (arguments.size() == 3 && arguments[0] == QLatin1String("fill"))
        return Fill(arguments[1], arguments[2]);
    return Fail(QStringLiteral("usage: words CHOICE | fill TEMPLATE OUTPUT"));
}
