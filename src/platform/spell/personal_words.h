#pragma once

#include <QString>
#include <QStringList>

// The user's own word list: the words "Přidat do slovníku" took, one a line
// in a UTF-8 file beside set.ini, so that a copied program folder carries it
// with the settings. Every addition replaces the file safely (a temporary
// file renamed over the old one), so a crash leaves the old list or the new.
class PersonalWords {
public:
    // The list kept in the folder of the settings file iniPath.
    static QString pathBeside(const QString &iniPath);

    explicit PersonalWords(QString path = QString());

    // The words in the file; none when it is missing or unreadable.
    QStringList read() const;
    // Adds the word to the file's list and stores the list; false (the old
    // file intact) when it could not be stored.
    bool add(const QString &word);

    QString path() const { return m_path; }

private:
    QString m_path;
};
