#include "core/utilities/CStringTokenizer.h"

namespace Velk::Core {

CStringTokenizer::CStringTokenizer(const CCharString& source, char separator)
    : m_source(&source)
    , m_separator(separator)
{
}

// Token = characters [first, end) of the source; empty when the range is.
void CStringTokenizer::SetToken(int32_t first, int32_t end)
{
    m_token.Clear();
    if (end > first)
        m_token.Append(m_source->GetString() + first, end - first, false);
}

void CStringTokenizer::Start()
{
    if (m_source->GetLength() == 0) {
        Stop();
        return;
    }
    m_direction = 1;
    m_position = 0;
    m_done = false;
    m_token.Clear();
    if (m_source->GetString()[0] == m_separator)
        return; // the first token is the empty text before the separator
    m_position = -1;
    Next();
}

void CStringTokenizer::Next()
{
    const int32_t length = m_source->GetLength();
    const int32_t a = m_position;
    if (m_done || a >= length) {
        Stop();
        return;
    }
    const char* text = m_source->GetString();
    int32_t position = a + 1;
    while (position < length && text[position] != m_separator)
        ++position;
    m_position = position;
    SetToken(a + 1, position);
}

void CStringTokenizer::StartReverse()
{
    const int32_t length = m_source->GetLength();
    if (length == 0) {
        Stop();
        return;
    }
    m_direction = -1;
    m_position = length;
    m_done = false;
    m_token.Clear();
    NextReverse();
}

void CStringTokenizer::NextReverse()
{
    const int32_t a = m_position;
    if (m_done || a < 0) {
        Stop();
        return;
    }
    const char* text = m_source->GetString();
    int32_t position = a - 1;
    while (position >= 0 && text[position] != m_separator)
        --position;
    m_position = position;
    SetToken(position + 1, a);
}

void CStringTokenizer::Stop()
{
    m_direction = 0;
    m_token.Clear();
    m_done = true;
    m_position = m_source->GetLength() + 1;
}

} // namespace Velk::Core
