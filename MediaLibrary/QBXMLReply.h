#pragma once

// A metadata service's XML reply, parsed by libxml2 with no network access, no external
// entities or DTDs, and a size limit; a document that declares a DTD at all is refused, so no
// entity can expand. What does not parse gives a reply without nodes: a lookup over it finds
// nothing.
//
// Nodes belong to their reply and are valid while it lives. XPath expressions are the
// program's own constants.

#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QBXMLReply {
public:
    // Replies are a few hundred kilobytes at most; a bigger one is not a metadata reply.
    static constexpr size_t maximumBytes = 8 * 1024 * 1024;

    explicit QBXMLReply(const std::vector<uint8_t>& bytes);
    ~QBXMLReply();
    QBXMLReply(const QBXMLReply&) = delete;
    QBXMLReply& operator=(const QBXMLReply&) = delete;

    bool isValid() const { return m_document != nullptr; }
    // The document node (a null node when the reply did not parse).
    xmlNodePtr document() const { return reinterpret_cast<xmlNodePtr>(m_document); }
    xmlNodePtr rootElement() const;

    // The nodes `xpath` selects from `node`, in document order.
    std::vector<xmlNodePtr> nodesForXPath(xmlNodePtr node, const char* xpath) const;
    // The string value of the first selected node; nullopt when none is selected.
    std::optional<std::string> stringValueForXPath(xmlNodePtr node, const char* xpath) const;
    // The first selected node's text read as an integer (white space, an optional sign,
    // digits); nullopt when none is selected or the text does not start with an integer.
    std::optional<int64_t> numberValueForXPath(xmlNodePtr node, const char* xpath) const;

    // "yyyy" of a "yyyy-MM-dd" date; nullopt for any other text.
    static std::optional<std::string> yearOfDate(const std::string& text);

private:
    xmlDocPtr m_document { nullptr };
};
