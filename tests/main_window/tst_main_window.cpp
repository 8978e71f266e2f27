#include "main_window/form1.h"
#include "platform/rich_text_box1.h"
#include "state/module1.h"

#include <QTemporaryDir>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsWithDefaults();
};

void MainWindowTest::startsWithDefaults()
{
    QTemporaryDir dir;
    Module1::state() = EditorState{};
    Module1::setProgramFolder(dir.path());
    Form1 form;
    form.show();
    QCOMPARE(Module1::state().TextSize, 12.0f);
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
