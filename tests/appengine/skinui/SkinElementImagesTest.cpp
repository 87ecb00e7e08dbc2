// Which picture, mask and mouse mask an image element asks the graphic
// resources for, and at which scale.
#include "appengine/parser/CSkinParser.h"
#include "appengine/skinui/SkinElementImages.h"
#include "core/attributes/CNamedAttributes.h"
#include "graphics/images/IGraphicResourcesManager.h"
#include "graphics/images/ISharedImageResource.h"
#include "tests/appengine/SkinParserTestSupport.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace Velk::AppEngine;
using Velk::Containers::CNamedAttributes;
using Velk::Graphics::ISharedBitmap;
using Velk::Graphics::ISharedImageResource;

namespace {

using CPairs = std::initializer_list<std::pair<const char*, const char*>>;

class CFakeImage : public ISharedImageResource
{
public:
    CFakeImage(std::string name, bool transparent) : name(std::move(name)), m_transparent(transparent) {}
    void Draw(Velk::Graphics::IDrawSurface&) override {}
    bool HitTest(const Velk::Core::C2DPoint&) override { return true; }
    bool SetOpacity(double) override { return false; }
    Velk::Core::C2DSize GetSize() const override { return Velk::Core::C2DSize(4, 4); }
    ISharedBitmap* GetBitmap(double) override { return nullptr; }
    bool HasTransparency() override { return m_transparent; }
    void SetExtendEdges(bool) override {}
    const void* GetNativeBitmap() const override { return this; }

    std::string name;

private:
    bool m_transparent;
};

// Records the requests with the paths relative to the skin folder; every
// picture exists, transparent when its name says so.
class CRecordingResources : public Velk::Graphics::IGraphicResourcesManager
{
public:
    explicit CRecordingResources(std::string folder) : m_folder(std::move(folder) + "/") {}

    void Lock() override {}
    void Unlock() override {}
    ISharedBitmap* GetBitmapCopy(const char*, double) override { return nullptr; }
    ISharedBitmap* GetAlphaMask(const char*, double) override { return nullptr; }
    ISharedBitmap* GetImage(const char*, double, bool*) override { return nullptr; }
    ISharedBitmap* GetMaskedImage(const char*, const char*, double, bool*) override { return nullptr; }
    ISharedImageResource* CreateBitmapCopyResource(const char* path, double scale) override
    {
        return Record("copy " + Local(path), scale, false);
    }
    ISharedImageResource* CreateAlphaMaskResource(const char* path, double scale) override
    {
        return Record("alpha " + Local(path), scale, false);
    }
    ISharedImageResource* CreateImageResource(const char* path, double scale) override
    {
        return Record("image " + Local(path), scale, false);
    }
    ISharedImageResource* CreateMaskedImageResource(const char* path, const char* maskPath, double scale) override
    {
        if (!*path) {
            delete Record("image -", scale, false);
            return nullptr;
        }
        return Record("image " + Local(path) + (*maskPath ? " + " + Local(maskPath) : ""), scale,
                      std::string(path).find("clear") != std::string::npos);
    }
    ISharedBitmap* GetScaledBitmap(const char*, double, bool) override { return nullptr; }
    void Purge(bool) override {}
    void Trim() override {}
    void SetMemoryLimit(uint64_t) override {}

    std::vector<std::string> requests;

private:
    std::string Local(const char* path) const
    {
        const std::string p = path;
        return p.rfind(m_folder, 0) == 0 ? p.substr(m_folder.size()) : p;
    }
    ISharedImageResource* Record(const std::string& request, double scale, bool transparent)
    {
        char text[32];
        std::snprintf(text, sizeof text, " @%g", scale);
        requests.push_back(request + text);
        return new CFakeImage(request, transparent);
    }
    std::string m_folder;
};

class SkinElementImagesTest : public ::testing::Test
{
protected:
    SkinElementImagesTest() : resources(folder.Path())
    {
        parser.SetSkinDirectory(folder.Path().c_str());
        for (const char* name : {"knob.png", "knob_mask.png", "knob.bmp", "knob_mask.bmp", "knob.PNG",
                                 "knob_mask.PNG", "knob_mouse_mask.png", "clear.png", "dial.svg", "dial_mask.svg",
                                 "other_mask.bmp", "plain.bmp"})
            folder.Write(name, "x");
    }

    // The requests of one load, with the names of both results.
    std::vector<std::string> Load(CPairs pairs, double pixelScale = 1.0, std::vector<const char*> parts = {"image"})
    {
        CNamedAttributes attributes;
        for (const auto& p : pairs)
            attributes.SetValue(p.first, p.second);
        resources.requests.clear();
        ISharedImageResource* image = nullptr;
        ISharedImageResource* mouseMask = nullptr;
        LoadElementImage(parser, resources, pixelScale, attributes, parts, image, mouseMask);
        std::unique_ptr<ISharedImageResource> imageOwner(image), maskOwner(mouseMask);
        std::vector<std::string> result = resources.requests;
        result.push_back(std::string("mouse mask: ") +
                         (mouseMask ? static_cast<CFakeImage*>(mouseMask)->name : std::string("none")));
        return result;
    }

    VelkSkinTest::CSkinFolder folder;
    CSkinParser parser;
    CRecordingResources resources;
};

using Requests = std::vector<std::string>;

} // namespace

TEST_F(SkinElementImagesTest, PngAndSvgSeekNoMaskFileOtherPicturesDo)
{
    // The first request is the picture with its drawing mask.
    const auto image = [this](CPairs pairs) { return Load(pairs).front(); };
    EXPECT_EQ(image({{"image", "knob.png"}}), "image knob.png @1") << "knob_mask.png exists but is not used";
    EXPECT_EQ(image({{"image", "knob.bmp"}}), "image knob.bmp + knob_mask.bmp @1");
    EXPECT_EQ(image({{"image", "knob.PNG"}}), "image knob.PNG + knob_mask.PNG @1")
        << "the extension is compared as written";
    EXPECT_EQ(image({{"image", "dial.svg"}}), "image dial.svg @1");
    EXPECT_EQ(image({{"image", "knob.png"}, {"ignore_mask_file", "false"}}), "image knob.png + knob_mask.png @1");
    EXPECT_EQ(image({{"image", "knob.png"}, {"image_mask", "other_mask.bmp"}}), "image knob.png @1")
        << "even an explicit mask attribute is not read for a PNG";
    EXPECT_EQ(image({{"image", "knob.bmp"}, {"image_mask", "other_mask.bmp"}}),
              "image knob.bmp + other_mask.bmp @1");
    EXPECT_EQ(image({{"image", "knob.bmp"}, {"ignore_mask_file", "1"}}), "image knob.bmp @1");
    EXPECT_EQ(image({{"image", "knob.bmp"}, {"ignore_mask_files", "true"}}), "image knob.bmp @1");
    EXPECT_EQ(Load({}), (Requests{"image - @1", "mouse mask: none"})) << "no picture: nothing to load";
}

TEST_F(SkinElementImagesTest, MouseMasks)
{
    EXPECT_EQ(Load({{"image", "plain.bmp"}}), (Requests{"image plain.bmp @1", "mouse mask: none"}))
        << "opaque without mask files: no mouse mask";
    EXPECT_EQ(Load({{"image", "knob.png"}}),
              (Requests{"image knob.png @1", "copy knob_mouse_mask.png @1", "mouse mask: copy knob_mouse_mask.png"}));
    EXPECT_EQ(Load({{"image", "knob.bmp"}}),
              (Requests{"image knob.bmp + knob_mask.bmp @1", "copy knob_mask.bmp @1",
                        "mouse mask: copy knob_mask.bmp"}))
        << "without a mouse mask file the drawing mask limits the mouse";
    EXPECT_EQ(Load({{"image", "knob.bmp"}, {"opaque_mouse_mask", "true"}}).back(), "mouse mask: none");
    EXPECT_EQ(Load({{"image", "knob.bmp"}, {"ignore_mouse_mask_file", "1"}}).back(), "mouse mask: none");
    EXPECT_EQ(Load({{"image", "knob.bmp"}, {"ignore_mask_files", "1"}}).back(), "mouse mask: none");
    EXPECT_EQ(Load({{"image", "clear.png"}}),
              (Requests{"image clear.png @1", "alpha clear.png @1", "mouse mask: alpha clear.png"}))
        << "a transparent picture reacts where it shows";
    EXPECT_EQ(Load({{"image", "clear.png"}, {"opaque_mouse_mask", "1"}}).back(), "mouse mask: none");
    EXPECT_EQ(Load({{"image", "clear.png"}, {"image_mouse_mask", "knob_mouse_mask.png"}}).back(),
              "mouse mask: copy knob_mouse_mask.png")
        << "a mouse mask file wins over the picture's shape";
}

TEST_F(SkinElementImagesTest, ScaleAndStateParts)
{
    EXPECT_EQ(Load({{"image", "knob.png"}, {"image_scaling", "0.5"}}, 2.0).front(), "image knob.png @1");
    EXPECT_EQ(Load({{"image", "knob.png"}, {"image_scaling", "false"}}, 2.0).front(), "image knob.png @0");
    EXPECT_EQ(Load({{"image", "knob.png"}, {"image_scaling", "nan"}}, 2.0).front(), "image knob.png @2")
        << "NaN is ignored";
    folder.Write("knob_hover.png", "x");
    EXPECT_EQ(Load({{"image", "knob.png"}}, 1.0, {"image", "_hover"}).front(), "image knob_hover.png @1");
    EXPECT_EQ(Load({{"image", "knob.png"}}, 1.0, {"image", "_pushed"}).front(), "image knob.png @1")
        << "a missing state file falls back to the picture";
}
