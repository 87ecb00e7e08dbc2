#pragma once

#include <cstdint>
#include <memory>

struct ANTLR3_INPUT_STREAM_struct;
struct ANTLR3_COMMON_TOKEN_STREAM_struct;
struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;
struct VelkFormulaTree;

// A node of a parsed formula: its token type and text (PARAM and NEGATE for the
// imaginary roots) and its children, first to last.
struct VelkFormulaNode
{
    uint32_t type;
    const char* text;
    VelkFormulaNode* firstChild;
    VelkFormulaNode* lastChild;
    VelkFormulaNode* next;
    uint32_t childCount;
};

namespace Velk::Math::Detail {

// One run of the generated recognizers over a formula text. The tree lives as
// long as this object; texts nested deeper than maxNesting are rejected
// before the recursive parser sees them.
class CFormulaParse
{
public:
    CFormulaParse(const char* text, int maxNesting);
    ~CFormulaParse();
    CFormulaParse(const CFormulaParse&) = delete;
    CFormulaParse& operator=(const CFormulaParse&) = delete;

    // The root of the parsed tree; null when the text was rejected.
    const VelkFormulaNode* GetRoot() const { return m_root; }

private:
    std::unique_ptr<VelkFormulaTree> m_tree;
    ANTLR3_INPUT_STREAM_struct* m_input = nullptr;
    FormulaLexer_Ctx_struct* m_lexer = nullptr;
    ANTLR3_COMMON_TOKEN_STREAM_struct* m_tokens = nullptr;
    FormulaParser_Ctx_struct* m_parser = nullptr;
    const VelkFormulaNode* m_root = nullptr;
};

// The i-th child of a node (null past the last).
inline const VelkFormulaNode* FormulaChild(const VelkFormulaNode* node, uint32_t index)
{
    const VelkFormulaNode* child = node != nullptr ? node->firstChild : nullptr;
    for (; child != nullptr && index > 0; --index)
        child = child->next;
    return child;
}

} // namespace Velk::Math::Detail
