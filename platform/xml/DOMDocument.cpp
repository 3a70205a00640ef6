#include "platform/xml/DOMDocument.h"

#include "platform/runtime/Conversions.h"
#include "platform/runtime/Errors.h"
#include "platform/runtime/RegularFile.h"
#include "platform/runtime/SafeSave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <pugixml.hpp>

#include <cstdlib>
#include <map>
#include <mutex>
#include <string>

namespace platform::xml {

using runtime::raiseError;

namespace {

// The parser's memory. A tree is built in pages of one size plus a few large blocks (the copy of a
// parsed text), and a tree that goes away is often followed at once by one of about the same size (the
// planner rebuilds its profiles on every summary). Freed blocks are kept for the next tree, up to a
// bound: memory the process already has costs little to use again, while memory fresh from the system
// costs a page fault for every page it touches.
namespace memory {

constexpr size_t header = 16;              // the block's size, in front of it; keeps malloc's alignment
constexpr size_t keptLimit = size_t(32) << 20;

struct Cache {
    std::mutex lock;
    std::multimap<size_t, void*> kept;     // blocks by size
    size_t keptBytes = 0;
};

Cache& cache()
{
    static Cache* c = new Cache;           // never destroyed: trees freed at exit still return here
    return *c;
}

void* allocate(size_t size)
{
    Cache& c = cache();
    {
        const std::lock_guard<std::mutex> guard(c.lock);
        // The smallest kept block that fits, if it is not more than twice the size asked for.
        const auto it = c.kept.lower_bound(size);
        if (it != c.kept.end() && it->first / 2 <= size) {
            void* block = it->second;
            c.keptBytes -= it->first;
            c.kept.erase(it);
            return static_cast<char*>(block) + header;
        }
    }
    void* block = std::malloc(size + header);
    if (!block)
        return nullptr;
    *static_cast<size_t*>(block) = size;
    return static_cast<char*>(block) + header;
}

void deallocate(void* ptr)
{
    if (!ptr)
        return;
    void* block = static_cast<char*>(ptr) - header;
    const size_t size = *static_cast<size_t*>(block);
    Cache& c = cache();
    {
        const std::lock_guard<std::mutex> guard(c.lock);
        if (c.keptBytes + size <= keptLimit) {
            try {
                c.kept.emplace(size, block);
                c.keptBytes += size;
                return;
            } catch (const std::bad_alloc&) {
            }
        }
    }
    std::free(block);
}

} // namespace memory

// Every parser tree is made here, so that the parser allocates through the cache from its first block on.
std::unique_ptr<pugi::xml_document> newTree()
{
    static const bool installed = [] {
        pugi::set_memory_management_functions(memory::allocate, memory::deallocate);
        return true;
    }();
    (void)installed;
    return std::make_unique<pugi::xml_document>();
}

} // namespace

namespace detail {

// The parser's document holds every node of a DOMDocument, attached or not: it cannot keep a node
// outside its tree, so created and removed nodes wait in a hidden element at the top level (the parking
// element), which no query, child list or serialisation shows.
struct DocumentImpl {
    std::unique_ptr<pugi::xml_document> doc;
    pugi::xml_node parking;
    // Trees replaced by a load: nodes of them that callers still hold stay valid.
    std::vector<std::unique_ptr<pugi::xml_document>> retired;
    QString parseError;

    DocumentImpl() { fresh(); }

    void fresh() { adopt(newTree()); }

    // Puts a new tree in place of the current one, which is retired.
    void adopt(std::unique_ptr<pugi::xml_document> tree)
    {
        if (doc)
            retired.push_back(std::move(doc));
        doc = std::move(tree);
        parking = doc->append_child(pugi::node_element);
    }

    bool isParking(pugi::xml_node n) const { return n == parking; }

    // True when the node lies in the parking element (detached) or in a retired tree.
    bool detached(pugi::xml_node n) const
    {
        for (pugi::xml_node p = n; p; p = p.parent()) {
            if (p == parking)
                return true;
            if (p.type() == pugi::node_document)
                return p != *doc;
        }
        return true;
    }
};

} // namespace detail

namespace {

// Options for parsing: character references and CDATA sections; whitespace-only text, comments,
// processing instructions and the document type are dropped. Line ends and whitespace in attribute
// values are kept as written: the serialiser writes a carriage return in text as it is, so normalising
// line ends on reading would change a text that was saved.
constexpr unsigned parseOptions = pugi::parse_cdata | pugi::parse_escapes;
constexpr unsigned printOptions = pugi::format_raw | pugi::format_no_declaration;

QString fromUtf8(const char* s) { return QString::fromUtf8(s); }

struct StringWriter : pugi::xml_writer {
    std::string out;
    void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), size); }
};

inline pugi::xml_node pnode(void* p) { return pugi::xml_node(static_cast<pugi::xml_node_struct*>(p)); }
inline pugi::xml_attribute pattr(void* p) { return pugi::xml_attribute(static_cast<pugi::xml_attribute_struct*>(p)); }

bool isNameStart(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == ':';
    return true;
}
bool isNameChar(QChar c)
{
    const char16_t u = c.unicode();
    return isNameStart(c) || (u >= '0' && u <= '9') || u == '-' || u == '.';
}

// A text as the parser's UTF-8, without a heap allocation for the short ASCII names and values that
// make up nearly all attribute work.
class Utf8 {
public:
    explicit Utf8(const QString& s)
    {
        const qsizetype n = s.size();
        if (n < qsizetype(sizeof m_small)) {
            const char16_t* d = reinterpret_cast<const char16_t*>(s.constData());
            qsizetype i = 0;
            for (; i < n && d[i] < 0x80 && d[i] != 0; ++i)
                m_small[i] = static_cast<char>(d[i]);
            if (i == n) {
                m_small[n] = 0;
                m_ptr = m_small;
                return;
            }
        }
        m_big = s.toUtf8();
        m_ptr = m_big.constData();
    }
    const char* c_str() const { return m_ptr; }

private:
    char m_small[64];
    QByteArray m_big;
    const char* m_ptr = nullptr;
};

// A text as XML can hold it: XML has no NUL character, so every NUL is dropped and the text on
// both sides of it is kept.
QString xmlText(const QString& value)
{
    if (!value.contains(QChar(0)))
        return value;
    QString out = value;
    out.remove(QChar(0));
    return out;
}

bool isXmlName(const QString& name)
{
    if (name.isEmpty() || !isNameStart(name.front()))
        return false;
    for (QChar c : name)
        if (!isNameChar(c))
            return false;
    return true;
}

void requireName(const QString& name)
{
    if (!isXmlName(name))
        raiseError(runtime::errInvalidCall, QStringLiteral("'%1' is not a valid XML name.").arg(name));
}

// A plain child name ("creditors"): selected directly instead of through the XPath engine.
bool isPlainChildName(const QString& xpath)
{
    if (!isXmlName(xpath))
        return false;
    return !xpath.contains(u':');
}

QString escapeAttribute(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (QChar c : value) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        default:
            if (c.unicode() < 32)
                out += QStringLiteral("&#%1;").arg(c.unicode());
            else
                out += c;
        }
    }
    return out;
}

} // namespace

// ---- Node ----

void Node::requireSet() const
{
    if (!m_node)
        raiseError(runtime::errObjectNotSet);
}

void Node::requireElement() const
{
    requireSet();
    if (m_kind != Kind::Node || pnode(m_node).type() != pugi::node_element)
        raiseError(runtime::errActionNotSupported);
}

NodeType Node::nodeType() const
{
    requireSet();
    if (m_kind == Kind::Attribute)
        return NodeType::Attribute;
    switch (pnode(m_node).type()) {
    case pugi::node_element: return NodeType::Element;
    case pugi::node_pcdata: return NodeType::Text;
    case pugi::node_cdata: return NodeType::CData;
    case pugi::node_document: return NodeType::Document;
    default: return NodeType::None;
    }
}

QString Node::nodeName() const
{
    requireSet();
    if (m_kind == Kind::Attribute)
        return fromUtf8(pattr(m_node).name());
    switch (pnode(m_node).type()) {
    case pugi::node_element: return fromUtf8(pnode(m_node).name());
    case pugi::node_pcdata: return QStringLiteral("#text");
    case pugi::node_cdata: return QStringLiteral("#cdata-section");
    case pugi::node_document: return QStringLiteral("#document");
    default: return {};
    }
}

QString Node::text() const
{
    requireSet();
    if (m_kind == Kind::Attribute)
        return fromUtf8(pattr(m_node).value());
    pugi::xml_node n = pnode(m_node);
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
        return fromUtf8(n.value());
    if (n.type() == pugi::node_document) {
        const Node root = DOMDocument(m_doc).documentElement();
        return root ? root.text() : QString();
    }
    // The common case, an element holding one text, without walking.
    pugi::xml_node first = n.first_child();
    if (first && !first.next_sibling() && (first.type() == pugi::node_pcdata || first.type() == pugi::node_cdata))
        return fromUtf8(first.value());
    std::string out;
    for (pugi::xml_node d = n.first_child(); d;) {
        if (d.type() == pugi::node_pcdata || d.type() == pugi::node_cdata)
            out += d.value();
        if (d.first_child()) {
            d = d.first_child();
            continue;
        }
        while (d && d != n && !d.next_sibling())
            d = d.parent();
        if (!d || d == n)
            break;
        d = d.next_sibling();
    }
    return QString::fromStdString(out);
}

void Node::setText(const QString& text)
{
    requireSet();
    const QString value = xmlText(text);
    const QByteArray utf8 = value.toUtf8();
    if (m_kind == Kind::Attribute) {
        pattr(m_node).set_value(utf8.constData());
        return;
    }
    pugi::xml_node n = pnode(m_node);
    if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
        n.set_value(utf8.constData());
        return;
    }
    if (n.type() != pugi::node_element)
        raiseError(runtime::errActionNotSupported);
    pugi::xml_node first = n.first_child();
    if (first && !first.next_sibling() && first.type() == pugi::node_pcdata) {
        // Rewritten in place: a month-by-month update costs the same however large the document is.
        if (value.isEmpty())
            m_doc->parking.append_move(first);
        else
            first.set_value(utf8.constData());
        return;
    }
    while (pugi::xml_node c = n.first_child())
        m_doc->parking.append_move(c);
    if (!value.isEmpty())
        n.append_child(pugi::node_pcdata).set_value(utf8.constData());
}

QString Node::xml() const
{
    requireSet();
    if (m_kind == Kind::Attribute) {
        pugi::xml_attribute a = pattr(m_node);
        return fromUtf8(a.name()) + QLatin1String("=\"") + escapeAttribute(fromUtf8(a.value())) + QLatin1Char('"');
    }
    pugi::xml_node n = pnode(m_node);
    if (n.type() == pugi::node_document)
        return DOMDocument(m_doc).xml();
    StringWriter w;
    n.print(w, "", printOptions, pugi::encoding_utf8);
    return QString::fromStdString(w.out);
}

DOMDocument Node::ownerDocument() const
{
    requireSet();
    if (m_kind == Kind::Node && pnode(m_node).type() == pugi::node_document)
        return DOMDocument();   // a document has no owner
    return DOMDocument(m_doc);
}

Node Node::parentNode() const
{
    requireSet();
    if (m_kind == Kind::Attribute)
        return Node();
    pugi::xml_node p = pnode(m_node).parent();
    if (!p || m_doc->isParking(p))
        return Node();
    return Node(m_doc, p.internal_object());
}

Node Node::appendChild(const Node& child)
{
    requireSet();
    child.requireSet();
    if (m_kind != Kind::Node || child.m_kind != Kind::Node)
        raiseError(runtime::errInvalidCall, QStringLiteral("This node cannot take children of this kind."));
    if (child.m_doc != m_doc)
        raiseError(runtime::errInvalidCall, QStringLiteral("The node belongs to another document."));
    pugi::xml_node parent = pnode(m_node);
    pugi::xml_node c = pnode(child.m_node);
    const auto ptype = parent.type();
    if (ptype != pugi::node_element && ptype != pugi::node_document)
        raiseError(runtime::errInvalidCall, QStringLiteral("This node cannot take children."));
    if (c.type() == pugi::node_document)
        raiseError(runtime::errInvalidCall, QStringLiteral("A document cannot be appended."));
    if (ptype == pugi::node_document) {
        if (c.type() != pugi::node_element)
            raiseError(runtime::errInvalidCall, QStringLiteral("Only an element can stand at the top of a document."));
        const Node root = DOMDocument(m_doc).documentElement();
        if (root && root != child)
            raiseError(runtime::errInvalidCall, QStringLiteral("Only one top level element is allowed in an XML document."));
    }
    if (!parent.append_move(c))
        raiseError(runtime::errInvalidCall, QStringLiteral("A node cannot be appended to itself or to its own descendant."));
    return child;
}

bool Node::appendXML(QByteArrayView markup)
{
    requireElement();
    // Parsed into a holder among the detached nodes first, so that a text that fails halfway leaves
    // this element as it was.
    pugi::xml_node holder = m_doc->parking.append_child(pugi::node_element);
    const bool ok = holder.append_buffer(markup.constData(), static_cast<size_t>(markup.size()), parseOptions,
                                         pugi::encoding_utf8);
    if (ok) {
        pugi::xml_node target = pnode(m_node);
        while (pugi::xml_node c = holder.first_child())
            target.append_move(c);
    }
    m_doc->parking.remove_child(holder);
    return ok;
}

Node Node::removeChild(const Node& child)
{
    requireSet();
    child.requireSet();
    if (child.m_doc != m_doc || child.m_kind != Kind::Node || m_kind != Kind::Node
        || pnode(child.m_node).parent() != pnode(m_node))
        raiseError(runtime::errInvalidCall, QStringLiteral("The node is not a child of this node."));
    m_doc->parking.append_move(pnode(child.m_node));
    return child;
}

NodeList Node::childNodes() const
{
    requireSet();
    std::vector<Node> nodes;
    if (m_kind == Kind::Node) {
        for (pugi::xml_node c = pnode(m_node).first_child(); c; c = c.next_sibling())
            if (!m_doc->isParking(c))
                nodes.push_back(Node(m_doc, c.internal_object()));
    }
    return NodeList(std::move(nodes));
}

namespace {

pugi::xpath_query compile(const QString& xpath)
{
    try {
        return pugi::xpath_query(xpath.toUtf8().constData());
    } catch (const pugi::xpath_exception& e) {
        raiseError(runtime::errInvalidCall, QStringLiteral("Invalid XPath expression '%1': %2").arg(xpath, fromUtf8(e.what())));
    }
}

} // namespace

Node Node::selectSingleNode(const QString& xpath) const
{
    requireSet();
    if (m_kind != Kind::Node)
        raiseError(runtime::errActionNotSupported);
    pugi::xml_node ctx = pnode(m_node);
    if (isPlainChildName(xpath)) {
        // The parking element has no name, so it never matches.
        pugi::xml_node c = ctx.child(Utf8(xpath).c_str());
        return c ? Node(m_doc, c.internal_object()) : Node();
    }
    const NodeList all = selectNodes(xpath);
    return all.item(0);
}

NodeList Node::selectNodes(const QString& xpath) const
{
    requireSet();
    if (m_kind != Kind::Node)
        raiseError(runtime::errActionNotSupported);
    pugi::xml_node ctx = pnode(m_node);
    const pugi::xpath_query query = compile(xpath);
    if (query.return_type() != pugi::xpath_type_node_set)
        raiseError(runtime::errInvalidCall, QStringLiteral("The XPath expression '%1' does not select nodes.").arg(xpath));
    pugi::xpath_node_set found;
    try {
        found = query.evaluate_node_set(ctx);
    } catch (const pugi::xpath_exception& e) {
        raiseError(runtime::errInvalidCall, fromUtf8(e.what()));
    }
    found.sort();
    const bool fromDetached = m_doc->detached(ctx);
    std::vector<Node> nodes;
    nodes.reserve(found.size());
    for (const pugi::xpath_node& x : found) {
        if (x.attribute()) {
            if (!fromDetached && m_doc->detached(x.parent()))
                continue;
            nodes.push_back(Node(m_doc, x.attribute().internal_object(), Kind::Attribute));
        } else {
            if (m_doc->isParking(x.node()) || (!fromDetached && m_doc->detached(x.node())))
                continue;
            nodes.push_back(Node(m_doc, x.node().internal_object()));
        }
    }
    return NodeList(std::move(nodes));
}

std::optional<QString> Node::getAttribute(const QString& name) const
{
    requireElement();
    pugi::xml_attribute a = pnode(m_node).attribute(Utf8(name).c_str());
    if (!a)
        return std::nullopt;
    return fromUtf8(a.value());
}

void Node::setAttribute(const QString& name, const QString& value)
{
    requireElement();
    const Utf8 key(name);
    pugi::xml_node n = pnode(m_node);
    pugi::xml_attribute a = n.attribute(key.c_str());
    if (!a) {
        requireName(name);
        a = n.append_attribute(key.c_str());
    }
    a.set_value(Utf8(xmlText(value)).c_str());
}

void Node::setAttribute(const QString& name, int16_t value) { setAttribute(name, runtime::CStr(value)); }
void Node::setAttribute(const QString& name, int32_t value) { setAttribute(name, runtime::CStr(value)); }
void Node::setAttribute(const QString& name, int64_t value) { setAttribute(name, QString::number(value)); }
void Node::setAttribute(const QString& name, float value) { setAttribute(name, runtime::CStr(value)); }
void Node::setAttribute(const QString& name, double value) { setAttribute(name, runtime::CStr(value)); }
void Node::setAttribute(const QString& name, const runtime::Currency& value) { setAttribute(name, runtime::CStr(value)); }

void Node::removeAttribute(const QString& name)
{
    requireElement();
    pnode(m_node).remove_attribute(Utf8(name).c_str());
}

NamedNodeMap Node::attributes() const
{
    requireElement();
    return NamedNodeMap(*this);
}

// ---- NodeList, NamedNodeMap ----

Node NodeList::item(int index) const
{
    if (index < 0 || index >= length())
        return Node();
    return m_nodes[static_cast<size_t>(index)];
}

int NamedNodeMap::length() const
{
    int n = 0;
    for (pugi::xml_attribute a = pnode(m_element.m_node).first_attribute(); a; a = a.next_attribute())
        ++n;
    return n;
}

Node NamedNodeMap::item(int index) const
{
    if (index < 0)
        return Node();
    for (pugi::xml_attribute a = pnode(m_element.m_node).first_attribute(); a; a = a.next_attribute())
        if (index-- == 0)
            return Node(m_element.m_doc, a.internal_object(), Node::Kind::Attribute);
    return Node();
}

Node NamedNodeMap::getNamedItem(const QString& name) const
{
    pugi::xml_attribute a = pnode(m_element.m_node).attribute(Utf8(name).c_str());
    return a ? Node(m_element.m_doc, a.internal_object(), Node::Kind::Attribute) : Node();
}

// ---- DOMDocument ----

DOMDocument DOMDocument::create() { return DOMDocument(std::make_shared<detail::DocumentImpl>()); }

detail::DocumentImpl& DOMDocument::impl() const
{
    if (!m_impl)
        raiseError(runtime::errObjectNotSet);
    return *m_impl;
}

Node DOMDocument::asNode() const
{
    return Node(m_impl, impl().doc->internal_object());
}

Node DOMDocument::documentElement() const
{
    detail::DocumentImpl& d = impl();
    for (pugi::xml_node c = d.doc->first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && !d.isParking(c))
            return Node(m_impl, c.internal_object());
    return Node();
}

void DOMDocument::setDocumentElement(const Node& element)
{
    detail::DocumentImpl& d = impl();
    element.requireElement();
    if (element.m_doc != m_impl)
        raiseError(runtime::errInvalidCall, QStringLiteral("The node belongs to another document."));
    const Node old = documentElement();
    if (old == element)
        return;
    if (!d.doc->append_move(pnode(element.m_node)))
        raiseError(runtime::errInvalidCall);
    if (old)
        d.parking.append_move(pnode(old.m_node));
}

Node DOMDocument::createElement(const QString& name)
{
    detail::DocumentImpl& d = impl();
    requireName(name);
    pugi::xml_node n = d.parking.append_child(pugi::node_element);
    n.set_name(Utf8(name).c_str());
    return Node(m_impl, n.internal_object());
}

QString DOMDocument::xml() const
{
    detail::DocumentImpl& d = impl();
    StringWriter w;
    for (pugi::xml_node c = d.doc->first_child(); c; c = c.next_sibling()) {
        if (d.isParking(c))
            continue;
        c.print(w, "", printOptions, pugi::encoding_utf8);
        w.out += "\r\n";
    }
    return QString::fromStdString(w.out);
}

namespace {

QString describe(const pugi::xml_parse_result& r)
{
    return QStringLiteral("%1 (at byte %2)").arg(fromUtf8(r.description())).arg(static_cast<qlonglong>(r.offset));
}

} // namespace

bool DOMDocument::loadXML(const QString& text)
{
    detail::DocumentImpl& d = impl();
    d.parseError.clear();
    const QByteArray utf8 = text.toUtf8();
    auto doc = newTree();
    const pugi::xml_parse_result r = doc->load_buffer(utf8.constData(), static_cast<size_t>(utf8.size()),
                                                      parseOptions, pugi::encoding_utf8);
    if (!r) {
        d.fresh();
        d.parseError = describe(r);
        return false;
    }
    d.adopt(std::move(doc));
    return true;
}

bool DOMDocument::load(const QString& path)
{
    detail::DocumentImpl& d = impl();
    d.parseError.clear();
    const auto fail = [&d](const QString& why) {
        d.fresh();
        d.parseError = why;
        return false;
    };
    // A name may stand for a named pipe or a device as well as for a file; only a regular file of
    // a size that a document can have is read.
    QByteArray bytes;
    try {
        bytes = runtime::readRegularFile(path, kMaxDocumentFileBytes);
    } catch (const runtime::RuntimeError& e) {
        return fail(e.description());
    }
    auto doc = newTree();
    const pugi::xml_parse_result r = doc->load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                                                      parseOptions, pugi::encoding_auto);
    if (!r)
        return fail(describe(r));
    if (r.encoding == pugi::encoding_utf8) {
        // Text in another code page without a declaration saying so is no readable document.
        QStringDecoder decoder(QStringDecoder::Utf8);
        (void)QString(decoder(bytes));
        if (decoder.hasError())
            return fail(QStringLiteral("The file holds bytes that are not UTF-8 text."));
    }
    d.adopt(std::move(doc));
    return true;
}

QString DOMDocument::parseError() const { return impl().parseError; }

void DOMDocument::save(const QString& path) const
{
    const QByteArray bytes = xml().toUtf8();
    const QFileInfo target(path);
    if (!target.absoluteDir().exists())
        raiseError(runtime::errPathNotFound);
    if (target.isDir())
        raiseError(runtime::errPathFileAccess);
    // A file the user made read-only is not replaced behind its back (not even by an administrator).
    constexpr auto anyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (target.exists() && (!target.permission(QFileDevice::WriteUser) || !(target.permissions() & anyWrite)))
        raiseError(runtime::errPermissionDenied);
    runtime::saveFileOrRaise(path, bytes);
}

} // namespace platform::xml
