#pragma once

// The PDFs that office documents were converted to, kept in memory for the rest of the run so
// that opening the same document again shows it at once instead of converting it again. An
// entry belongs to one version of one file (its path, inode, size and change times): a
// document changed or replaced since is converted anew. The least recently used entries go
// once the cache holds more than capacityBytes. Nothing of it is written to disk.
//
// Main thread only.

#include <QByteArray>

#include <list>
#include <optional>
#include <string>

class ConvertedDocumentCache {
public:
    // A few documents' worth: a converted document of a hundred pages takes a few megabytes.
    static constexpr qsizetype capacityBytes = 64 * 1024 * 1024;

    static ConvertedDocumentCache& shared();

    // Names the current version of the file at `path`; empty when it cannot be read.
    static std::string versionKey(const std::string& path);

    std::optional<QByteArray> find(const std::string& key);
    void insert(const std::string& key, QByteArray pdf);
    void clear();
    qsizetype sizeBytes() const { return m_size; }

private:
    struct Entry {
        std::string key;
        QByteArray pdf;
    };
    std::list<Entry> m_entries; // most recently used first
    qsizetype m_size { 0 };
};
