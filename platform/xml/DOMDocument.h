#pragma once
// A small XML DOM with XPath selection: documents, elements, attributes, element text, child lists,
// serialising and parsing, loading and saving files.
//
// Handles: DOMDocument and Node are references to a shared document, like object variables: copying one
// copies the reference, and a default-constructed handle is "Nothing" (using it raises error 91). A node
// keeps its document alive. Nodes created by createElement and nodes taken out by removeChild stay valid
// (detached) until they are appended again or the document goes away.
//
// Text form: a saved or serialised document is written without indentation or line breaks inside the
// markup, attributes in double quotes in the order they were set, empty elements as "<name/>", the five
// markup characters and control characters escaped; a document (not an element) ends each top-level node
// with CR LF. Files are UTF-8 without a byte-order mark and without an XML declaration. Loading drops
// whitespace-only text, comments and processing instructions, so a document saved and loaded again
// serialises to the same bytes.
//
// Typed attribute values are stored as the runtime's text of the value (CStr: the user's locale, no
// grouping), so the runtime's conversions read them back as the same value.
#include "platform/runtime/Currency.h"

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform::xml {

namespace detail {
struct DocumentImpl;
}

class DOMDocument;
class NodeList;
class NamedNodeMap;

enum class NodeType { None = 0, Element = 1, Attribute = 2, Text = 3, CData = 4, Document = 9 };

class Node {
public:
    Node() = default;

    bool isNull() const noexcept { return m_node == nullptr; }
    explicit operator bool() const noexcept { return m_node != nullptr; }
    bool operator==(const Node& other) const noexcept { return m_node == other.m_node && m_kind == other.m_kind; }

    NodeType nodeType() const;
    QString nodeName() const;

    // The text of the node: an element's text is the text of all its descendants in document order, an
    // attribute's text is its value. Setting an element's text replaces all its children by that text.
    QString text() const;
    void setText(const QString& value);

    // The node and its subtree as markup.
    QString xml() const;

    DOMDocument ownerDocument() const;
    Node parentNode() const;   // Nothing for a detached node and for the document

    // Moves `child` (a node of the same document) to the end of this node's children and returns it.
    Node appendChild(const Node& child);
    // Takes `child` out of this node's children and returns it, detached.
    Node removeChild(const Node& child);
    // Parses `markup`, UTF-8 text of one or more nodes in the text form below, and appends the nodes to
    // this element's children in order: the fast way to add many generated elements at once. False,
    // with nothing appended, when the text is not well formed.
    bool appendXML(QByteArrayView markup);

    // A snapshot of the children in document order: removing nodes while walking it visits every child once.
    NodeList childNodes() const;

    // XPath 1.0 relative to this node: the first match (Nothing when none) or all matches in document order.
    Node selectSingleNode(const QString& xpath) const;
    NodeList selectNodes(const QString& xpath) const;

    // Attributes of an element. getAttribute gives no value when the attribute is absent. setAttribute adds
    // a new attribute behind the existing ones, or changes an existing one in place.
    std::optional<QString> getAttribute(const QString& name) const;
    void setAttribute(const QString& name, const QString& value);
    void setAttribute(const QString& name, const char* value) { setAttribute(name, QString::fromUtf8(value)); }
    void setAttribute(const QString& name, int16_t value);
    void setAttribute(const QString& name, int32_t value);
    void setAttribute(const QString& name, int64_t value);
    void setAttribute(const QString& name, float value);
    void setAttribute(const QString& name, double value);
    void setAttribute(const QString& name, const platform::runtime::Currency& value);
    void setAttribute(const QString& name, bool value) = delete;   // no implicit flag texts
    void removeAttribute(const QString& name);
    NamedNodeMap attributes() const;

private:
    friend class DOMDocument;
    friend class NamedNodeMap;
    friend struct detail::DocumentImpl;
    enum class Kind : uint8_t { Node, Attribute };
    Node(std::shared_ptr<detail::DocumentImpl> doc, void* node, Kind kind = Kind::Node)
        : m_doc(std::move(doc)), m_node(node), m_kind(kind) {}
    void requireSet() const;
    void requireElement() const;

    std::shared_ptr<detail::DocumentImpl> m_doc;
    void* m_node = nullptr;   // the parser's node or attribute record, opaque here
    Kind m_kind = Kind::Node;
};

class NodeList {
public:
    NodeList() = default;
    explicit NodeList(std::vector<Node> nodes) : m_nodes(std::move(nodes)) {}
    int length() const noexcept { return static_cast<int>(m_nodes.size()); }
    // The node at a 0-based index, Nothing outside the list.
    Node item(int index) const;
    auto begin() const noexcept { return m_nodes.begin(); }
    auto end() const noexcept { return m_nodes.end(); }

private:
    std::vector<Node> m_nodes;
};

// The attributes of an element, in document order.
class NamedNodeMap {
public:
    int length() const;
    Node item(int index) const;                   // Nothing outside the map
    Node getNamedItem(const QString& name) const; // Nothing when absent

private:
    friend class Node;
    explicit NamedNodeMap(Node element) : m_element(std::move(element)) {}
    Node m_element;
};

// The largest document file that load() reads; a plan of thousands of creditors is well below it.
inline constexpr qint64 kMaxDocumentFileBytes = 16LL * 1024 * 1024;

class DOMDocument {
public:
    DOMDocument() = default;          // Nothing
    static DOMDocument create();      // a new empty document

    bool isNull() const noexcept { return !m_impl; }
    explicit operator bool() const noexcept { return static_cast<bool>(m_impl); }
    bool operator==(const DOMDocument& other) const noexcept { return m_impl == other.m_impl; }

    // The document node itself (for appendChild and XPath from the top).
    Node asNode() const;

    Node documentElement() const;                    // Nothing when the document is empty
    // Puts `element` (an element of this document) in place of the document element; the old one is detached.
    void setDocumentElement(const Node& element);

    Node createElement(const QString& name);

    Node selectSingleNode(const QString& xpath) const { return asNode().selectSingleNode(xpath); }
    NodeList selectNodes(const QString& xpath) const { return asNode().selectNodes(xpath); }
    NodeList childNodes() const { return asNode().childNodes(); }

    QString xml() const;

    // Replaces the content by the parsed text or file. On failure the document is left empty, parseError()
    // tells why, and the result is false. Nodes of the old content stay valid, detached. Only a regular
    // file of at most kMaxDocumentFileBytes is loaded.
    bool loadXML(const QString& text);
    bool load(const QString& path);
    QString parseError() const;

    // Writes the document to `path` (see the text form above). The file is written beside the target and
    // then put in its place, so a failure never leaves a half-written file; a failure raises the runtime's
    // file error (70 permission denied, 61 disk full, 76 path not found, 75 path/file access).
    void save(const QString& path) const;

private:
    friend class Node;
    explicit DOMDocument(std::shared_ptr<detail::DocumentImpl> impl) : m_impl(std::move(impl)) {}
    detail::DocumentImpl& impl() const;

    std::shared_ptr<detail::DocumentImpl> m_impl;
};

} // namespace platform::xml
