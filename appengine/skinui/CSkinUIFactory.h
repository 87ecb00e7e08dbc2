#pragma once

#include "appengine/skinui/CSkinUIElementsHandler.h"

namespace Velk::AppEngine {

class CModelState;
class ISkinWidget;

// Turns one VUIML text into a running user interface for a skin host: a
// pre-parse pass collects the identifiers the skin uses, the parse pass
// builds the model and the widgets; the root element "SKIN" applies the
// skin-wide settings, creates the root of the widget tree and completes the
// skin at its end. GUI thread only.
class CSkinUIFactory
{
public:
    // The log, the parser, the host and the resources are not owned; parent
    // is the enclosing skin of a sub-skin (null for a top-level skin).
    CSkinUIFactory(Velk::Core::IMessageLog* log, CSkinParser* parser, ISkinWidget* host,
                   ISkinResourceProvider* resources, ISkinUI* parent = nullptr);
    ~CSkinUIFactory();
    CSkinUIFactory(const CSkinUIFactory&) = delete;
    CSkinUIFactory& operator=(const CSkinUIFactory&) = delete;

    // The saved state (or none) is restored into the new model.
    bool LoadFile(const char* path, CModelState* state);
    bool LoadString(const char* text, CModelState* state);
    // A pre-parse the next load then skips.
    bool PreParseFile(const char* path);
    bool PreParseString(const char* text);
    // Back to an empty build context; hosts call it after every load.
    void ResetBuildContext();
    bool RegisterCustomWidget(const char* name, const ICustomWidgetFactory* factory, bool owned)
    {
        return m_handler.RegisterCustomWidget(name, factory, owned);
    }
    void SetRootVisible(bool visible) { m_handler.SetRootVisible(visible); }
    bool IsPreParsed() const { return m_preParsed; }

    CSkinUIElementsHandler& GetElementsHandler() { return m_handler; }
    CSkinModelFactory& GetModelFactory() { return m_handler.GetModelFactory(); }

    // The handlers of "SKIN".
    bool StartSkin(const Velk::Containers::IConstNamedAttributes& attributes);
    bool EndSkin();
    bool StartSkinPreParse(const Velk::Containers::IConstNamedAttributes& attributes);

    // The engine version every skin reports.
    static constexpr const char* kEngineVersion = "2.7.4";

private:
    bool PreParse(const char* source, bool isFile);
    bool Load(const char* source, bool isFile, CModelState* state);
    void Log(int type, const char* text) const;
    void HandDefinesToParser();
    void RegisterSkinHandlers(bool preParse);
    bool CreateRoot(const Velk::Containers::IConstNamedAttributes& attributes, bool resizable,
                    bool rightClickAction, const Velk::Core::C2DSize& size);
    bool PublishWindowObjects(const Velk::Containers::IConstNamedAttributes& attributes, double opacity);

    Velk::Core::IMessageLog* m_log;
    CSkinParser* m_parser;
    bool m_preParsed = false;
    ISkinWidget* m_host;
    bool m_nestedRoot = false;
    CSkinUIElementsHandler m_handler;
};

} // namespace Velk::AppEngine
