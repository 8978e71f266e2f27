#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The program's command line, "nivra [SOUBOR]": the document to open at start,
// given as a path or as a file: address (what a file manager passes), or
// --help. Qt's own options are taken out by the application before this.
namespace CommandLine {

struct Request {
    QString file;                  // the document to open; empty for none
    QString output;                // for standard output (the usage)
    QString errors;                // for standard error
    std::optional<int> exitStatus; // set when the program ends at once
};

// What the arguments after the program's name ask for.
Request parse(const QStringList &arguments);

} // namespace CommandLine
