#include <gtest/gtest.h>

#include <QSettings>
#include <QTemporaryDir>

#include "common/initext.h"
#include "support/testfiles.h"

namespace glyphcaster {
namespace {

// The toolkit's own settings class is the reference: what it writes, the program's INI text must
// read back, and what the program writes, it must read back.
class IniTextTest : public ::testing::Test {
protected:
    QString Path() const { return dir_.filePath(QStringLiteral("check.ini")); }

    QByteArray WrittenByToolkit(const QString& value) {
        QFile::remove(Path());
        {
            QSettings ini(Path(), QSettings::IniFormat);
            ini.setValue(QStringLiteral("Glyphcaster/Combo"), value);
        }
        return testing::ReadFileBytes(Path());
    }

    QString ReadByToolkit(const QByteArray& bytes, const QString& key) {
        // A fresh name each time: the toolkit keeps files it has read in a cache of its own.
        const QString path = dir_.filePath(QStringLiteral("read-%1.ini").arg(++reads_));
        testing::WriteFileBytes(path, bytes);
        const QVariant value = QSettings(path, QSettings::IniFormat).value(key);
        if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(u',');
        return value.toString();
    }

    QTemporaryDir dir_;
    int reads_ = 0;
};

QStringList AwkwardTexts() {
    QString everyCode;
    for (int code = 1; code <= 255; ++code) everyCode += QChar(code);
    return {everyCode,
            QStringLiteral("   ...:+H#W@"),
            QStringLiteral("a,b;c=d"),
            QStringLiteral(".;:@"),
            QStringLiteral("@ByteArray(x)"),
            QStringLiteral("@"),
            QStringLiteral("\"quoted\" \\ back"),
            QStringLiteral(" trailing "),
            QStringLiteral("  "),
            QString(),
            QString::fromUtf8("░▒▓█ x😀y"),
            QStringLiteral("tab\tx"),
            QStringLiteral("\x01"
                           "1f"),
            QStringLiteral("/home/u/Desktop/")};
}

TEST_F(IniTextTest, ValuesAreWrittenByteForByteAsTheToolkitWritesThem) {
    for (const QString& text : AwkwardTexts()) {
        const QByteArray toolkit = WrittenByToolkit(text);
        IniText ours;
        ours.SetValue(QStringLiteral("Glyphcaster"), QStringLiteral("Combo"), text);
        EXPECT_EQ(ours.bytes(), toolkit) << text.toStdString();
        EXPECT_EQ(IniText(toolkit).Value(QStringLiteral("Glyphcaster"), QStringLiteral("Combo")),
                  std::optional<QString>(text))
            << text.toStdString();
    }
}

TEST_F(IniTextTest, HandWrittenLinesReadAsTheToolkitReadsThem) {
    const char* lines[] = {
        "v = a , b ",        "v=\"a,b\" c",   "v=a\\\nnext",   "v=@@x",
        "v=  lead",          "v=\\101\\x41z", "v=\"ab\"cd, e", "v=",
        "v=x ; a comment",   "v=\"x ; y\"",   "v=\\q\\",       "v=\"open",
        "v=@ByteArray(raw)", "v=tail\\t ",    "v=%41",         "v=a\\\r\nb",
    };
    for (const char* line : lines) {
        const QByteArray text = QByteArray("[Glyphcaster]\n") + line + "\n";
        EXPECT_EQ(IniText(text).Value(QStringLiteral("Glyphcaster"), QStringLiteral("v")),
                  std::optional<QString>(ReadByToolkit(text, QStringLiteral("Glyphcaster/v"))))
            << line;
    }
}

TEST_F(IniTextTest, KeysAndSectionsAreFoundByTheirDecodedNames) {
    const QByteArray text =
        "[General]\ntop=1\n\n[Glyphcaster]\nOutput%20Folder=/out/\nCombo=first\n"
        "[glyphcaster]\nCombo=other case\n[Glyphcaster]\nCombo=last wins\n";
    const IniText ini(text);
    const QString section = QStringLiteral("Glyphcaster");
    EXPECT_EQ(ini.Value(section, QStringLiteral("Output Folder")), std::optional<QString>("/out/"));
    EXPECT_EQ(ini.Value(section, QStringLiteral("Combo")), std::optional<QString>("last wins"));
    EXPECT_EQ(ini.Value(QString(), QStringLiteral("top")), std::optional<QString>("1"));
    EXPECT_EQ(ini.Value(section, QStringLiteral("top")), std::nullopt);
    EXPECT_EQ(ReadByToolkit(text, QStringLiteral("Glyphcaster/Combo")),
              QStringLiteral("last wins"));
}

// A change touches its own line only: other programs' sections, comments, blank lines and the
// file's line breaks stay exactly as they were.
TEST_F(IniTextTest, AChangeRewritesOnlyItsOwnLine) {
    const struct {
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"; kept\r\n[Other]\r\nx = 1\r\n\r\n[Glyphcaster]\r\nOption=1\r\nCombo=a\r\n",  //
         "Option", "3",
         "; kept\r\n[Other]\r\nx = 1\r\n\r\n[Glyphcaster]\r\nOption=3\r\nCombo=a\r\n"},
        {"[Glyphcaster]\nCombo=a ; note\n\n[Other]\ny=2\n",  //
         "Combo", " #",                                      //
         "[Glyphcaster]\nCombo=\" #\" ; note\n\n[Other]\ny=2\n"},
        {"[Glyphcaster]\nCombo=a\n; trailing comment\n\n[Other]\ny=2\n",  //
         "Output Folder", "/o/",                                          //
         "[Glyphcaster]\nCombo=a\nOutput%20Folder=/o/\n; trailing comment\n\n[Other]\ny=2\n"},
        {"[Other]\ny=2", "Option", "2", "[Other]\ny=2\n\n[Glyphcaster]\nOption=2\n"},
        {"", "Option", "2", "[Glyphcaster]\nOption=2\n"},
    };
    for (const auto& c : cases) {
        IniText ini{QByteArray(c.before)};
        ini.SetValue(QStringLiteral("Glyphcaster"), QString::fromLatin1(c.key),
                     QString::fromLatin1(c.value));
        EXPECT_EQ(ini.bytes(), QByteArray(c.after)) << c.before;
        EXPECT_EQ(ReadByToolkit(ini.bytes(), QStringLiteral("Glyphcaster/") + c.key),
                  QString::fromLatin1(c.value));
    }
}

// Files other programs wrote or edited: the section that exists is the one edited, whatever comes
// before it, and a new line takes the file's own line break.
TEST_F(IniTextTest, FilesOtherProgramsWroteAreEditedInPlace) {
    const struct {
        const char* before;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        // a UTF-8 byte-order mark is kept and read past
        {"\xEF\xBB\xBF[Glyphcaster]\r\nOption=1\r\n", "Option", "3",
         "\xEF\xBB\xBF[Glyphcaster]\r\nOption=3\r\n"},
        {"\xEF\xBB\xBF", "Option", "3", "\xEF\xBB\xBF[Glyphcaster]\nOption=3\n"},
        // another program's unbalanced quote does not hide the section after it
        {"[Other]\nnote=\"unbalanced\n[Glyphcaster]\nOption=1\n", "Option", "2",
         "[Other]\nnote=\"unbalanced\n[Glyphcaster]\nOption=2\n"},
        {"[Other]\nnote=\"unbalanced\n\n[Glyphcaster]\nOption=1\n", "Combo", "x",
         "[Other]\nnote=\"unbalanced\n\n[Glyphcaster]\nOption=1\nCombo=x\n"},
        // a comment after the section's last key stays on that key's line
        {"[Glyphcaster]\nCombo=a ; note\n[Other]\ny=2\n", "Option", "2",
         "[Glyphcaster]\nCombo=a ; note\nOption=2\n[Other]\ny=2\n"},
        {"[Glyphcaster]\nCombo=a ; note", "Option", "2", "[Glyphcaster]\nCombo=a ; note\nOption=2"},
        // the file's line breaks: CR LF, and a lone CR
        {"[Glyphcaster]\r\nCombo=a\r\n", "Option", "2", "[Glyphcaster]\r\nCombo=a\r\nOption=2\r\n"},
        {"[Glyphcaster]\rCombo=a\r", "Option", "2", "[Glyphcaster]\rCombo=a\rOption=2\r"},
        {"[Other]\ry=2\r", "Option", "2", "[Other]\ry=2\r\r[Glyphcaster]\rOption=2\r"},
        // keys differing only in letter case are different keys
        {"[Glyphcaster]\ncombo=lower\n", "Combo", "X", "[Glyphcaster]\ncombo=lower\nCombo=X\n"},
    };
    const QString section = QStringLiteral("Glyphcaster");
    for (const auto& c : cases) {
        IniText ini{QByteArray(c.before)};
        ini.SetValue(section, QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(ini.bytes(), QByteArray(c.after)) << c.before;
        EXPECT_EQ(ini.Value(section, QString::fromLatin1(c.key)),
                  std::optional<QString>(QString::fromLatin1(c.value)))
            << c.before;
        ini.SetValue(section, QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(ini.bytes(), QByteArray(c.after)) << "set again: " << c.before;
    }
    const IniText mixed("[Glyphcaster]\ncombo=lower\nCombo=upper\n");
    EXPECT_EQ(mixed.Value(section, QStringLiteral("combo")), std::optional<QString>("lower"));
    EXPECT_EQ(mixed.Value(section, QStringLiteral("Combo")), std::optional<QString>("upper"));
}

}  // namespace
}  // namespace glyphcaster
