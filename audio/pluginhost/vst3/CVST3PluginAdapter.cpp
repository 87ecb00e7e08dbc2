#include "audio/pluginhost/vst3/VST3Internal.h"

#include "audio/pluginhost/core/HostingUtilities.h"
#include "audio/pluginhost/module/PluginModule.h"
#include "core/files/FileSystem.h"
#include "core/serialization/IReadDataStream.h"
#include "core/serialization/IWriteDataStream.h"
#include "core/system/HeldLocks.h"
#include "core/win32/Win32UTF8.h"
#include "gui/windows/Win32Dpi.h"
#include "platform/win32/WinUser.h"
#include "platform/x11/X11Presenter.h"

#include <poll.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>

// The editor interfaces' identifiers have no definition in the SDK's sources.
#pragma GCC visibility push(hidden)
namespace Steinberg {
DEF_CLASS_IID(IPlugView)
DEF_CLASS_IID(IPlugFrame)
namespace Linux {
DEF_CLASS_IID(IRunLoop)
}
} // namespace Steinberg
#pragma GCC visibility pop

namespace Velk::Audio::VST3Host {

std::string VST3TextToUTF8(const Vst::TChar* text, size_t room);

namespace {

namespace PH = Velk::Audio::PluginHost;

constexpr const char* kHostName = "Corvanel's VST3 Host";
// The platform type our editor windows offer a view.
constexpr const char* kEditorPlatformType = "HWND";
// A Linux view: attached to a real X child window of the presenter.
constexpr const char* kX11PlatformType = "X11EmbedWindowID";
// How often descriptors of the run loop are looked at.
constexpr UINT kDescriptorPollMs = 10;
// Some editors size their own window while they attach and then draw only on
// Expose, at the size their surface had: once the sizes have settled for this
// long, the host's X child and the windows in it get one Expose.
constexpr UINT_PTR kExposeTimer = 0x7E5E;
constexpr UINT kExposeSettleMs = 200;
void ExposeWhenSettled(HWND host, UINT, UINT_PTR id, DWORD)
{
    KillTimer(host, id);
    Velk::Platform::X11::ExposeForeignHost(host);
}

const char* ArchitectureFolder()
{
#if defined(__x86_64__)
    return "x86_64-linux";
#elif defined(__aarch64__)
    return "aarch64-linux";
#elif defined(__i386__)
    return "i386-linux";
#else
    return "unknown-linux";
#endif
}

using EntryProc = bool (*)(void*);
using ExitProc = bool (*)();
using FactoryProc = IPluginFactory* (*)();

struct COpenModule
{
    HMODULE module = nullptr;
    IPluginFactory* factory = nullptr;
};

void CloseModule(HMODULE module)
{
    if (!module)
        return;
    // The exit function runs only before the host's last release.
    if (auto exit = reinterpret_cast<ExitProc>(PH::GetPluginModuleEntry(module, "ModuleExit")))
        if (PH::GetModuleLoadCount(module) == 1)
            exit();
    PH::FreePluginModule(module);
}

bool OpenModule(const char* path, COpenModule& open)
{
    const std::string file = ResolveVST3ModulePath(path);
    bool fresh = false;
    open.module = PH::LoadPluginModule(file.c_str(), &fresh);
    if (!open.module)
        return false;
    if (fresh) {
        if (auto entry = reinterpret_cast<EntryProc>(PH::GetPluginModuleEntry(open.module, "ModuleEntry"))) {
            if (!entry(PH::GetPluginModuleLoaderHandle(open.module))) {
                PH::FreePluginModule(open.module);
                open.module = nullptr;
                return false;
            }
        }
    }
    auto get = reinterpret_cast<FactoryProc>(PH::GetPluginModuleEntry(open.module, "GetPluginFactory"));
    open.factory = get ? get() : nullptr;
    if (!open.factory) {
        CloseModule(open.module);
        open.module = nullptr;
        return false;
    }
    return true;
}

FUID ToFUID(const CVST3ClassId& id)
{
    FUID fuid;
    TUID tuid;
    std::memcpy(tuid, id.bytes.data(), 16);
    fuid = FUID::fromTUID(tuid);
    return fuid;
}

CVST3ClassId FromTUID(const TUID tuid)
{
    CVST3ClassId id;
    std::memcpy(id.bytes.data(), tuid, 16);
    return id;
}

template <class T>
T* Query(FUnknown* unknown, const TUID iid)
{
    void* out = nullptr;
    if (unknown && unknown->queryInterface(iid, &out) == kResultOk && out)
        return static_cast<T*>(out);
    return nullptr;
}

// Whether two interface pointers belong to one object.
bool SameObject(FUnknown* a, FUnknown* b)
{
    if (!a || !b)
        return false;
    void* ua = nullptr;
    void* ub = nullptr;
    a->queryInterface(FUnknown::iid, &ua);
    b->queryInterface(FUnknown::iid, &ub);
    const bool same = ua && ua == ub;
    if (ua)
        static_cast<FUnknown*>(ua)->release();
    if (ub)
        static_cast<FUnknown*>(ub)->release();
    return same;
}

std::string DocumentsFolder()
{
    std::unique_ptr<char[]> docs(Velk::System::GetDocumentsFolder());
    return docs ? docs.get() : "";
}

} // namespace

std::string CVST3ClassId::ToString() const
{
    char text[33] = {};
    ToFUID(*this).toString(text);
    return text;
}

bool CVST3ClassId::FromString(const char* text, CVST3ClassId& id)
{
    if (!text || std::strlen(text) != 32)
        return false;
    for (const char* p = text; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p)))
            return false;
    FUID fuid;
    if (!fuid.fromString(text))
        return false;
    TUID tuid;
    fuid.toTUID(tuid);
    id = FromTUID(tuid);
    return true;
}

std::string ResolveVST3ModulePath(const char* path)
{
    if (!path)
        return std::string();
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return path;
    // "Name.vst3/" (as completion gives it) is the same bundle.
    std::string bundle = path;
    while (bundle.size() > 1 && bundle.back() == '/')
        bundle.pop_back();
    const std::string stem = PH::FileStem(bundle.c_str());
    const std::string module = bundle + "/Contents/" + ArchitectureFolder() + "/" + stem + ".so";
    // A link to a bundle, named otherwise, holds the module named after the bundle itself.
    if (!std::filesystem::exists(module, ec)) {
        const std::filesystem::path real = std::filesystem::canonical(bundle, ec);
        if (!ec && real.stem().string() != stem)
            return (real / "Contents" / ArchitectureFolder() / (real.stem().string() + ".so")).string();
    }
    return module;
}

std::string VST3BundleOf(const char* path)
{
    namespace fs = std::filesystem;
    std::string given = path ? path : "";
    while (given.size() > 1 && given.back() == '/')
        given.pop_back();
    if (given.empty())
        return given;
    // A path to nothing names nothing else (its load says it is not there).
    std::error_code error;
    const fs::path real = fs::canonical(given, error);
    if (error)
        return given;
    const fs::path& walked = real;
    std::error_code notFile;
    const bool isFile = fs::is_regular_file(real, notFile);
    // The folders named "*.vst3" on the path, outermost first; a bundle is one
    // that holds the module its layout names. A file names a bundle only when
    // it is that module: any other file is a module of its own, wherever it is.
    // A folder names the innermost "*.vst3" folder it is or lies in, module or
    // not: a bundle without its module inside a real one is that bundle (its
    // load names what is missing), never the one around it.
    std::string bundle, named;
    fs::path prefix;
    for (const fs::path& part : walked) {
        if (part.empty())
            break;
        prefix /= part;
        std::error_code notFolder;
        if (part.extension() != ".vst3" || !fs::is_directory(prefix, notFolder))
            continue;
        named = prefix.string();
        const std::string module = ResolveVST3ModulePath(named.c_str());
        std::error_code noModule;
        const bool holdsModule = fs::is_regular_file(module, noModule);
        if (holdsModule && (!isFile || fs::equivalent(module, real, noModule)))
            bundle = named;
    }
    if (isFile)
        return bundle.empty() ? given : bundle;
    return named.empty() ? given : named;
}

int32_t MapVST3Category(const char* sub)
{
    const std::string text = sub ? sub : "";
    const auto begins = [&](const char* prefix) { return text.find(prefix) == 0; };
    static const struct
    {
        const char* prefix;
        int32_t category;
    } kTable[] = {{"Fx|Analyzer", 3},   {"Fx|Dynamics", 4},   {"Fx|Filter", 6},     {"Fx|Distortion", 7},
                  {"Fx|Delay", 8},      {"Fx|Reverb", 9},     {"Fx|Modulation", 10}, {"Instrument", 1},
                  {"Fx|Generator", 12}, {"Fx", 0}};
    for (const auto& row : kTable)
        if (begins(row.prefix))
            return row.category;
    return 14;
}

Velk::Audio::Plugin::IAudioPlugin* LoadVST3Plugin(const char* path, const CVST3ClassId& classId)
{
    COpenModule open;
    if (!OpenModule(path, open))
        return nullptr;
    TUID cid;
    std::memcpy(cid, classId.bytes.data(), 16);
    Vst::IComponent* component = nullptr;
    Vst::IAudioProcessor* processor = nullptr;
    Vst::IEditController* controller = nullptr;
    CVST3HostApplication* host = nullptr;
    CVST3PluginAdapter* adapter = nullptr;
    bool componentInitialized = false;
    try {
        void* object = nullptr;
        if (open.factory->createInstance(cid, Vst::IComponent::iid, &object) != kResultOk || !object)
            throw 0;
        component = static_cast<Vst::IComponent*>(object);
        processor = Query<Vst::IAudioProcessor>(component, Vst::IAudioProcessor::iid);
        if (!processor)
            throw 0;

        Velk::Audio::DSP::CFilterProductInfo info("", "", "", "", "", 13, "");
        bool named = false;
        if (auto* factory2 = Query<IPluginFactory2>(open.factory, IPluginFactory2::iid)) {
            for (int32 i = 0; i < factory2->countClasses() && !named; ++i) {
                PClassInfo2 ci {};
                if (factory2->getClassInfo2(i, &ci) != kResultOk || !FUnknownPrivate::iidEqual(ci.cid, cid))
                    continue;
                const std::string vendor = PH::MakeValidUTF8(ci.vendor, sizeof(ci.vendor));
                info.SetName(PH::MakeValidUTF8(ci.name, sizeof(ci.name)).c_str());
                info.SetMakerName(vendor.c_str());
                info.SetNotice(vendor.c_str());
                info.SetVersion(PH::MakeValidUTF8(ci.version, sizeof(ci.version)).c_str());
                info.SetCategory(MapVST3Category(PH::MakeValidUTF8(ci.subCategories, sizeof(ci.subCategories)).c_str()));
                named = true;
            }
            factory2->release();
        }
        if (!named) {
            for (int32 i = 0; i < open.factory->countClasses(); ++i) {
                PClassInfo ci {};
                if (open.factory->getClassInfo(i, &ci) == kResultOk && FUnknownPrivate::iidEqual(ci.cid, cid)) {
                    info.SetName(PH::MakeValidUTF8(ci.name, sizeof(ci.name)).c_str());
                    break;
                }
            }
        }
        if (*info.GetMakerName() == '\0') {
            PFactoryInfo fi {};
            if (open.factory->getFactoryInfo(&fi) == kResultOk) {
                const std::string vendor = PH::MakeValidUTF8(fi.vendor, sizeof(fi.vendor));
                info.SetMakerName(vendor.c_str());
                info.SetNotice(vendor.c_str());
            }
        }

        host = new CVST3HostApplication;
        if (component->initialize(host) != kResultOk) {
            component->terminate();
            throw 0;
        }
        componentInitialized = true;
        // Buffers are sized by what the buses declare: a count beyond hosting
        // is refused before any is made.
        for (const Vst::BusDirection direction : {Vst::kInput, Vst::kOutput}) {
            const int32 buses = component->getBusCount(Vst::kAudio, direction);
            int64_t channels = 0;
            for (int32 b = 0; b < buses && b <= PH::kMaxHostedChannels; ++b) {
                Vst::BusInfo bus {};
                if (component->getBusInfo(Vst::kAudio, direction, b, bus) == kResultOk)
                    channels += std::max(bus.channelCount, 0);
            }
            if (buses > PH::kMaxHostedChannels || channels > PH::kMaxHostedChannels) {
                const std::string what = buses > PH::kMaxHostedChannels
                                             ? std::to_string(buses) + " audio buses"
                                             : std::to_string(channels) + " audio channels";
                PH::SetPluginModuleError("the plug-in declares " + what + " of " +
                                         (direction == Vst::kInput ? "input" : "output") + "; at most " +
                                         std::to_string(PH::kMaxHostedChannels) + " channels of each are hosted");
                throw 0;
            }
        }

        controller = Query<Vst::IEditController>(component, Vst::IEditController::iid);
        if (!controller) {
            TUID controllerId;
            if (component->getControllerClassId(controllerId) == kResultOk) {
                void* c = nullptr;
                if (open.factory->createInstance(controllerId, Vst::IEditController::iid, &c) == kResultOk && c)
                    controller = static_cast<Vst::IEditController*>(c);
            }
        }
        if (!controller) {
            for (int32 i = 0; i < open.factory->countClasses(); ++i) {
                PClassInfo ci {};
                if (open.factory->getClassInfo(i, &ci) != kResultOk ||
                    std::strncmp(ci.category, kVstComponentControllerClass, sizeof(ci.category)) != 0)
                    continue;
                void* c = nullptr;
                // Only the last request counts; any earlier controller goes back.
                if (controller)
                    controller->release();
                controller = nullptr;
                if (open.factory->createInstance(ci.cid, Vst::IEditController::iid, &c) == kResultOk && c)
                    controller = static_cast<Vst::IEditController*>(c);
            }
        }
        // A single-component plug-in is initialised once, as a component.
        if (controller && !SameObject(controller, component))
            controller->initialize(host);

        adapter = new CVST3PluginAdapter(component, processor, controller, host, FUID::fromTUID(cid), open.module, info);
        host = nullptr; // the adapter owns it
        open.module = nullptr;
    } catch (...) {
        if (adapter) {
            delete adapter;
            adapter = nullptr;
        }
        if (componentInitialized && component)
            component->terminate();
        delete host;
    }
    if (controller)
        controller->release();
    if (processor)
        processor->release();
    if (component)
        component->release();
    open.factory->release();
    if (open.module)
        CloseModule(open.module);
    return adapter;
}

bool VST3PluginFileContainsClass(const char* path, const CVST3ClassId& classId)
{
    COpenModule open;
    if (!OpenModule(path, open))
        return false;
    bool found = false;
    for (int32 i = 0; i < open.factory->countClasses() && !found; ++i) {
        PClassInfo ci {};
        found = open.factory->getClassInfo(i, &ci) == kResultOk && std::memcmp(ci.cid, classId.bytes.data(), 16) == 0;
    }
    open.factory->release();
    CloseModule(open.module);
    return found;
}

bool GetVST3PluginClassId(Velk::Audio::Plugin::IAudioPlugin* plugin, CVST3ClassId& classId)
{
    auto* adapter = dynamic_cast<CVST3PluginAdapter*>(plugin);
    if (!adapter)
        return false;
    TUID tuid;
    adapter->GetClassId().toTUID(tuid);
    classId = FromTUID(tuid);
    return true;
}

int32_t GetVST3ParamCount(Velk::Audio::Plugin::IAudioPlugin* plugin)
{
    auto* adapter = dynamic_cast<CVST3PluginAdapter*>(plugin);
    return adapter ? adapter->GetVST3Processor().GetParamsAdapter().GetTotalCount() : -1;
}

bool GetVST3ParamFacts(Velk::Audio::Plugin::IAudioPlugin* plugin, int32_t index, CVST3ParamFacts& facts)
{
    auto* adapter = dynamic_cast<CVST3PluginAdapter*>(plugin);
    CVST3HostParamAdapter* param = adapter ? adapter->GetVST3Processor().GetParamsAdapter().GetAdapter(index) : nullptr;
    if (!param)
        return false;
    const Vst::ParameterInfo& info = param->GetParameterInfo();
    facts.id = info.id;
    facts.name = param->GetNameText();
    facts.unit = param->GetUnitText();
    facts.min = param->GetInfo().GetMin();
    facts.max = param->GetInfo().GetMax();
    facts.defaultValue = param->GetInfo().GetDefault();
    facts.steps = info.stepCount;
    facts.hidden = (info.flags & Vst::ParameterInfo::kIsHidden) != 0;
    facts.readOnly = (info.flags & Vst::ParameterInfo::kIsReadOnly) != 0;
    facts.automatable = (info.flags & Vst::ParameterInfo::kCanAutomate) != 0;
    return true;
}

// ---- shell iterator ----

struct CVST3ShellIterator::CImpl
{
    std::string path;
    COpenModule open;
    int32 index = -1;
    CVST3ClassId id;
    std::string name;
};

CVST3ShellIterator::CVST3ShellIterator(const char* path) : m_impl(std::make_unique<CImpl>())
{
    m_impl->path = path ? path : "";
}

CVST3ShellIterator::~CVST3ShellIterator()
{
    Close();
}

bool CVST3ShellIterator::IsDone() const
{
    return m_impl->index == -1;
}

void CVST3ShellIterator::Close()
{
    if (m_impl->open.factory)
        m_impl->open.factory->release();
    m_impl->open.factory = nullptr;
    CloseModule(m_impl->open.module);
    m_impl->open.module = nullptr;
    m_impl->index = -1;
}

void CVST3ShellIterator::First()
{
    m_impl->index = -1;
    if (!m_impl->open.factory && !OpenModule(m_impl->path.c_str(), m_impl->open))
        return;
    Next();
}

void CVST3ShellIterator::Next()
{
    IPluginFactory* factory = m_impl->open.factory;
    if (!factory) {
        m_impl->index = -1;
        return;
    }
    const int32 count = factory->countClasses();
    for (int32 i = m_impl->index + 1; i < count; ++i) {
        PClassInfo ci {};
        if (factory->getClassInfo(i, &ci) != kResultOk ||
            std::strncmp(ci.category, kVstAudioEffectClass, sizeof(ci.category)) != 0)
            continue;
        m_impl->index = i;
        m_impl->id = FromTUID(ci.cid);
        m_impl->name = PH::MakeValidUTF8(ci.name, sizeof(ci.name));
        return;
    }
    m_impl->index = -1;
}

const CVST3ClassId& CVST3ShellIterator::GetCurrentClassId() const
{
    return m_impl->id;
}

const char* CVST3ShellIterator::GetCurrentName() const
{
    return m_impl->name.c_str();
}

// ---- host application, editor, component handler ----

tresult PLUGIN_API CVST3HostApplication::getName(Vst::String128 name)
{
    const char* text = kHostName;
    size_t i = 0;
    for (; text[i] && i < 127; ++i)
        name[i] = Vst::TChar(text[i]);
    name[i] = 0;
    return kResultOk;
}

CVST3EditorAdapter::CVST3EditorAdapter(IPlugView* view) : m_view(view)
{
    if (m_view) {
        m_view->addRef();
        m_view->setFrame(this);
    }
}

CVST3EditorAdapter::~CVST3EditorAdapter()
{
    Detach();
}

void CVST3EditorAdapter::Detach()
{
    Close();
    if (m_view) {
        m_view->setFrame(nullptr);
        m_view->release();
    }
    m_view = nullptr;
}

bool CVST3EditorAdapter::IsForeign() const
{
    return m_view && m_view->isPlatformTypeSupported(kEditorPlatformType) != kResultOk;
}

bool CVST3EditorAdapter::Open(HWND parent)
{
    if (!m_view)
        return false;
    const bool standIn = m_view->isPlatformTypeSupported(kEditorPlatformType) == kResultOk;
    if (!standIn && m_view->isPlatformTypeSupported(kX11PlatformType) != kResultOk)
        return false;
    Close();
    ViewRect rect;
    if (m_view->getSize(&rect) == kResultOk)
        m_size.Update(rect.right - rect.left, rect.bottom - rect.top);
    void* given = parent;
    if (!standIn) {
        // Foreign code gets only a real X window: none without a presenter.
        m_foreignHost = CreateWindowExW(0, u"Static", u"", WS_CHILD | WS_VISIBLE, 0, 0,
                                        std::max<int>(1, rect.right - rect.left), std::max<int>(1, rect.bottom - rect.top),
                                        parent, nullptr, nullptr, nullptr);
        const uint32_t xid = m_foreignHost ? Velk::Platform::X11::ForeignHostWindow(m_foreignHost) : 0;
        if (!xid) {
            if (m_foreignHost)
                DestroyWindow(m_foreignHost);
            m_foreignHost = nullptr;
            m_size.Update(0, 0);
            return false;
        }
        given = reinterpret_cast<void*>(uintptr_t(xid));
        m_runLoop = new CVST3RunLoop;
        m_runLoop->Attach(m_foreignHost);
        SetTimer(m_foreignHost, kExposeTimer, kExposeSettleMs, ExposeWhenSettled);
    }
    m_parent = parent;
    m_requests.Open();
    const tresult attached = m_view->attached(given, standIn ? kEditorPlatformType : kX11PlatformType);
    if (attached != kResultOk) {
        // Not attached: nothing to remove at Close.
        m_parent = nullptr;
        m_requests.Close();
        Close();
    }
    if (m_view->getSize(&rect) == kResultOk)
        m_size.Update(rect.right - rect.left, rect.bottom - rect.top);
    return attached == kResultOk;
}

void CVST3EditorAdapter::Close()
{
    if (m_parent && m_view) {
        m_view->removed();
        m_parent = nullptr;
    }
    // The X child and the run loop go only after the view was removed.
    if (m_runLoop) {
        m_runLoop->Detach();
        m_runLoop->release();
        m_runLoop = nullptr;
    }
    if (m_foreignHost && IsWindow(m_foreignHost))
        DestroyWindow(m_foreignHost);
    m_foreignHost = nullptr;
    m_requests.Close();
    m_size.Update(0, 0);
}

tresult PLUGIN_API CVST3EditorAdapter::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (!view || view != m_view || !newSize)
        return kInvalidArgument;
    const int32 width = newSize->right - newSize->left;
    const int32 height = newSize->bottom - newSize->top;
    // The view and the editor window are the GUI thread's.
    if (m_requests.IsGUIThread())
        ApplyResize(*newSize);
    else
        m_requests.Post(width, height);
    return kResultOk;
}

void CVST3EditorAdapter::ApplyResize(ViewRect rect)
{
    const int32 width = rect.right - rect.left;
    const int32 height = rect.bottom - rect.top;
    if (!m_view || !m_size.Differs(width, height))
        return;
    std::optional<Velk::GUI::Win32::CWindowDpiContext> dpi;
    if (m_parent)
        dpi.emplace(m_parent);
    // The view takes its new size before the editor window hears of it.
    if (m_foreignHost) {
        SetWindowPos(m_foreignHost, nullptr, 0, 0, std::max<int>(1, width), std::max<int>(1, height),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetTimer(m_foreignHost, kExposeTimer, kExposeSettleMs, ExposeWhenSettled);
    }
    m_view->onSize(&rect);
    m_size.Update(width, height);
}

void CVST3EditorAdapter::ApplyPendingResize()
{
    int32 width = 0, height = 0;
    if (m_requests.Take(width, height))
        ApplyResize(ViewRect(0, 0, width, height));
}

// ---- the run loop of X11 views ----

namespace {
// Timer ids of the stand-in's windows to the run loops that set them.
// GUI threads of different windows may use it at once.
Velk::System::TMutex<Velk::System::ELockKind::PluginHosting> g_runLoopLock;
std::map<std::pair<HWND, UINT_PTR>, CVST3RunLoop*> g_runLoopTimers;

void SetRunLoopTimer(HWND window, UINT_PTR id, CVST3RunLoop* loop)
{
    std::lock_guard guard(g_runLoopLock);
    if (loop)
        g_runLoopTimers[{window, id}] = loop;
    else
        g_runLoopTimers.erase({window, id});
}
constexpr UINT_PTR kDescriptorTimer = 0;
} // namespace

tresult PLUGIN_API CVST3RunLoop::registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd)
{
    if (!handler || fd < 0)
        return kInvalidArgument;
    m_handlers.emplace_back(handler, fd);
    if (m_window && m_handlers.size() == 1) {
        SetRunLoopTimer(m_window, kDescriptorTimer + 1, this);
        SetTimer(m_window, kDescriptorTimer + 1, kDescriptorPollMs, TimerProc);
    }
    return kResultOk;
}

tresult PLUGIN_API CVST3RunLoop::unregisterEventHandler(Linux::IEventHandler* handler)
{
    const auto before = m_handlers.size();
    m_handlers.erase(std::remove_if(m_handlers.begin(), m_handlers.end(), [&](const auto& h) { return h.first == handler; }),
                     m_handlers.end());
    return m_handlers.size() == before ? kInvalidArgument : kResultOk;
}

tresult PLUGIN_API CVST3RunLoop::registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval milliseconds)
{
    if (!handler)
        return kInvalidArgument;
    // Ids from 2 on: 1 polls the descriptors.
    m_timers.push_back({handler, UINT(std::max<uint64>(milliseconds, 1)), ++m_nextId});
    if (m_window)
        Start(m_timers.back());
    return kResultOk;
}

tresult PLUGIN_API CVST3RunLoop::unregisterTimer(Linux::ITimerHandler* handler)
{
    bool found = false;
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->handler == handler) {
            if (m_window)
                KillTimer(m_window, it->id);
            SetRunLoopTimer(m_window, it->id, nullptr);
            it = m_timers.erase(it);
            found = true;
        } else {
            ++it;
        }
    }
    return found ? kResultOk : kInvalidArgument;
}

void CVST3RunLoop::Start(CTimer& timer)
{
    SetRunLoopTimer(m_window, timer.id, this);
    SetTimer(m_window, timer.id, timer.milliseconds, TimerProc);
}

void CVST3RunLoop::Attach(HWND window)
{
    m_window = window;
    for (CTimer& timer : m_timers)
        Start(timer);
    if (!m_handlers.empty()) {
        SetRunLoopTimer(m_window, kDescriptorTimer + 1, this);
        SetTimer(m_window, kDescriptorTimer + 1, kDescriptorPollMs, TimerProc);
    }
}

void CVST3RunLoop::Detach()
{
    std::lock_guard guard(g_runLoopLock);
    for (auto it = g_runLoopTimers.begin(); it != g_runLoopTimers.end();) {
        if (it->second == this) {
            if (IsWindow(it->first.first))
                KillTimer(it->first.first, it->first.second);
            it = g_runLoopTimers.erase(it);
        } else {
            ++it;
        }
    }
    m_window = nullptr;
    m_handlers.clear();
    m_timers.clear();
}

void CVST3RunLoop::Poll()
{
    // Handlers may unregister while they run: a copy is walked.
    const auto handlers = m_handlers;
    std::vector<pollfd> fds;
    for (const auto& h : handlers)
        fds.push_back({h.second, POLLIN, 0});
    if (fds.empty() || poll(fds.data(), nfds_t(fds.size()), 0) <= 0)
        return;
    for (size_t i = 0; i < fds.size(); ++i)
        if (fds[i].revents && std::any_of(m_handlers.begin(), m_handlers.end(),
                                          [&](const auto& h) { return h.first == handlers[i].first; }))
            handlers[i].first->onFDIsSet(handlers[i].second);
}

void CVST3RunLoop::TimerProc(HWND window, UINT, UINT_PTR id, DWORD)
{
    CVST3RunLoop* loop = nullptr;
    {
        std::lock_guard guard(g_runLoopLock);
        auto it = g_runLoopTimers.find({window, id});
        if (it == g_runLoopTimers.end())
            return;
        loop = it->second;
    }
    if (id == kDescriptorTimer + 1) {
        loop->Poll();
        return;
    }
    for (const CTimer& timer : loop->m_timers)
        if (timer.id == id) {
            timer.handler->onTimer();
            break;
        }
}

tresult PLUGIN_API CVST3ComponentHandler::beginEdit(Vst::ParamID id)
{
    if (m_params)
        if (auto* p = m_params->GetAdapter(m_params->IndexOfAutomatableId(id)))
            p->BeginCapture();
    return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    if (m_params)
        m_params->SetEditedValue(id, value);
    return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::endEdit(Vst::ParamID id)
{
    if (m_params)
        if (auto* p = m_params->GetAdapter(m_params->IndexOfAutomatableId(id)))
            p->EndCapture();
    return kResultOk;
}

tresult PLUGIN_API CVST3ComponentHandler::restartComponent(int32 flags)
{
    // Other restarts (I/O, parameter values) are read at the next set-up or block.
    if (m_processor && (flags & Vst::kLatencyChanged))
        m_processor->NoteLatencyChanged();
    return kResultOk;
}

// ---- presets ----

void CVST3Preset::Apply()
{
    if (!hasParam)
        return;
    if (controller)
        controller->setParamNormalized(paramId, normalized);
    if (handler)
        handler->performEdit(paramId, normalized);
}

CVST3PresetFile::CVST3PresetFile(const FUID& classId, Vst::IComponent* component, Vst::IEditController* controller)
    : m_classId(classId), m_component(component), m_controller(controller)
{
    const std::string docs = DocumentsFolder();
    const std::string presets = docs + "/VST3 Presets";
    m_folder = Velk::System::PathExists(presets.c_str()) ? presets : docs;
}

bool CVST3PresetFile::LoadFile(const char* path)
{
    if (!m_component || !path)
        return false;
    FILE* file = Velk::System::Win32UTF8::fopen(path, "rb");
    if (!file)
        return false;
    std::vector<char> data;
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long length = ok ? std::ftell(file) : -1;
    ok = ok && length > 0 && length <= (1L << 30) && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(size_t(length));
        ok = std::fread(data.data(), 1, data.size(), file) == data.size();
    }
    std::fclose(file);
    if (!ok)
        return false;
    // Every chunk the list names must lie inside the file before the SDK reads it.
    const auto readLE64 = [&](size_t at) {
        int64 v = 0;
        std::memcpy(&v, data.data() + at, 8);
        return v;
    };
    const size_t headerSize = 4 + 4 + 32 + 8;
    if (data.size() < headerSize || std::memcmp(data.data(), "VST3", 4) != 0)
        return false;
    const int64 listOffset = readLE64(40);
    if (listOffset < int64(headerSize) || uint64_t(listOffset) + 8 > data.size() ||
        std::memcmp(data.data() + listOffset, "List", 4) != 0)
        return false;
    int32 count = 0;
    std::memcpy(&count, data.data() + listOffset + 4, 4);
    if (count <= 0 || count > 128 || uint64_t(listOffset) + 8 + uint64_t(count) * 20 > data.size())
        return false;
    for (int32 i = 0; i < count; ++i) {
        const size_t at = size_t(listOffset) + 8 + size_t(i) * 20;
        const int64 offset = readLE64(at + 4), size = readLE64(at + 12);
        if (offset < 0 || size < 0 || uint64_t(offset) + uint64_t(size) > data.size())
            return false;
    }
    MemoryStream stream(data.data(), TSize(data.size()));
    return Vst::PresetFile::loadPreset(&stream, m_classId, m_component, m_controller, nullptr);
}

bool CVST3PresetFile::SaveFile(const char* path)
{
    if (!m_component || !path)
        return false;
    MemoryStream stream;
    if (!Vst::PresetFile::savePreset(&stream, m_classId, m_component, m_controller, nullptr, -1))
        return false;
    const std::string temporary = std::string(path) + ".part";
    FILE* file = Velk::System::Win32UTF8::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(stream.getData(), 1, size_t(stream.getSize()), file) == size_t(stream.getSize());
    written = std::fclose(file) == 0 && written;
    if (!written || std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

// ---- adapter ----

CVST3PluginAdapter::CVST3PluginAdapter(Vst::IComponent* component, Vst::IAudioProcessor* processor,
                                       Vst::IEditController* controller, CVST3HostApplication* host,
                                       const FUID& classId, HMODULE module,
                                       const Velk::Audio::DSP::CFilterProductInfo& info)
    : m_productInfo(info), m_module(module), m_component(component), m_controller(controller), m_host(host),
      m_classId(classId), m_presetFile(classId, component, controller)
{
    m_component->addRef();
    if (m_controller) {
        m_controller->addRef();
        auto* controllerPoint = Query<Vst::IConnectionPoint>(m_controller, Vst::IConnectionPoint::iid);
        auto* componentPoint = Query<Vst::IConnectionPoint>(m_component, Vst::IConnectionPoint::iid);
        if (controllerPoint && componentPoint) {
            controllerPoint->connect(componentPoint);
            componentPoint->connect(controllerPoint);
        }
        if (controllerPoint)
            controllerPoint->release();
        if (componentPoint)
            componentPoint->release();
        MemoryStream state;
        if (m_component->getState(&state) == kResultOk) {
            int64 position = 0;
            state.seek(0, IBStream::kIBSeekSet, &position);
            m_controller->setComponentState(&state);
        }
    }
    m_processor = std::make_unique<CVST3AudioProcessor>(processor, component, controller);
    if (m_controller) {
        m_handler = new CVST3ComponentHandler(&m_processor->GetParamsAdapter(), m_processor.get());
        m_controller->setComponentHandler(m_handler);
        if (auto* controller2 = Query<Vst::IEditController2>(m_controller, Vst::IEditController2::iid)) {
            controller2->setKnobMode(Vst::kLinearMode);
            controller2->release();
        }
        if (IPlugView* view = m_controller->createView(Vst::ViewType::kEditor)) {
            if (view->isPlatformTypeSupported(kEditorPlatformType) == kResultOk ||
                view->isPlatformTypeSupported(kX11PlatformType) == kResultOk)
                m_editor = new CVST3EditorAdapter(view);
            view->release();
        }
    }
    BuildPresets();
}

void CVST3PluginAdapter::BuildPresets()
{
    if (!m_controller)
        return;
    const int32 count = m_controller->getParameterCount();
    Vst::ParameterInfo programParam {};
    bool found = false;
    for (int32 i = 0; i < count && !found; ++i) {
        Vst::ParameterInfo info {};
        if (m_controller->getParameterInfo(i, info) == kResultOk &&
            (info.flags & Vst::ParameterInfo::kIsProgramChange) && info.unitId == Vst::kRootUnitId) {
            programParam = info;
            found = true;
        }
    }
    if (!found)
        return;
    auto* units = Query<Vst::IUnitInfo>(m_controller, Vst::IUnitInfo::iid);
    if (!units)
        return;
    Vst::ProgramListID listId = Vst::kNoProgramListId;
    for (int32 u = 0; u < units->getUnitCount(); ++u) {
        Vst::UnitInfo unit {};
        if (units->getUnitInfo(u, unit) == kResultOk && unit.id == Vst::kRootUnitId) {
            listId = unit.programListId;
            break;
        }
    }
    int32 programs = 0;
    if (listId != Vst::kNoProgramListId) {
        for (int32 l = 0; l < units->getProgramListCount(); ++l) {
            Vst::ProgramListInfo list {};
            if (units->getProgramListInfo(l, list) == kResultOk && list.id == listId && list.programCount > 0) {
                programs = list.programCount;
                break;
            }
        }
    }
    m_presets.resize(size_t(std::max(programs, 0)));
    for (int32 m = 0; m < programs; ++m) {
        CVST3Preset& preset = m_presets[size_t(m)];
        Vst::String128 name {};
        if (units->getProgramName(listId, m, name) == kResultOk)
            preset.name = VST3TextToUTF8(name, 128);
        else
            preset.name = "Preset " + std::to_string(m);
        preset.controller = m_controller;
        preset.handler = m_handler;
        preset.paramId = programParam.id;
        preset.hasParam = true;
        preset.normalized = programs > 1 ? double(m) / double(programs - 1) : double(m);
    }
    units->release();
}

CVST3PluginAdapter::~CVST3PluginAdapter()
{
    if (m_controller) {
        auto* controllerPoint = Query<Vst::IConnectionPoint>(m_controller, Vst::IConnectionPoint::iid);
        auto* componentPoint = Query<Vst::IConnectionPoint>(m_component, Vst::IConnectionPoint::iid);
        if (controllerPoint && componentPoint) {
            controllerPoint->disconnect(componentPoint);
            componentPoint->disconnect(controllerPoint);
        }
        if (controllerPoint)
            controllerPoint->release();
        if (componentPoint)
            componentPoint->release();
    }
    m_presetFile.Forget();
    m_processor->Teardown();
    if (m_editor)
        m_editor->Detach();
    if (m_handler)
        m_handler->Forget();
    if (m_controller) {
        m_controller->setComponentHandler(nullptr);
        if (!SameObject(m_controller, m_component))
            m_controller->terminate();
        m_controller->release();
    }
    m_component->terminate();
    m_component->release();
    if (m_editor)
        m_editor->release();
    if (m_handler)
        m_handler->release();
    m_processor.reset();
    delete m_host;
    CloseModule(m_module);
}

bool CVST3PluginAdapter::SerializeTo(Velk::Serialization::IWriteDataStream& stream) const
{
    bool ok = stream.WriteInt("version", 1);
    ok = stream.WriteBool("bypassed", m_processor->IsBypassed()) && ok;
    MemoryStream state;
    const bool gotState = m_component->getState(&state) == kResultOk;
    ok = gotState && stream.WriteBytes("chunk", state.getData() ? state.getData() : "", unsigned(state.getSize())) && ok;
    if (m_controller) {
        MemoryStream controllerState;
        if (m_controller->getState(&controllerState) == kResultOk)
            ok = stream.WriteBytes("controllerChunk", controllerState.getData() ? controllerState.getData() : "",
                                   unsigned(controllerState.getSize())) &&
                 ok;
    }
    return ok;
}

bool CVST3PluginAdapter::DeSerializeFrom(const Velk::Serialization::IReadDataStream& stream)
{
    int version = 0;
    const bool hasVersion = stream.ReadInt("version", version);
    bool bypassed = m_processor->IsBypassed();
    const bool hasBypass = stream.ReadBool("bypassed", bypassed);
    if (hasBypass)
        m_processor->SetBypass(bypassed);
    void* bytes = nullptr;
    unsigned size = 0;
    const bool hasChunk = stream.ReadBytes("chunk", &bytes, &size);
    if (hasChunk && bytes && size > 0) {
        MemoryStream state(bytes, TSize(size));
        m_component->setState(&state);
        int64 position = 0;
        if (m_controller && state.seek(0, IBStream::kIBSeekSet, &position) == kResultOk)
            m_controller->setComponentState(&state);
    }
    delete[] static_cast<uint8_t*>(bytes);
    if (m_controller) {
        void* controllerBytes = nullptr;
        unsigned controllerSize = 0;
        if (stream.ReadBytes("controllerChunk", &controllerBytes, &controllerSize) && controllerBytes &&
            controllerSize > 0) {
            MemoryStream state(controllerBytes, TSize(controllerSize));
            m_controller->setState(&state);
        }
        delete[] static_cast<uint8_t*>(controllerBytes);
    }
    return (hasVersion && hasBypass && hasChunk) || stream.IsIncremental();
}

} // namespace Velk::Audio::VST3Host
