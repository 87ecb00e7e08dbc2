#pragma once

#include "core/containers/CCharString.h"

#include <cstdint>

namespace Velk::Core {

// Splits a string at one separator, forwards (Start/Next) or backwards
// (StartReverse/NextReverse). A text with n separators gives n + 1 tokens,
// empty ones included; an empty text gives none. The source is not owned and
// must not change while it is being split.
class CStringTokenizer
{
public:
    CStringTokenizer(const CCharString& source, char separator);

    void Start();
    void Next();
    void StartReverse();
    void NextReverse();
    void Stop();

    bool IsDone() const { return m_done; }
    const CCharString& GetToken() const { return m_token; }
    int32_t GetPosition() const { return m_position; }
    int32_t GetDirection() const { return m_direction; }

private:
    void SetToken(int32_t first, int32_t end);

    CCharString m_token;
    const CCharString* m_source;
    char m_separator;
    int32_t m_position = 0;
    int32_t m_direction = 0;
    bool m_done = false;
};

} // namespace Velk::Core
