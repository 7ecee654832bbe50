/*
 * Parses a metadata reply once, in the constructor, and answers XPath queries over it. A reply
 * that is empty, too big, unparsable, carries a DTD or has no root leaves m_document null, and
 * every query then finds nothing. Returned nodes point into the document, which the destructor
 * frees.
 */
#include "MediaLibrary/QBXMLReply.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <QDate>

#include <cstdlib>

QBXMLReply::QBXMLReply(const std::vector<uint8_t>& bytes)
{
    // The int cast below cannot overflow: maximumBytes is 8,388,608.
    if (bytes.empty() || bytes.size() > maximumBytes)
        return;
    // No XML_PARSE_NOENT and no DTD loading: entities are never fetched or substituted.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr document = xmlReadMemory(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()), "reply.xml", nullptr, options);
    if (!document)
        return;
    if (document->intSubset || document->extSubset || !xmlDocGetRootElement(document)) {
        // A refused document is freed here, because m_document stays null and the destructor will
        // not free it.
        xmlFreeDoc(document);
        return;
    }
    m_document = document;
}

QBXMLReply::~QBXMLReply()
{
    if (m_document)
        xmlFreeDoc(m_document);
}

xmlNodePtr QBXMLReply::rootElement() const
{
    return m_document ? xmlDocGetRootElement(m_document) : nullptr;
}

std::vector<xmlNodePtr> QBXMLReply::nodesForXPath(xmlNodePtr node, const char* xpath) const
{
    std::vector<xmlNodePtr> nodes;
    if (!m_document || !node)
        return nodes;
    // A context is made and freed per query; the returned nodes belong to the document, not to the
    // XPath result.
    xmlXPathContextPtr context = xmlXPathNewContext(m_document);
    if (!context)
        return nodes;
    xmlXPathObjectPtr result = xmlXPathNodeEval(node, reinterpret_cast<const xmlChar*>(xpath), context);
    if (result && result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i)
            nodes.push_back(result->nodesetval->nodeTab[i]);
    }
    xmlXPathFreeObject(result);
    xmlXPathFreeContext(context);
    return nodes;
}

std::optional<std::string> QBXMLReply::stringValueForXPath(xmlNodePtr node, const char* xpath) const
{
    auto nodes = nodesForXPath(node, xpath);
    if (nodes.empty())
        return std::nullopt;
    // The content is the text of the node and all its descendants; a null content still yields a
    // present, empty string.
    xmlChar* content = xmlNodeGetContent(nodes.front());
    std::string value = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return value;
}

std::optional<int64_t> QBXMLReply::numberValueForXPath(xmlNodePtr node, const char* xpath) const
{
    auto text = stringValueForXPath(node, xpath);
    if (!text)
        return std::nullopt;
    const char* start = text->c_str();
    // For example, " -42x" skips the space, sees a digit after the sign and reads -42.
    while (*start == ' ' || *start == '\t' || *start == '\n' || *start == '\r')
        ++start;
    const char* digits = start + ((*start == '+' || *start == '-') ? 1 : 0);
    // A bare sign, or text such as "abc", gives nullopt.
    if (*digits < '0' || *digits > '9')
        return std::nullopt;
    // Past the range it reads as the nearest end, as a scanner of integers does.
    return int64_t(std::strtoll(start, nullptr, 10));
}

std::optional<std::string> QBXMLReply::yearOfDate(const std::string& text)
{
    // The format is strict: "2004-2-3" or an impossible date such as "2004-02-30" gives nullopt.
    QDate date = QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date.toString(QStringLiteral("yyyy")).toStdString();
}
