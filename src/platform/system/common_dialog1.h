#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QWidget;

// The open and save dialogs of the main window, one component for both. It
// keeps the last chosen file name and starts the next dialog with it where
// that lies in InitDir, the folder the dialog starts in; each choice's folder
// is remembered for later dialogs (DialogFolder). Filter
// holds pairs of a description and a pattern separated by vertical bars
// ("RichTextFile|*.rtf|Vše|*.*"); each pair is one choice of the dialog. The
// save dialog asks before replacing an existing file, and gives a name typed
// without an extension the extension of the chosen pattern ("a" becomes
// "a.rtf" while "RichTextFile" is chosen). The document commands use it.
class CommonDialog1 : public QObject {
    Q_OBJECT
public:
    explicit CommonDialog1(QWidget *parent);

    // When true, a cancelled dialog makes ShowOpen and ShowSave return false;
    // when false they return true and FileName stays as it was.
    bool CancelError() const { return m_cancelError; }
    void setCancelError(bool on) { m_cancelError = on; }
    QString Filter() const { return m_filter; }
    void setFilter(const QString &filter) { m_filter = filter; }
    // The folder the next dialog starts in; empty for the last file's folder.
    QString InitDir() const { return m_initDir; }
    void setInitDir(const QString &folder) { m_initDir = folder; }

    // Shows the open dialog; true once an existing file was chosen.
    bool ShowOpen();
    // Shows the save dialog; true once a name was chosen.
    bool ShowSave();

    // The full path of the chosen file.
    QString FileName() const { return m_fileName; }
    void setFileName(const QString &fileName) { m_fileName = fileName; }
    // The chosen file's name without its folder.
    QString FileTitle() const;

    // The dialog's choices for a filter text: "Name (patterns)", with "*.*"
    // meaning every file.
    static QStringList nameFilters(const QString &filter);
    // The patterns of one choice of a filter text.
    static QStringList patterns(const QString &filter, int index);

private:
    bool show(bool save);
    bool acceptSaveName(QWidget *dialog, QString &fileName, int filterIndex) const;

    bool m_cancelError = false;
    QString m_filter;
    QString m_initDir;
    QString m_fileName;
};
