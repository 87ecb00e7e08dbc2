#include "math/formula/CFormulaParse.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <vector>

#include "math/formula/FormulaLexer.h"
#include "math/formula/FormulaParseActions.h"
#include "math/formula/FormulaParser.h"

// The nodes of one parse, allocated as the parser goes.
struct VelkFormulaTree
{
    std::deque<VelkFormulaNode> nodes;
    bool failed = false;
};

namespace {

// A token factory of the runtime's kind whose pools start small and grow with the
// text (the runtime's own allocates 1024 tokens at once for every lexer). Tokens
// are zeroed and given the token interface on first use, as the runtime does.
struct CTokenFactory
{
    ANTLR3_TOKEN_FACTORY base;  // first: the runtime holds the factory by this address
    std::vector<std::unique_ptr<ANTLR3_COMMON_TOKEN[]>> pools;
    std::vector<size_t> poolSizes;
    size_t used = 0;

    static constexpr size_t kFirstPool = 16;
    static constexpr size_t kLargestPool = 1024;

    static pANTLR3_COMMON_TOKEN NewToken(pANTLR3_TOKEN_FACTORY factory)
    {
        auto* self = reinterpret_cast<CTokenFactory*>(factory);
        try {
            if (self->pools.empty() || self->used == self->poolSizes.back()) {
                const size_t size = self->pools.empty() ? kFirstPool : std::min(self->poolSizes.back() * 2, kLargestPool);
                self->poolSizes.reserve(self->poolSizes.size() + 1);
                self->pools.emplace_back(new ANTLR3_COMMON_TOKEN[size]());
                self->poolSizes.push_back(size);
                self->used = 0;
            }
        } catch (...) {
            return nullptr;
        }
        pANTLR3_COMMON_TOKEN token = &self->pools.back()[self->used++];
        if (token->setStartIndex == nullptr) {
            antlr3SetTokenAPI(token);
            token->factoryMade = ANTLR3_TRUE;
            token->strFactory = factory->input == nullptr ? nullptr : factory->input->strFactory;
            token->input = factory->input;
        }
        return token;
    }

    // Starts again from the first pool; tokens handed out before are no longer in use.
    static void Reset(pANTLR3_TOKEN_FACTORY factory)
    {
        auto* self = reinterpret_cast<CTokenFactory*>(factory);
        self->FreeCustom();
        const size_t keep = self->pools.empty() ? 0 : 1;
        self->pools.resize(keep);
        self->poolSizes.resize(keep);
        self->used = 0;
    }

    void FreeCustom()
    {
        for (size_t p = 0; p < pools.size(); ++p) {
            const size_t count = p + 1 == pools.size() ? used : poolSizes[p];
            for (size_t t = 0; t < count; ++t) {
                ANTLR3_COMMON_TOKEN& token = pools[p][t];
                if (token.custom != nullptr && token.freeCustom != nullptr)
                    token.freeCustom(token.custom);
                token.custom = nullptr;
            }
        }
    }

    static void SetInputStream(pANTLR3_TOKEN_FACTORY factory, pANTLR3_INPUT_STREAM input)
    {
        factory->input = input;
        factory->unTruc.input = input;
        factory->unTruc.strFactory = input == nullptr ? nullptr : input->strFactory;
    }

    static void Close(pANTLR3_TOKEN_FACTORY factory)
    {
        auto* self = reinterpret_cast<CTokenFactory*>(factory);
        self->FreeCustom();
        delete self;
    }

    static pANTLR3_TOKEN_FACTORY New(pANTLR3_INPUT_STREAM input)
    {
        auto* self = new (std::nothrow) CTokenFactory();
        if (self == nullptr)
            return nullptr;
        std::memset(&self->base, 0, sizeof self->base);
        self->base.newToken = NewToken;
        self->base.reset = Reset;
        self->base.setInputStream = SetInputStream;
        self->base.close = Close;
        antlr3SetTokenAPI(&self->base.unTruc);
        self->base.unTruc.factoryMade = ANTLR3_TRUE;
        SetInputStream(&self->base, input);
        return &self->base;
    }
};

static_assert(offsetof(CTokenFactory, base) == 0);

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

VelkFormulaNode* NewNode(VelkFormulaTree* tree, uint32_t type, const char* text)
{
    if (tree == nullptr || tree->failed)
        return nullptr;
    try {
        return &tree->nodes.emplace_back(VelkFormulaNode{type, text, nullptr, nullptr, nullptr, 0});
    } catch (...) {
        tree->failed = true;
        return nullptr;
    }
}

} // namespace

extern "C" {

pANTLR3_LEXER VelkFormulaLexerNewStream(ANTLR3_UINT32 sizeHint, pANTLR3_INPUT_STREAM input,
                                        pANTLR3_RECOGNIZER_SHARED_STATE state)
{
    pANTLR3_LEXER lexer = antlr3LexerNew(sizeHint, state);
    if (lexer == nullptr)
        return nullptr;
    // Installed before the input: the lexer then keeps it instead of making its own.
    lexer->rec->state->tokFactory = CTokenFactory::New(input);
    if (lexer->rec->state->tokFactory == nullptr) {
        lexer->free(lexer);
        return nullptr;
    }
    lexer->setCharStream(lexer, input);
    return lexer;
}

struct VelkFormulaNode* VelkFormulaToken(struct VelkFormulaTree* tree, pANTLR3_COMMON_TOKEN token)
{
    if (token == nullptr) {
        if (tree != nullptr)
            tree->failed = true;
        return nullptr;
    }
    pANTLR3_STRING text = token->getText(token);
    return NewNode(tree, token->getType(token), text != nullptr ? reinterpret_cast<const char*>(text->chars) : nullptr);
}

struct VelkFormulaNode* VelkFormulaNamed(struct VelkFormulaTree* tree, ANTLR3_UINT32 type, const char* text)
{
    return NewNode(tree, type, text);
}

struct VelkFormulaNode* VelkFormulaAddChild(struct VelkFormulaTree* tree, struct VelkFormulaNode* parent,
                                            struct VelkFormulaNode* child)
{
    if (parent == nullptr || child == nullptr) {
        if (tree != nullptr)
            tree->failed = true;
        return parent;
    }
    if (parent->lastChild != nullptr)
        parent->lastChild->next = child;
    else
        parent->firstChild = child;
    parent->lastChild = child;
    ++parent->childCount;
    return parent;
}

struct VelkFormulaNode* VelkFormulaOperator(struct VelkFormulaTree* tree, pANTLR3_COMMON_TOKEN op,
                                            struct VelkFormulaNode* left, struct VelkFormulaNode* right)
{
    VelkFormulaNode* node = VelkFormulaToken(tree, op);
    VelkFormulaAddChild(tree, node, left);
    return VelkFormulaAddChild(tree, node, right);
}

} // extern "C"

namespace Velk::Math::Detail {

CFormulaParse::CFormulaParse(const char* text, int maxNesting)
{
    if (text == nullptr || !NestingWithin(text, maxNesting))
        return;
    const size_t length = std::strlen(text);
    if (length > 0xFFFFFFFFu)
        return;
    m_tree = std::make_unique<VelkFormulaTree>();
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
    m_parser->velkTree = m_tree.get();
    // Tokens that error recovery makes up come from a growing factory too.
    m_parser->pParser->rec->state->tokFactory = CTokenFactory::New(m_input);
    if (m_parser->pParser->rec->state->tokFactory == nullptr)
        return;
    VelkFormulaNode* root = m_parser->formula(m_parser);
    if (m_parser->pParser->rec->state->errorCount == 0 && !m_tree->failed)
        m_root = root;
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
