#pragma once

#include <QString>

#include <optional>

// Where the user was in a document: the insertion point and the first
// character at the top of the view, as character positions, and how many
// pixels of that character's line lie above the view (less than none where the
// view begins above the line, at the document's top margin).
struct ViewPlace {
    int cursor = 0;
    int top = 0;
    int shift = 0;
    friend bool operator==(const ViewPlace &, const ViewPlace &) = default;
};

// The places of the documents the user had open, one per document file, so
// that opening a document again comes back to where it was left. They live in
// one small file (the state folder's "places.json"); the least recently
// remembered document is forgotten once more than kMostDocuments are kept.
// Documents are told apart by their absolute path, with symbolic links
// resolved. A file that is missing or unreadable holds no places; a place
// that cannot be stored is simply not kept. The document commands use it.
class DocumentPlaces {
public:
    static constexpr int kMostDocuments = 200;

    // The places kept in file; an empty path keeps none.
    explicit DocumentPlaces(QString file);
    // The file in the user's state folder; empty when that cannot be written.
    static QString defaultFile();

    // The place last remembered for the document at path.
    std::optional<ViewPlace> find(const QString &documentPath) const;
    // Remembers the place for the document at path as its most recent one.
    void remember(const QString &documentPath, const ViewPlace &place);

private:
    QString m_file;
};
