// Image lists: images of one size cut from the bitmaps added.
#include "platform/win32/WinControls.h"
#include "platform/win32/internal/GdiObjects.h"

#include <vector>

using namespace Velk::Platform::Detail;

namespace {

class CImageListObject : public CObject
{
public:
    static constexpr EObjectKind kKind = EObjectKind::ImageList;
    CImageListObject() : CObject(kKind) {}

    int width = 0;
    int height = 0;
    UINT flags = 0;
    std::vector<std::vector<uint32_t>> images; // 0xAARRGGBB, rows from the top
};

} // namespace

HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int initial, int /*grow*/)
{
    if (cx <= 0 || cy <= 0 || cx > 4096 || cy > 4096 || initial < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto list = std::make_unique<CImageListObject>();
    list->width = cx;
    list->height = cy;
    list->flags = flags;
    list->images.reserve(size_t(std::min(initial, 1024)));
    return static_cast<HIMAGELIST>(AddObject(std::move(list)));
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP /*mask*/)
{
    auto* list = Find<CImageListObject>(handle);
    auto* bitmap = Find<CBitmapObject>(image);
    if (!list || !bitmap || !bitmap->bits || bitmap->height < list->height || bitmap->width < list->width)
        return -1;
    const int first = int(list->images.size());
    for (int left = 0; left + list->width <= bitmap->width; left += list->width) {
        std::vector<uint32_t> pixels(size_t(list->width) * size_t(list->height));
        for (int y = 0; y < list->height; ++y)
            for (int x = 0; x < list->width; ++x)
                pixels[size_t(y) * size_t(list->width) + size_t(x)] = bitmap->ReadPixel(left + x, y) | 0xFF000000u;
        list->images.push_back(std::move(pixels));
    }
    return first;
}

int ImageList_GetImageCount(HIMAGELIST handle)
{
    auto* list = Find<CImageListObject>(handle);
    return list ? int(list->images.size()) : 0;
}

BOOL ImageList_Destroy(HIMAGELIST handle)
{
    if (!Find<CImageListObject>(handle))
        return FALSE;
    RemoveObject(handle);
    return TRUE;
}
