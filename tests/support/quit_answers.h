#pragma once

#include <QStringList>
#include <QtTest>

// The answers to the quit question ("Chcete před ukončením programu dokument
// uložit?") as the rows of a test table, for each way of ending the program:
// F8 (Ukoncit) in tst_commands, closing the main window in tst_main_window.
// The columns: whether the document is modified first, the person's replies
// (as ScriptedPerson takes them, with FreshProgram's "$a.rtf" and "$bad"),
// whether the program ends, and what a.rtf holds afterwards.
namespace QuitAnswers {

inline void addRows()
{
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QStringList>("replies");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("stored");

    QTest::addRow("unchanged: ends without a question") << false << QStringList() << true << "<no file>";
    QTest::addRow("modified, No: ends, document not stored")
        << true << QStringList{"no"} << true << "<no file>";
    QTest::addRow("modified, Cancel: goes on") << true << QStringList{"cancel"} << false << "<no file>";
    QTest::addRow("modified, Yes: stored, then ends")
        << true << QStringList{"yes", "file:$a.rtf"} << true << "typed";
    QTest::addRow("modified, Yes, save dialog cancelled: goes on")
        << true << QStringList{"yes", "cancel"} << false << "<no file>";
    QTest::addRow("modified, Yes, storing fails: goes on, error shown")
        << true << QStringList{"yes", "file:$bad", "ok"} << false << "<no file>";
}

} // namespace QuitAnswers
