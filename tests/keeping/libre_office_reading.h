#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// What LibreOffice makes of an RTF file, read through its HTML export
// (soffice --headless --convert-to html): the counts of the structures a
// round trip must keep, the bytes of every picture, and the formats it shows
// that the text area does not show all of (languages, borders, capitals).
struct LibreOfficeReading {
    QString error; // empty when LibreOffice read the file
    QList<QByteArray> pictures;
    int cells = 0;
    int listItems = 0;
    int links = 0;
    int footnotes = 0;
    int headerParagraphs = 0;
    int footerParagraphs = 0;
    int pageBreaks = 0; // paragraphs and tables that start a new page
    int sections = 0;   // sections other than the page's own
    // Each distinct one: "lang=cs-CZ", "border-bottom: 1px solid #000000",
    // "font-variant: small-caps", "page-break-after: avoid", sorted.
    QStringList formats;

    // "cells=3 items=2 ..." for comparing two readings in a test message.
    QString summary() const;
    bool sameAs(const LibreOfficeReading &other) const;
};

// The soffice program, empty where LibreOffice is not installed.
QString libreOfficeProgram();

// Converts path in a folder of its own under workFolder, with a private
// LibreOffice profile there so that parallel tests do not share one.
LibreOfficeReading readWithLibreOffice(const QString &path, const QString &workFolder);

// The text LibreOffice shows of an RTF file, list markers included (its plain
// text export); empty with error set where it could not read the file.
QString textWithLibreOffice(const QString &path, const QString &workFolder, QString *error);

// LibreOffice's HTML export of an RTF file, for what it makes of colours and
// faces; empty with error set where it could not read the file.
QString htmlWithLibreOffice(const QString &path, const QString &workFolder, QString *error);
