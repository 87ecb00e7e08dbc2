#pragma once

#include "appengine/parser/CDefineParser.h"
#include "appengine/parser/CTemplateParser.h"
#include "core/attributes/CNamedAttributes.h"
#include "core/containers/CCharString.h"

namespace Velk::AppEngine {

// Parser state carried into another parser (collection items, sub-skins):
// aliases, templates, variables, the skin folder and the current file.
class CSkinParserContext
{
public:
    CSkinParserContext()
        : m_templates("TEMPLATE", "TEMPLATE_INNER_CONTENT", nullptr)
    {
    }
    CSkinParserContext(const CSkinParserContext&) = delete;
    CSkinParserContext& operator=(const CSkinParserContext&) = delete;

    CDefineParser& GetDefines() { return m_defines; }
    const CDefineParser& GetDefines() const { return m_defines; }
    CTemplateParser& GetTemplates() { return m_templates; }
    const CTemplateParser& GetTemplates() const { return m_templates; }
    Velk::Containers::CNamedAttributes& GetVariables() { return m_variables; }
    const Velk::Containers::CNamedAttributes& GetVariables() const { return m_variables; }
    const char* GetSkinDirectory() const { return m_skinDirectory.GetString(); }
    void SetSkinDirectory(const char* path) { m_skinDirectory = path; }
    const char* GetCurrentFilePath() const { return m_currentFile.GetString(); }
    void SetCurrentFilePath(const char* path) { m_currentFile = path; }

private:
    CDefineParser m_defines;
    CTemplateParser m_templates;
    Velk::Containers::CNamedAttributes m_variables;
    Velk::Core::CCharString m_skinDirectory;
    Velk::Core::CCharString m_currentFile;
};

} // namespace Velk::AppEngine
