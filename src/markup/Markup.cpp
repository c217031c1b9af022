#include "markup/Markup.h"

#include "markup/StoredText.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>

namespace quill::markup {

namespace {

const std::string kEmpty;

// Children are destroyed through a work list instead of recursive destructors, so a tree of
// any depth can be freed without exhausting the stack.
void destroyIteratively(std::vector<std::unique_ptr<TXMLNode>>& children,
                        std::vector<std::unique_ptr<TXMLNode>> (*take)(TXMLNode&)) {
    std::vector<std::unique_ptr<TXMLNode>> pending = std::move(children);
    children.clear();
    while (!pending.empty()) {
        std::unique_ptr<TXMLNode> node = std::move(pending.back());
        pending.pop_back();
        auto grand = take(*node);
        for (auto& g : grand)
            pending.push_back(std::move(g));
    }
}

} // namespace

TXMLNode::TXMLNode(TXMLParser* document, TXMLNode* parent) : m_document(document), m_parent(parent) {}

TXMLNode::~TXMLNode() {
    RemoveChildren();
}

void TXMLNode::SetName(std::string name) {
    m_name = std::move(name);
    const auto colon = m_name.find(':');
    m_prefix = colon == std::string::npos ? std::string() : m_name.substr(0, colon);
}

void TXMLNode::SetText(std::string text) {
    // Two memchr passes: find_first_of tests each character against the set one by one, which
    // dominates parsing when the text is megabytes of picture hex.
    m_cdata = std::memchr(text.data(), '<', text.size()) || std::memchr(text.data(), '>', text.size());
    m_text = std::move(text);
}

void TXMLNode::RemoveChildren() {
    if (m_children.empty()) return;
    destroyIteratively(m_children, [](TXMLNode& n) { return std::move(n.m_children); });
}

TXMLNode* TXMLNode::AddChild(std::string name) {
    auto child = std::make_unique<TXMLNode>(m_document, this);
    child->SetName(std::move(name));
    m_children.push_back(std::move(child));
    return m_children.back().get();
}

TXMLNode* TXMLNode::ChildAt(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return m_children[static_cast<std::size_t>(index)].get();
}

TXMLNode* TXMLNode::FindChild(std::string_view name, bool deep) const {
    if (!deep) {
        for (const auto& c : m_children)
            if (c->m_name == name) return c.get();
        return nullptr;
    }
    // Depth-first, pre-order, without recursion.
    std::vector<const TXMLNode*> stack;
    for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
        stack.push_back(it->get());
    while (!stack.empty()) {
        const TXMLNode* n = stack.back();
        stack.pop_back();
        if (n->m_name == name) return const_cast<TXMLNode*>(n);
        for (auto it = n->m_children.rbegin(); it != n->m_children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

void TXMLNode::AddAttribute(std::string name, std::string value) {
    m_attributes.push_back({std::move(name), std::move(value)});
}

void TXMLNode::SetAttribute(std::string_view name, std::string value) {
    for (auto& a : m_attributes)
        if (a.Name == name) {
            a.Value = std::move(value);
            return;
        }
    m_attributes.push_back({std::string(name), std::move(value)});
}

const std::string* TXMLNode::FindAttribute(std::string_view name) const {
    for (const auto& a : m_attributes)
        if (a.Name == name) return &a.Value;
    return nullptr;
}

bool TXMLNode::HasAttribute(std::string_view name) const {
    return FindAttribute(name) != nullptr;
}

const std::string& TXMLNode::GetAttribute(std::string_view name) const {
    const std::string* v = FindAttribute(name);
    return v ? *v : kEmpty;
}

void TXMLNode::ClearNode() {
    RemoveChildren();
    m_attributes.clear();
    m_name.clear();
    m_prefix.clear();
    m_text.clear();
    m_cdata = false;
}

// ---------------------------------------------------------------------------------------------

TXMLParser::TXMLParser()
    : TXMLNode(this, nullptr), m_declaration(std::make_unique<TXMLNode>(this, nullptr)) {}

TXMLParser::~TXMLParser() = default;

namespace {

struct ParseError {
    const char* message;
    std::string extra; // appended to the message (the delimiter of an unclosed value)
    std::size_t pos;   // 0-based position in the source
};

class Reader {
public:
    explicit Reader(std::string_view src) : m_src(src) {}

    std::size_t find(std::string_view what, std::size_t from) const {
        if (what.size() == 1) {
            if (from >= m_src.size()) return std::string_view::npos;
            const void* p = std::memchr(m_src.data() + from, what[0], m_src.size() - from);
            return p ? static_cast<std::size_t>(static_cast<const char*>(p) - m_src.data())
                     : std::string_view::npos;
        }
        return m_src.find(what, from);
    }
    bool startsAt(std::size_t pos, std::string_view what) const {
        return m_src.substr(pos).starts_with(what);
    }
    std::string_view src() const { return m_src; }

private:
    std::string_view m_src;
};

// Reads "name='value' name2=\"value\"" into node; returns false with `err` set on failure. A name
// given twice keeps its first place and its last value, as SetAttribute would; looking names up
// through a table keeps a tag with a million attributes linear. The node is a fresh one.
bool readAttributes(std::string_view s, TXMLNode& node, std::size_t errPos, ParseError& err) {
    std::vector<TXMLAttribute> read;
    std::unordered_map<std::string_view, std::size_t> index;
    bool ok = true;
    while (!s.empty()) {
        const auto eq = s.find('=');
        if (eq == std::string_view::npos) {
            err = {"missing = when parsing attributes", {}, errPos};
            ok = false;
            break;
        }
        if (eq + 1 >= s.size() || (s[eq + 1] != '\'' && s[eq + 1] != '"')) {
            err = {"missing value delimiter when parsing attributes", {}, errPos};
            ok = false;
            break;
        }
        const char delim = s[eq + 1];
        const auto close = s.find(delim, eq + 2);
        if (close == std::string_view::npos) {
            err = {"Expected closing ", std::string(1, delim) + " when parsing attributes", errPos};
            ok = false;
            break;
        }
        const std::string_view name = TrimBlanks(s.substr(0, eq));
        std::string value(s.substr(eq + 2, close - eq - 2));
        if (const auto [at, fresh] = index.try_emplace(name, read.size()); fresh)
            read.push_back({std::string(name), std::move(value)});
        else
            read[at->second].Value = std::move(value);
        s.remove_prefix(close + 1);
    }
    for (auto& a : read)
        node.AddAttribute(std::move(a.Name), std::move(a.Value));
    return ok;
}

// The error text shows at most this much of the tree read so far: nobody reads more, and the
// whole tree of a deep document would cost the square of its depth.
constexpr std::size_t kErrorTreeLimit = 4096;

} // namespace

void TXMLParser::Parse(std::string_view text) {
    // A document too large for memory keeps what was read before memory ran out.
    try {
        parseText(text);
    } catch (const std::bad_alloc&) {
        m_lastError = "Out of memory when parsing";
        m_errorPosition = std::max<std::size_t>(m_errorPosition, 1);
    } catch (...) {
        m_lastError = "Parsing stopped by an unexpected error";
    }
}

void TXMLParser::parseText(std::string_view text) {
    ClearNode();
    m_declaration->ClearNode();
    m_lastError.clear();
    m_errorPosition = 0;

    const Reader r(text);
    std::size_t pos = 0;
    ParseError err{nullptr, {}, 0};
    TXMLNode* open = nullptr; // the open element E

    auto fail = [&](const char* message, std::size_t at) { err = {message, {}, at}; };

    // Declaration line.
    if (const auto lt = r.find("<", 0); lt != std::string_view::npos && r.startsAt(lt, "<?xml")) {
        const auto end = r.find("?>", lt);
        if (end == std::string_view::npos) {
            // The declaration's failure leaves an empty tree.
            fail("Missing ?> in xml declaration.", lt);
        } else {
            std::string_view decl = text.substr(lt, end - lt);
            decl = decl.size() >= 6 ? decl.substr(6) : std::string_view();
            pos = end + 2;
            readAttributes(TrimBlanks(decl), *m_declaration, lt, err);
        }
    }

    while (!err.message) {
        const auto lt = r.find("<", pos);
        if (lt == std::string_view::npos) {
            fail("Missing <", pos);
            break;
        }
        const auto gt = r.find(">", lt + 1);
        if (gt == std::string_view::npos) {
            fail("Missing >", lt);
            break;
        }
        std::string_view tag = text.substr(lt + 1, gt - lt - 1);
        pos = gt + 1;
        if (!tag.empty() && tag[0] == '/') {
            // Closing tags are not matched by name: they just close the open element.
            if (!open) break;
            open = open->Parent();
            if (!open) break;
            continue;
        }
        bool empty = false;
        if (!tag.empty() && tag.back() == '/') {
            empty = true;
            tag = TrimBlanks(tag.substr(0, tag.size() - 1));
        }
        const auto space = tag.find(' ');
        std::string_view name = tag.substr(0, space);
        std::string_view attrs =
            space == std::string_view::npos ? std::string_view() : TrimBlanks(tag.substr(space));

        TXMLNode* node;
        if (open) {
            node = open->AddChild(std::string(name));
        } else {
            // A second top-level element cannot occur: parsing ends when the root closes.
            SetName(std::string(name));
            node = this;
        }
        if (!readAttributes(attrs, *node, pos, err)) break;
        if (empty) {
            if (!open) break;
            continue;
        }
        // The element's own text: only what follows the start tag directly.
        const auto next = r.find("<", pos);
        if (next == std::string_view::npos) {
            fail("Expected < when parsing text", pos);
            break;
        }
        if (r.startsAt(next, "<![CDATA[")) {
            const auto cend = r.find("]]>", next + 9);
            if (cend == std::string_view::npos) {
                fail("Expected ]]> when parsing CDATA section", next);
                break;
            }
            node->SetText(std::string(TrimBlanks(text.substr(next + 9, cend - next - 9))));
            pos = cend + 3;
        } else {
            node->SetText(std::string(TrimBlanks(text.substr(pos, next - pos))));
            pos = next;
        }
        open = node;
    }

    if (err.message) {
        const std::size_t position = err.pos + 1; // reported 1-based
        m_errorPosition = position;
        const std::size_t from = position <= 20 ? 0 : position - 1 - 20;
        m_lastError = std::string(err.message) + err.extra + " near " +
                      std::string(text.substr(std::min(from, text.size()), 50)) +
                      "\r\nError position=" + std::to_string(position) + "\r\n" +
                      treeTextUpTo(kErrorTreeLimit);
    }
}

namespace {

// The writer runs twice over the tree: once with a counting sink to size the buffer exactly,
// once to fill it. One allocation of the final size keeps a 10 MB picture stream from going
// through a chain of growing buffers, each of them fresh pages for the kernel to fault in.
struct CountingSink {
    std::size_t size = 0;
    void append(std::string_view s) { size += s.size(); }
    void append(std::size_t n, char) { size += n; }
    bool full() const { return false; }
};

struct StringSink {
    std::string& out;
    void append(std::string_view s) { out.append(s); }
    void append(std::size_t n, char c) { out.append(n, c); }
    bool full() const { return false; }
};

// Keeps the first `limit` characters and stops the walk there.
struct BoundedSink {
    std::string& out;
    std::size_t limit;
    void append(std::string_view s) { out.append(s.substr(0, limit - std::min(limit, out.size()))); }
    void append(std::size_t n, char c) { out.append(std::min(n, limit - std::min(limit, out.size())), c); }
    bool full() const { return out.size() >= limit; }
};

template <class Sink> void appendStartTag(Sink& out, const TXMLNode& n, int level) {
    out.append(static_cast<std::size_t>(level) * 2, ' ');
    out.append("<");
    out.append(n.Name());
    for (int i = 0; i < n.AttributeCount(); ++i) {
        const auto& a = n.AttributeAt(i);
        const std::string_view q = a.Value.find('\'') == std::string::npos ? "'" : "\"";
        out.append(" ");
        out.append(a.Name);
        out.append("=");
        out.append(q);
        out.append(a.Value);
        out.append(q);
    }
}

template <class Sink> void appendText(Sink& out, const TXMLNode& n) {
    if (n.IsCData()) {
        out.append("<![CDATA[");
        out.append(n.Text());
        out.append("]]>");
    } else {
        out.append(n.Text());
    }
}

// Writes `root` and its subtree with an explicit stack, so depth costs heap, not stack.
template <class Sink> void writeTree(Sink& out, const TXMLNode& root) {
    struct Frame {
        const TXMLNode* node;
        int level;
        int next; // index of the next child to write
    };
    std::vector<Frame> stack;
    auto begin = [&](const TXMLNode& n, int level) {
        appendStartTag(out, n, level);
        if (n.ChildCount() == 0) {
            if (n.Text().empty()) {
                out.append("/>");
            } else {
                out.append(">");
                appendText(out, n);
                out.append("</");
                out.append(n.Name());
                out.append(">");
            }
            return;
        }
        out.append(">");
        appendText(out, n);
        stack.push_back({&n, level, 0});
    };
    begin(root, 0);
    while (!stack.empty() && !out.full()) {
        Frame& f = stack.back();
        if (f.next < f.node->ChildCount()) {
            const TXMLNode& child = *f.node->ChildAt(f.next++);
            const int level = f.level + 1;
            out.append("\r\n");
            begin(child, level); // may invalidate f
            continue;
        }
        out.append("\r\n");
        out.append(static_cast<std::size_t>(f.level) * 2, ' ');
        out.append("</");
        out.append(f.node->Name());
        out.append(">");
        stack.pop_back();
    }
}

void writeTreeSized(std::string& out, const TXMLNode& root) {
    CountingSink counter;
    writeTree(counter, root);
    out.reserve(out.size() + counter.size);
    StringSink sink{out};
    writeTree(sink, root);
}

} // namespace

std::string TXMLParser::treeTextUpTo(std::size_t limit) const {
    std::string out;
    BoundedSink sink{out, limit};
    writeTree(sink, *this);
    return out;
}

std::string TXMLParser::ToText() const {
    std::string out;
    writeTreeSized(out, *this);
    return out;
}

std::string TXMLParser::NodeToText(const TXMLNode& node) const {
    std::string out;
    if (!node.Parent()) {
        const std::string* version = m_declaration->FindAttribute("version");
        const std::string* encoding = m_declaration->FindAttribute("encoding");
        out += "<?xml version='";
        out += version ? *version : std::string("1.0");
        out += "' encoding='";
        out += encoding ? *encoding : std::string("ISO-8859-1");
        out += "' ?>\r\n";
    }
    writeTreeSized(out, node);
    return out;
}

} // namespace quill::markup
