#include "math/formula/CFormulaParse.h"

#include <cstring>

#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParser.h"

namespace Velk::Math::Detail {

namespace {

bool NestingWithin(const char* text, int limit)
{
    int depth = 0;
    for (const char* p = text; *p; ++p) {
        if (*p == '(' && ++depth > limit)
            return false;
        if (*p == ')' && depth > 0)
            --depth;
    }
    return true;
}

} // namespace

CFormulaParse::CFormulaParse(const char* text, int maxNesting)
{
    if (text == nullptr || !NestingWithin(text, maxNesting))
        return;
    const size_t length = std::strlen(text);
    if (length > 0xFFFFFFFFu)
        return;
    auto* bytes = reinterpret_cast<pANTLR3_UINT8>(const_cast<char*>(text));
    m_input = antlr3StringStreamNew(bytes, ANTLR3_ENC_8BIT, static_cast<ANTLR3_UINT32>(length), bytes);
    if (m_input != nullptr)
        m_lexer = FormulaLexerNew(m_input);
    if (m_lexer != nullptr)
        m_tokens = antlr3CommonTokenStreamSourceNew(1025, TOKENSOURCE(m_lexer));
    if (m_tokens != nullptr)
        m_parser = FormulaParserNew(m_tokens);
    if (m_parser == nullptr)
        return;
    FormulaParser_formula_return root = m_parser->formula(m_parser);
    if (m_parser->pParser->rec->state->errorCount == 0)
        m_root = root.tree;
}

CFormulaParse::~CFormulaParse()
{
    if (m_parser != nullptr)
        m_parser->free(m_parser);
    if (m_tokens != nullptr)
        m_tokens->free(m_tokens);
    if (m_lexer != nullptr)
        m_lexer->free(m_lexer);
    if (m_input != nullptr)
        m_input->close(m_input);
}

} // namespace Velk::Math::Detail
