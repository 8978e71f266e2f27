/*
 * Runs LibreOffice as a separate process to turn an RTF file into HTML or plain text, and boils
 * the HTML down to counts, picture bytes and format strings by which two files can be compared.
 * The readers of text, of raw HTML and of the full reading go through one conversion function,
 * which gives each run its own output folder and reports failure through an error string. The
 * structures are found with regular expressions over the exported markup, not with an HTML parser,
 * so the patterns follow the way that export spells its tags. An empty error means success, and a
 * reading with an error equals no other.
 */
#include "libre_office_reading.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>

namespace {

// Counts matches that do not overlap, in capitals or small letters alike. The pattern is a regular
// expression, so callers must escape characters that have a meaning there.
int count(const QString &html, const QString &pattern)
{
    return int(html.count(QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption)));
}

// The paragraphs inside LibreOffice's <div title="header"> blocks (its HTML
// export writes headers and footers so).
int paragraphsIn(const QString &html, const QString &title)
{
    int paragraphs = 0;
    // The lazy (.*?) ends a match at the nearest closing tag, so two header blocks stay two
    // matches and the body between them is not counted. The dot must match line ends too, because
    // a block spans several lines.
    const QRegularExpression div(QStringLiteral("<div title=\"%1\">(.*?)</div>").arg(title),
                                 QRegularExpression::DotMatchesEverythingOption
                                     | QRegularExpression::CaseInsensitiveOption);
    // The space or > after the p keeps longer tag names such as <pre> from counting as paragraphs.
    for (auto it = div.globalMatch(html); it.hasNext();)
        paragraphs += count(it.next().captured(1), QStringLiteral("<p[ >]"));
    return paragraphs;
}

} // namespace

QString LibreOfficeReading::summary() const
{
    QStringList sizes;
    // A picture shows up as its size alone: two of 120 and 95 bytes give "pictures=[120,95]".
    // Readings with equal summaries can therefore still differ in their picture bytes.
    for (const QByteArray &picture : pictures)
        sizes << QString::number(picture.size());
    // The formats and the error are filled in by one arg() call, so a percent sign with digits
    // inside a format is not taken for the place of the error.
    return QStringLiteral("pictures=[%1] cells=%2 items=%3 links=%4 footnotes=%5 header=%6 footer=%7 "
                          "pages=%8 sections=%9 formats=[%10] %11")
        .arg(sizes.join(QLatin1Char(',')))
        .arg(cells)
        .arg(listItems)
        .arg(links)
        .arg(footnotes)
        .arg(headerParagraphs)
        .arg(footerParagraphs)
        .arg(pageBreaks)
        .arg(sections)
        .arg(formats.join(QStringLiteral("; ")), error);
}

bool LibreOfficeReading::sameAs(const LibreOfficeReading &other) const
{
    // Both errors must be empty, so two failed conversions do not pass as equal. Pictures are
    // compared byte for byte and in order.
    return error.isEmpty() && other.error.isEmpty() && pictures == other.pictures && cells == other.cells
           && listItems == other.listItems && links == other.links && footnotes == other.footnotes
           && headerParagraphs == other.headerParagraphs && footerParagraphs == other.footerParagraphs
           && pageBreaks == other.pageBreaks && sections == other.sections && formats == other.formats;
}

QString libreOfficeProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("soffice"));
}

namespace {

// Converts path to the format filter names in a folder of its own (out); the
// converted bytes, or the error.
QByteArray convert(const QString &path, const QString &workFolder, const QString &filter, QString *error,
                   QString *folder = nullptr)
{
    // The number grows through the whole process: lo-1, lo-2 and so on. An original and its resave
    // share a file name, and without separate folders the second export would overwrite the first.
    static int conversions = 0;
    const QString out = QDir(workFolder).filePath(QStringLiteral("lo-%1").arg(++conversions));
    if (folder)
        *folder = out;
    QDir().mkpath(out);
    QProcess process;
    process.setWorkingDirectory(out);
    // The profile folder hangs on workFolder, not on the conversion, so later runs in the same
    // folder find the profile already made. The arguments go as a list, so paths with spaces need
    // no quoting.
    process.start(
        libreOfficeProgram(),
        {QStringLiteral("-env:UserInstallation=")
             + QUrl::fromLocalFile(QDir(workFolder).filePath(QStringLiteral("lo-profile"))).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"),
         out, path});
    // Waits three minutes at most. A program that could not be started also gives false here,
    // without the wait, and ends in the same error.
    if (!process.waitForFinished(180000)) {
        process.kill();
        // Lets the killed process really end before the QProcess object is destroyed.
        process.waitForFinished();
        *error = QStringLiteral("LibreOffice did not finish");
        return {};
    }
    // The output has the input's name with the part of the filter before the first colon as its
    // ending: "a.b.rtf" with "txt:Text (encoded):UTF8" becomes "a.b.txt".
    QFile file(QDir(out).filePath(QFileInfo(path).completeBaseName() + QLatin1Char('.')
                                  + filter.section(QLatin1Char(':'), 0, 0)));
    // The exit code is not looked at; whether the expected output file can be opened decides
    // between success and failure.
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("LibreOffice could not read the file: ")
                 + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return {};
    }
    return file.readAll();
}

} // namespace

QString textWithLibreOffice(const QString &path, const QString &workFolder, QString *error)
{
    return QString::fromUtf8(convert(path, workFolder, QStringLiteral("txt:Text (encoded):UTF8"), error));
}

LibreOfficeReading readWithLibreOffice(const QString &path, const QString &workFolder)
{
    LibreOfficeReading reading;
    QString out;
    const QByteArray converted = convert(path, workFolder, QStringLiteral("html"), &reading.error, &out);
    if (!reading.error.isEmpty())
        return reading;
    const QString html = QString::fromUtf8(converted);
    const QRegularExpression image(QStringLiteral("<img src=\"([^\"]*)\""));
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QString source = it.next().captured(1);
        // An embedded picture carries its bytes as base64 after the first comma, as in
        // "data:image/png;base64,AAEC".
        if (source.startsWith(QLatin1String("data:"))) {
            reading.pictures << QByteArray::fromBase64(source.section(QLatin1Char(','), 1).toLatin1());
            continue;
        }
        // Other sources are file names relative to the output folder, percent-encoded: "a%20b.png"
        // stands for "a b.png".
        QFile picture(QDir(out).filePath(QUrl::fromPercentEncoding(source.toUtf8())));
        // A picture that cannot be opened still takes its place in the list, so the ones after it
        // keep their positions.
        reading.pictures << (picture.open(QIODevice::ReadOnly) ? picture.readAll() : QByteArray("missing"));
    }
    reading.cells = count(html, QStringLiteral("<td[ >]"));
    // Without the space or > after it, "<li" would also match "<link".
    reading.listItems = count(html, QStringLiteral("<li[ >]"));
    // Footnotes and endnotes count together, by their anchors in the running text.
    reading.footnotes = count(html, QStringLiteral("class=\"sd(foot|end)noteanc\""));
    // Links, without the back references of LibreOffice's own notes.
    reading.links = count(html, QStringLiteral("<a href=\"(?!#sd)"));
    // The languages and the style declarations of the formats that a save
    // writes back as the file's words.
    QStringList formats;
    // The whitespace in front keeps attributes that merely end in "lang", such as hreflang, out of
    // the match.
    const QRegularExpression lang(QStringLiteral("\\slang=\"([^\"]*)\""));
    for (auto it = lang.globalMatch(html); it.hasNext();)
        formats << QStringLiteral("lang=") + it.next().captured(1);
    const QRegularExpression style(QStringLiteral("\\sstyle=\"([^\"]*)\""));
    // Anchored at both ends, so a name must fit as a whole: "border-top" does, "border-collapse"
    // does not.
    const QRegularExpression shown(
        QStringLiteral("^(border(-top|-bottom|-left|-right)?|page-break-(before|after|inside)|font-variant|"
                       "text-transform|letter-spacing|background)$"));
    for (auto it = style.globalMatch(html); it.hasNext();) {
        // "border-top: none; margin-left: 1cm" splits into two declarations, of which the first is
        // kept and the second dropped.
        for (const QString &declaration : it.next().captured(1).split(QLatin1Char(';'))) {
            // A format switched off shows as the default ("normal"), which
            // says nothing of the text.
            const QString value = declaration.section(QLatin1Char(':'), 1).trimmed();
            if (shown.match(declaration.section(QLatin1Char(':'), 0, 0).trimmed()).hasMatch()
                && value != QLatin1String("normal") && value != QLatin1String("transparent"))
                formats << declaration.trimmed();
        }
    }
    // Sorted and without duplicates, the list tells which formats occur, not where or how often.
    formats.sort();
    formats.removeDuplicates();
    reading.formats = formats;
    reading.headerParagraphs = paragraphsIn(html, QStringLiteral("header"));
    reading.footerParagraphs = paragraphsIn(html, QStringLiteral("footer"));
    // This counts the breaks one by one, while the formats above hold the same declaration once at
    // most.
    reading.pageBreaks = count(html, QStringLiteral("page-break-before: always"));
    // Its HTML export writes a section as a <div> named after it.
    reading.sections = count(html, QStringLiteral("<div id=\"[A-Za-z]*Section[0-9]*\""));
    return reading;
}

QString htmlWithLibreOffice(const QString &path, const QString &workFolder, QString *error)
{
    return QString::fromUtf8(convert(path, workFolder, QStringLiteral("html"), error));
}
