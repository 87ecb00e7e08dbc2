// The read-only wrapper forms that skin elements publish, one row per owner
// and value type: each stands alone or as the read-only part of the
// read-write form of the same owner and types.
#include "appengine/publish/CWidgetKeyEventsWrapper.h"
#include "appengine/publish/CWidgetMouseButtonsState.h"
#include "appengine/publish/CWidgetMousePositionWrapper.h"
#include "appengine/publish/FontWrapper.h"
#include "appengine/skinui/CScriptCanvasGraphics.h"
#include "appengine/skinui/CWindowController.h"
#include "appengine/skinwidget/CGUISubSkinLightWidget.h"
#include "appengine/skinwidget/ISkinWidget.h"
#include "appengine/wrappers/TCaptureValueWrapper.h"
#include "core/color/CColor.h"
#include "core/events/CEventProvider.h"
#include "core/geometry/C2DPoint.h"
#include "core/geometry/C2DSize.h"
#include "datamodel/capture/CCapture.h"
#include "graphics/drawers/CSVGGraphics.h"
#include "graphics/drawers/CTextDrawer.h"
#include "gui/controls/CTextEditBoxBase.h"
#include "gui/core/IWidget.h"
#include "gui/dragdrop/DragDropBases.h"
#include "gui/layout/CGroupLayoutCell.h"
#include "gui/layout/CLayoutOptions.h"
#include "gui/layout/CWidgetLayoutCell.h"
#include "gui/opengl/CGUI3DObjectViewer.h"
#include "gui/opengl/COpenGLWidget.h"
#include "gui/opengl/I3DObject.h"
#include "gui/windows/IWindow.h"
#include "widgets/buttons/CGUIImageParamButton.h"
#include "widgets/composition/CPushableWidgetState.h"
#include "widgets/controls/CParamControl.h"
#include "widgets/controls/IFunctionViewers.h"
#include "widgets/controls/IParamViewer.h"
#include "widgets/controls/IParamViewerConfig.h"
#include "widgets/native/CGUISysControls.h"
#include "widgets/objects3d/Objects3D.h"
#include "widgets/pads/CParamScratchPad.h"
#include "widgets/plots/CCurveGraphics.h"
#include "widgets/plots/CGUICurveOverTimeColorMapDrawer.h"
#include "widgets/plots/CGUIRulerGraphics.h"
#include "widgets/plots/CGUISurfaceColorMapDrawer.h"
#include "widgets/plots/CGridGraphics.h"
#include "widgets/plots/CXYCurvesGraphics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace {

namespace DM = Velk::DataModel;
namespace GW = Velk::DataModel::GUIWidgets;
using DM::Objects::CParamInfo;
using DM::Objects::CStringInfo;
using DM::Objects::IConstParamInfo;
using DM::Objects::IConstStringInfo;
using Velk::AppEngine::FontWrapper;
using Velk::Core::CColor;

// A row: the read-only form, and the read-write form it is part of (void
// for a form published read-only only).
template <class TReadOnly, class TReadWrite = void>
struct SRow
{
    using ReadOnly = TReadOnly;
    using ReadWrite = TReadWrite;
};

template <class TValue, class TSet>
using Converter = DM::DefaultGetValueConverter<TValue, double, TSet>;
using StringConverter = DM::DefaultGetValueConverter<const char*, const char*, const char*>;

// A parameter read through a getter: alone (the set side is the published
// double) or under a setter taking TSet.
template <class TOwner, class TValue>
using ParamRO = SRow<DM::TConstCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TValue, Converter<TValue, double>>>;
template <class TOwner, class TValue, class TSet = TValue>
using ParamRW =
    SRow<DM::TConstCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TValue, Converter<TValue, TSet>>,
         DM::TCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TValue, TSet, Converter<TValue, TSet>>>;
// A text.
template <class TOwner>
using StringRO = SRow<DM::TConstCaptureValueWrapper<TOwner, IConstStringInfo, CStringInfo, const char*, StringConverter>>;
template <class TOwner>
using StringRW =
    SRow<DM::TConstCaptureValueWrapper<TOwner, IConstStringInfo, CStringInfo, const char*, StringConverter>,
         DM::TCaptureValueWrapper<TOwner, IConstStringInfo, CStringInfo, const char*, const char*, StringConverter>>;
// One component of a structure.
template <class TOwner, class TStruct, class TComponent>
using ComponentRO = SRow<DM::TConstCaptureValueSubStructWrapper<TOwner, IConstParamInfo, CParamInfo, TStruct, TComponent>>;
template <class TOwner, class TStruct, class TComponent>
using ComponentRW =
    SRow<DM::TConstCaptureValueWrapper<TOwner, IConstParamInfo, CParamInfo, TComponent, Converter<TComponent, TComponent>>,
         DM::TCaptureValueSubStructWrapper<TOwner, IConstParamInfo, CParamInfo, TStruct, TComponent, TComponent>>;
// The three font rows of one font owner.
template <class TOwner>
using FontRows = std::tuple<ParamRW<FontWrapper<TOwner>, int>, ParamRW<FontWrapper<TOwner>, double>,
                            StringRW<FontWrapper<TOwner>>>;

using Velk::Core::Align::EHAlign;
using Velk::Core::Align::EVAlign;
using Velk::Layout::ELayoutType;

using Rows = decltype(std::tuple_cat(
    std::tuple<ComponentRW<Velk::Graphics::CColorDrawer, CColor, float>,
               ComponentRW<Velk::Graphics::CSVGSourceGraphics, CColor, float>,
               StringRW<Velk::Graphics::CSVGSourceGraphics>,
               ComponentRW<Velk::AppEngine::CScriptCanvasGraphics, CColor, float>,
               ComponentRW<Velk::Graphics::CTextDrawer, CColor, float>,
               ComponentRO<Velk::Layout::ILayoutCell, Velk::Core::C2DPoint, int>,
               ComponentRW<Velk::Layout::ILayoutCell, Velk::Core::C2DSize, int>,
               ComponentRW<Velk::Layout::ILayoutCell, Velk::Core::C2DVector, int>,
               ParamRW<Velk::Layout::ILayoutCell, double>, ParamRW<Velk::Layout::ILayoutCell, bool>>(),
    FontRows<GW::CGUIRulerGraphics>(), FontRows<GW::CGUISysActionButton>(), FontRows<GW::CGUISysParamDropDownList>(),
    FontRows<Velk::AppEngine::CScriptCanvasGraphics>(), FontRows<Velk::Graphics::CTextDrawer>(),
    FontRows<Velk::GUI::Widgets::CTextEditBoxBase>(),
    std::tuple<ParamRW<GW::C3DColorSurface, GW::E3DDrawStyle, int>, ParamRW<GW::C3DXYZCurves, int>,
               ParamRO<GW::CCurveGraphics, double>, ParamRW<GW::CCurveGraphics, bool>,
               ParamRO<Velk::GUI::CDragDropSourceBase, Velk::GUI::DragDropOperation>,
               ParamRO<Velk::GUI::CDragDropSourceBase, bool>,
               ParamRO<Velk::GUI::CDragDropTargetBase, Velk::GUI::DragDropOperation>,
               ParamRO<Velk::GUI::CDragDropTargetBase, bool>, StringRO<Velk::GUI::OpenGL::CGUI3DObjectViewer>,
               ParamRO<GW::CGUICurveOverTimeColorMapDrawer, double>,
               ParamRW<GW::CGUICurveOverTimeColorMapDrawer, bool>, ParamRW<GW::CGUIImageParamButton, bool>,
               ParamRW<GW::CGUIInvisibleParamButton, bool>, ParamRO<GW::CGUISurfaceColorMapDrawer, double>,
               ParamRW<GW::CGridGraphics, int>, ParamRO<GW::CGridGraphics, double>>(),
    std::tuple<ParamRW<Velk::Layout::CGroupLayoutCell, int>, ParamRW<Velk::Layout::CGroupLayoutCell, ELayoutType, int>,
               ParamRW<Velk::Layout::CGroupLayoutCell, bool>, ParamRW<Velk::GUI::CLightWidgetLayoutCell, bool>,
               ParamRW<Velk::GUI::OpenGL::COpenGLWidget, float>, ParamRW<DM::Controls::CParamControl, double>,
               ParamRW<GW::CParamScratchPad, int>, ParamRW<GW::CPushableWidgetState, bool>,
               // Keys are published as their codes.
               ParamRO<Velk::AppEngine::CWidgetKeyDownEventsWrapper, int32_t>,
               StringRO<Velk::AppEngine::CWidgetKeyDownEventsWrapper>,
               ParamRO<Velk::AppEngine::CWidgetKeyUpEventsWrapper, int32_t>,
               StringRO<Velk::AppEngine::CWidgetKeyUpEventsWrapper>, ParamRW<Velk::GUI::CWidgetLayoutCell, bool>,
               ParamRO<Velk::AppEngine::CWidgetMouseButtonsState, double>,
               ParamRO<Velk::AppEngine::CWidgetMousePositionWrapper, double>>(),
    std::tuple<ParamRW<GW::CXYCurvesGraphics, int>, ParamRO<GW::CXYCurvesGraphics, double>,
               ParamRW<GW::CXYCurvesGraphics, GW::CXYCurvesGraphics::EGraphStyle, int>,
               ParamRW<GW::CXYCurvesGraphics, bool>, ParamRW<Velk::GUI::OpenGL::I3DObject, float>,
               ParamRW<Velk::GUI::OpenGL::I3DObject, bool>, ParamRW<DM::Controls::ICurveViewer, bool>,
               ParamRW<Velk::Layout::IGroupLayoutCell, int>, ParamRW<Velk::Layout::IGroupLayoutCell, EHAlign, int>,
               ParamRW<Velk::Layout::IGroupLayoutCell, EVAlign, int>, ParamRW<Velk::Layout::ILayoutOptions, float>,
               ParamRW<Velk::Layout::ILayoutOptions, EHAlign, int>, ParamRW<Velk::Layout::ILayoutOptions, EVAlign, int>,
               ParamRW<Velk::GUI::IObject, float>, ParamRW<Velk::GUI::IObject, bool>,
               ParamRO<DM::Controls::IParamViewer, double>, ParamRW<DM::Controls::IParamViewerConfig, int>,
               ParamRW<DM::Controls::IParamViewerConfig, double>, ParamRW<Velk::AppEngine::ISkinWidget, double>,
               ParamRO<Velk::AppEngine::ISkinWidget, bool>, ParamRO<Velk::GUI::IWidgetBase, bool>,
               StringRW<Velk::GUI::IWindow>>(),
    // The skin windows: the window controller's positions and flags, the sub-skin's load flag and sources.
    std::tuple<ParamRW<Velk::AppEngine::CWindowController, double>, ParamRW<Velk::AppEngine::CWindowController, bool>,
               ParamRW<Velk::AppEngine::CGUISubSkinLightWidget, bool>,
               StringRW<Velk::AppEngine::CGUISubSkinLightWidget>>()));

static_assert(std::tuple_size_v<Rows> == 85);

template <class TTuple>
struct TToTypes;
template <class... T>
struct TToTypes<std::tuple<T...>>
{
    using Types = ::testing::Types<T...>;
};

template <class TRow>
class ReadOnlyWrapperInstancesTest : public ::testing::Test
{
protected:
    using ReadOnly = typename TRow::ReadOnly;
    static constexpr bool kString = std::is_same_v<
        std::remove_cv_t<std::remove_reference_t<decltype(std::declval<ReadOnly&>().GetInfo())>>, IConstStringInfo>;

    // Without an owner or a getter, the value is the description's default.
    static ReadOnly* Make(Velk::Core::IEventProvider* events, const Velk::Core::IConstCapture* capture)
    {
        if constexpr (requires { typename ReadOnly::ComponentGetter; })
            return new ReadOnly(nullptr, {}, {}, events, capture);
        else
            return new ReadOnly(nullptr, {}, events, capture);
    }
};
TYPED_TEST_SUITE(ReadOnlyWrapperInstancesTest, typename TToTypes<Rows>::Types);

TYPED_TEST(ReadOnlyWrapperInstancesTest, OwnsWhatItIsNotGivenAndOnlyThat)
{
    using ReadOnly = typename TypeParam::ReadOnly;
    using ReadWrite = typename TypeParam::ReadWrite;
    if constexpr (!std::is_void_v<ReadWrite>)
        static_assert(std::is_base_of_v<ReadOnly, ReadWrite>, "the read-only part of the read-write form");

    // Its own provider and capture: one per wrapper, gone with it.
    std::unique_ptr<ReadOnly> first(TestFixture::Make(nullptr, nullptr));
    std::unique_ptr<ReadOnly> second(TestFixture::Make(nullptr, nullptr));
    EXPECT_NE(&first->GetValueChangedEventProvider(), &second->GetValueChangedEventProvider());
    EXPECT_FALSE(first->IsCaptured());
    if constexpr (TestFixture::kString)
        EXPECT_STREQ(first->GetValue(), first->GetInfo().GetDefaultValue());
    else
        EXPECT_EQ(first->GetValue(), 0.0) << "the description starts at 0";

    // The owner's: referred to, and left alive when the wrapper goes.
    Velk::Core::CEventProvider events;
    Velk::Core::CCapture capture;
    std::unique_ptr<ReadOnly> given(TestFixture::Make(&events, &capture));
    EXPECT_EQ(&given->GetValueChangedEventProvider(), &events);
    capture.BeginCapture();
    EXPECT_TRUE(given->IsCaptured());
    given.reset();
    EXPECT_TRUE(capture.IsCaptured());
    capture.EndCapture();
}

} // namespace
