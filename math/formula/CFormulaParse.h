#pragma once

struct ANTLR3_BASE_TREE_struct;
struct ANTLR3_INPUT_STREAM_struct;
struct ANTLR3_COMMON_TOKEN_STREAM_struct;
struct FormulaLexer_Ctx_struct;
struct FormulaParser_Ctx_struct;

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
    ANTLR3_BASE_TREE_struct* GetRoot() const { return m_root; }

private:
    ANTLR3_INPUT_STREAM_struct* m_input = nullptr;
    FormulaLexer_Ctx_struct* m_lexer = nullptr;
    ANTLR3_COMMON_TOKEN_STREAM_struct* m_tokens = nullptr;
    FormulaParser_Ctx_struct* m_parser = nullptr;
    ANTLR3_BASE_TREE_struct* m_root = nullptr;
};

} // namespace Velk::Math::Detail
