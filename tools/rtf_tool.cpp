// rtf-tool: shows how Nivra reads an RTF file, for checking files by hand.
//   rtf-tool text FILE         the plain text, one paragraph a line, UTF-8; a list
//                              item with its marker and a tab, a table row as
//                              its cells separated by tabs
//   rtf-tool roundtrip IN OUT  reads IN and writes it back as OUT
//   rtf-tool dump FILE         the runs of each paragraph with their formats
//   rtf-tool lost FILE         what a save over FILE would lose, as the question
//                              before saving names it
#include "platform/rtf/rtf_file.h"
#include "platform/rtf/rtf_model.h"
#include "platform/widgets/rich_text_box1.h"
#include "support/document_text.h"
#include "support/format_description.h"

#include <QGuiApplication>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace {

int fail(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toUtf8().constData());
    return 1;
}

void print(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

int run(const QStringList &args)
{
    const QString usage =
        QStringLiteral("usage: rtf-tool text FILE | roundtrip IN OUT | dump FILE | lost FILE");
    if (args.size() < 2)
        return fail(usage);
    const QString command = args.at(0);
    // The text area's own font, so that the text reads as it does there.
    QTextDocument document;
    document.setDefaultFont(RichTextBox1::designFont());
    QString error;
    if (!RtfFile::load(args.at(1), &document, &error))
        return fail(args.at(1) + QStringLiteral(": ") + error);

    if (command == QLatin1String("text") && args.size() == 2) {
        for (const QString &paragraph : DocumentText::paragraphs(&document))
            print(paragraph + QLatin1Char('\n'));
        return 0;
    }
    if (command == QLatin1String("roundtrip") && args.size() == 3) {
        if (!RtfFile::save(args.at(2), &document, &error))
            return fail(args.at(2) + QStringLiteral(": ") + error);
        return 0;
    }
    if (command == QLatin1String("dump") && args.size() == 2) {
        int number = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            print(QStringLiteral("paragraph %1 %2%3\n")
                      .arg(++number)
                      .arg(FormatDescription::paragraph(format), FormatDescription::starts(format)));
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                print(QStringLiteral("  [%1] \"%2\"\n")
                          .arg(FormatDescription::character(fragment.charFormat(), document.defaultFont()),
                               fragment.text()));
            }
        }
        return 0;
    }
    if (command == QLatin1String("lost") && args.size() == 2) {
        // What the save over this file would ask about, a line each.
        const QStringList lost = RtfModel::get(&document, RtfModel::LostParts);
        for (const QString &part : lost)
            print(part + QLatin1Char('\n'));
        return 0;
    }
    return fail(usage);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    int code = run(app.arguments().mid(1));
    // The output is complete: the process ends here, without the teardown of
    // the application and its font configuration, which would take longer
    // than reading a small file. Output that could not be written is a failure.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout)) && code == 0)
        code = 1;
    std::fflush(stderr);
    std::_Exit(code);
}
