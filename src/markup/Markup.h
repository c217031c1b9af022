#pragma once
// The tagged-text tree every stored text of the program goes through (shape markup, canvas
// stream, clipboard text, project header, page-info stream).
//
// It looks like XML and is not: the reader is deliberately lenient in the ways stored files rely
// on (closing tags are not matched by name, an unclosed trailing element is fine, a broken
// attribute keeps what came before it) and neither side knows entities or encodings. Texts are
// plain 8-bit strings compared byte for byte. Nothing here recurses over the tree, so depth is
// bounded only by memory.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quill::markup {

class TXMLParser;

struct TXMLAttribute {
    std::string Name;
    std::string Value;
};

class TXMLNode {
public:
    explicit TXMLNode(TXMLParser* document = nullptr, TXMLNode* parent = nullptr);
    virtual ~TXMLNode();
    TXMLNode(const TXMLNode&) = delete;
    TXMLNode& operator=(const TXMLNode&) = delete;

    const std::string& Name() const { return m_name; }
    // The part of the name before its first ':' (kept, never used by the program).
    const std::string& Prefix() const { return m_prefix; }
    const std::string& Text() const { return m_text; }
    bool IsCData() const { return m_cdata; }
    TXMLParser* Document() const { return m_document; }
    TXMLNode* Parent() const { return m_parent; }

    void SetName(std::string name);
    // Marks the text for a CDATA section when it holds '<' or '>'.
    void SetText(std::string text);

    void RemoveChildren();
    TXMLNode* AddChild(std::string name);
    int ChildCount() const { return static_cast<int>(m_children.size()); }
    TXMLNode* ChildAt(int index) const;
    // First child named `name`; with `deep`, each child's subtree is searched before the next child.
    TXMLNode* FindChild(std::string_view name, bool deep = false) const;

    int AttributeCount() const { return static_cast<int>(m_attributes.size()); }
    const TXMLAttribute& AttributeAt(int index) const {
        return m_attributes[static_cast<std::size_t>(index)];
    }
    void AddAttribute(std::string name, std::string value);
    void SetAttribute(std::string_view name, std::string value);
    bool HasAttribute(std::string_view name) const;
    // Value of the first attribute of that name, or empty.
    const std::string& GetAttribute(std::string_view name) const;
    const std::string* FindAttribute(std::string_view name) const;

protected:
    void ClearNode();

private:
    friend class TXMLParser;
    std::string m_name;
    std::string m_prefix;
    std::string m_text;
    bool m_cdata = false;
    TXMLParser* m_document;
    TXMLNode* m_parent;
    std::vector<std::unique_ptr<TXMLNode>> m_children;
    std::vector<TXMLAttribute> m_attributes;
};

// The document is its own root element, plus the declaration's attributes and the last error.
class TXMLParser : public TXMLNode {
public:
    TXMLParser();
    ~TXMLParser() override;

    // Replaces the whole tree by what `text` reads as. Never throws; see LastError().
    void Parse(std::string_view text);
    // The root element as text, without a declaration line.
    std::string ToText() const;
    // `node` and its subtree as text; a node without parent gets the declaration line first.
    std::string NodeToText(const TXMLNode& node) const;
    const std::string& LastError() const { return m_lastError; }
    // Where the last parse stopped at an error, counted from 1; 0 after a parse without error.
    std::size_t ErrorPosition() const { return m_errorPosition; }

    TXMLNode& Declaration() { return *m_declaration; }
    const TXMLNode& Declaration() const { return *m_declaration; }

private:
    void parseText(std::string_view text);
    std::string treeTextUpTo(std::size_t limit) const;

    std::unique_ptr<TXMLNode> m_declaration;
    std::string m_lastError;
    std::size_t m_errorPosition = 0;
};

} // namespace quill::markup
