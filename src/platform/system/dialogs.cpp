#include "platform/system/dialogs.h"

#include "platform/system/embedded_dialog.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTreeView>

namespace {

Dialogs::Answerer &testAnswerer()
{
    static Dialogs::Answerer answerer;
    return answerer;
}

// A message box that cannot be closed without an answer when it has no
// Cancel button, as the system's boxes behave.
class AnswerBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool closable = true;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!closable && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent *event) override
    {
        if (!closable) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

// The file dialog of the program: always Qt's own, so that the name check runs
// before the dialog closes and a name the user declines keeps it open.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget *parent, const Dialogs::Request &request)
        : QFileDialog(parent)
        , m_request(request)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setNameFilters(request.nameFilters);
        if (request.kind == Dialogs::Kind::SaveFile) {
            setAcceptMode(QFileDialog::AcceptSave);
            setFileMode(QFileDialog::AnyFile);
            // The program asks about replacing a file itself.
            setOption(QFileDialog::DontConfirmOverwrite);
        } else {
            setAcceptMode(QFileDialog::AcceptOpen);
            setFileMode(QFileDialog::ExistingFile);
        }
        if (!request.startFolder.isEmpty())
            setDirectory(request.startFolder);
        if (!request.startName.isEmpty())
            selectFile(request.startName);
        giveColumnsRoom();
    }

    QString chosen() const { return m_chosen; }
    int chosenFilter() const { return nameFilters().indexOf(selectedNameFilter()); }

    void accept() override
    {
        const QString name = selectedFiles().value(0);
        if (m_request.kind != Dialogs::Kind::SaveFile || name.isEmpty() || QFileInfo(name).isDir()) {
            // Opening, or a folder to go into: the dialog's own handling.
            QFileDialog::accept();
            if (result() == QDialog::Accepted)
                m_chosen = selectedFiles().value(0);
            return;
        }
        QString fileName = name;
        if (m_request.check && !m_request.check(this, fileName, chosenFilter()))
            return;
        m_chosen = fileName;
        QDialog::accept();
    }

private:
    // The list shows name, size, kind and date; the last three get the room
    // their longest texts need, the name takes the rest of a wide dialog.
    void giveColumnsRoom()
    {
        setViewMode(QFileDialog::Detail);
        resize(780, 480);
        // The places on the left ("Počítač", the home folder) are not cut either.
        if (auto *splitter = findChild<QSplitter *>(QStringLiteral("splitter")))
            splitter->setSizes({150, 630});
        auto *tree = findChild<QTreeView *>(QStringLiteral("treeView"));
        if (!tree)
            return;
        const QFontMetrics metrics(tree->font());
        const QLocale locale = QLocale::system();
        const QString widest[] = {
            locale.formattedDataSize(999'900'000),
            QStringLiteral("Soubor rtf Folder"),
            locale.toString(QDateTime(QDate(2026, 12, 28), QTime(23, 58)), QLocale::ShortFormat),
        };
        QHeaderView *header = tree->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column <= 3; ++column) {
            const QString title =
                tree->model() ? tree->model()->headerData(column, Qt::Horizontal).toString() : QString();
            const int room = std::max(metrics.horizontalAdvance(widest[column - 1]),
                                      header->fontMetrics().horizontalAdvance(title));
            header->setSectionResizeMode(column, QHeaderView::Interactive);
            header->resizeSection(column, room + 3 * metrics.averageCharWidth());
        }
    }

    Dialogs::Request m_request;
    QString m_chosen;
};

} // namespace

void Dialogs::setTestAnswerer(Answerer answerer)
{
    testAnswerer() = std::move(answerer);
}

Dialogs::Answer Dialogs::question(QWidget *parent, const QString &text, const QString &title, Buttons buttons,
                                  Answer defaultAnswer)
{
    Request request;
    request.kind = Kind::Question;
    request.text = text;
    request.title = title.isEmpty() ? programTitle() : title;
    request.buttons = buttons;
    request.defaultAnswer = defaultAnswer;
    return ask(parent, request).answer;
}

void Dialogs::error(QWidget *parent, const QString &text)
{
    Request request;
    request.kind = Kind::Error;
    request.text = text;
    request.title = programTitle();
    ask(parent, request);
}

Dialogs::Reply Dialogs::chooseFile(QWidget *parent, Request request)
{
    if (!testAnswerer())
        return ask(parent, request);
    // A test's reply goes through the same name check as a person's; a
    // declined name shows the dialog again.
    for (;;) {
        Reply reply = ask(parent, request);
        if (reply.fileName.isEmpty() || request.kind != Kind::SaveFile || !request.check
            || request.check(parent, reply.fileName, reply.filterIndex))
            return reply;
        request.startName = reply.fileName;
    }
}

Dialogs::Reply Dialogs::ask(QWidget *parent, const Request &request)
{
    if (testAnswerer())
        return testAnswerer()(request);
    if (request.kind == Kind::OpenFile || request.kind == Kind::SaveFile)
        return showFileDialog(parent, request);
    return showMessageBox(parent, request);
}

Dialogs::Reply Dialogs::showMessageBox(QWidget *parent, const Request &request)
{
    AnswerBox box(parent);
    box.setWindowTitle(request.title);
    box.setText(request.text);
    Reply reply;
    if (request.kind == Kind::Error) {
        box.setIcon(QMessageBox::Critical);
        QPushButton *ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        EmbeddedDialog::exec(&box);
        return reply;
    }
    box.setIcon(QMessageBox::Question);
    // The accelerators A, N and S work with Alt and, in the box, alone.
    QPushButton *yes = box.addButton(QStringLiteral("&Ano"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("&Ne"), QMessageBox::NoRole);
    QPushButton *cancel = nullptr;
    if (request.buttons == Buttons::YesNoCancel) {
        cancel = box.addButton(QStringLiteral("&Storno"), QMessageBox::RejectRole);
        box.setEscapeButton(cancel);
    } else {
        box.closable = false;
    }
    box.setDefaultButton(request.defaultAnswer == No ? no : yes);
    EmbeddedDialog::exec(&box);
    if (box.clickedButton() == yes)
        reply.answer = Yes;
    else if (box.clickedButton() == no)
        reply.answer = No;
    else
        reply.answer = Cancel;
    return reply;
}

Dialogs::Reply Dialogs::showFileDialog(QWidget *parent, const Request &request)
{
    FileDialog dialog(parent, request);
    Reply reply;
    if (EmbeddedDialog::exec(&dialog) == QDialog::Accepted) {
        reply.fileName = dialog.chosen();
        reply.filterIndex = dialog.chosenFilter();
    }
    return reply;
}
